# Helpers for the secrets of the build (bundle and authentication settings), for
# configure and for the build steps run with cmake -P.

# Writes a file that holds secrets, readable by its owner alone. The file is made
# owner-only while still empty, so the secrets never lie in a file that others can
# read, not even for a moment. With ONLY_IF_CHANGED an unchanged text leaves the
# file untouched, so that nothing depending on it is rebuilt.
function(pellokin_write_private_file path text)
  cmake_parse_arguments(ARG "ONLY_IF_CHANGED" "" "" ${ARGN})
  set(target ${path})
  if(ARG_ONLY_IF_CHANGED)
    set(target ${path}.new)
  endif()
  file(WRITE ${target} "")
  file(CHMOD ${target} PERMISSIONS OWNER_READ OWNER_WRITE)
  file(WRITE ${target} "${text}")
  if(ARG_ONLY_IF_CHANGED)
    file(COPY_FILE ${target} ${path} ONLY_IF_DIFFERENT)
    file(REMOVE ${target})
  endif()
endfunction()

# Fails the configuration unless <value> is exactly <digits> hexadecimal digits,
# naming the setting but never showing its value.
function(pellokin_check_hex_setting name value digits)
  string(LENGTH "${value}" length)
  if(NOT value MATCHES "^[0-9A-Fa-f]+$" OR NOT length EQUAL digits)
    message(FATAL_ERROR "${name} must be ${digits} hexadecimal digits")
  endif()
endfunction()

# Hexadecimal text -> list of byte values.
function(pellokin_hex_to_bytes hex outVar)
  string(REGEX MATCHALL ".." pairs "${hex}")
  set(bytes "")
  foreach(pair IN LISTS pairs)
    math(EXPR byte "0x${pair}")
    list(APPEND bytes ${byte})
  endforeach()
  set(${outVar} "${bytes}" PARENT_SCOPE)
endfunction()

# <count> random bytes drawn with the openssl tool, as a list of values 0..255.
function(pellokin_random_bytes openssl count outVar)
  execute_process(COMMAND ${openssl} rand -hex ${count} OUTPUT_VARIABLE hex
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "openssl rand failed")
  endif()
  pellokin_hex_to_bytes("${hex}" bytes)
  set(${outVar} "${bytes}" PARENT_SCOPE)
endfunction()

# C++ declarations of the TScrambledPieces constant k<name> (common/ScrambledPieces.h)
# that holds <text> (at least two characters): byte i stored as
# ((c + (i & mask)) mod 256) XOR key, cut in two at a random place, with the key and the
# mask drawn afresh at each call.
function(pellokin_scrambled_pieces openssl name text outVar)
  pellokin_random_bytes(${openssl} 3 random)
  list(GET random 0 r)
  math(EXPR key "1 + ${r} % 255")
  list(GET random 1 r)
  math(EXPR choice "${r} % 3")
  set(masks 3 7 15)
  list(GET masks ${choice} mask)
  string(HEX "${text}" hex)
  string(REGEX MATCHALL ".." pairs "${hex}")
  list(LENGTH pairs length)
  list(GET random 2 r)
  math(EXPR cut "1 + ${r} % (${length} - 1)")
  set(piece1 "")
  set(piece2 "")
  set(i 0)
  foreach(pair IN LISTS pairs)
    math(EXPR stored "((0x${pair} + (${i} & ${mask})) & 255) ^ ${key}" OUTPUT_FORMAT HEXADECIMAL)
    if(i LESS cut)
      list(APPEND piece1 ${stored})
    else()
      list(APPEND piece2 ${stored})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  math(EXPR rest "${length} - ${cut}")
  list(JOIN piece1 ", " piece1)
  list(JOIN piece2 ", " piece2)
  set(${outVar} "constexpr uint8_t k${name}Piece1[${cut}] = {${piece1}};
constexpr uint8_t k${name}Piece2[${rest}] = {${piece2}};
constexpr TScrambledPieces k${name}{k${name}Piece1, k${name}Piece2, ${key}, ${mask}};
" PARENT_SCOPE)
endfunction()
