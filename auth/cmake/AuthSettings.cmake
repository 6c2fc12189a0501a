# The authentication settings of the build: the seed and the two response secrets.
# They are deployment secrets and never text of the source. A setting that is not
# given gets a random development value, made once per build folder and kept there.
# Everything is handled as hexadecimal text, so that no character of a secret can
# change what CMake reads.
#
# Sets PELLOKIN_AUTH_SETTINGS_FILE: the file in the build folder that holds the three
# settings as hexadecimal text, for the generator that scrambles them.

set(PELLOKIN_AUTH_SEED "" CACHE STRING "Authentication seed: 45 printable ASCII characters (deployment secret)")
set(PELLOKIN_RESPONSE_SECRET1_HEX "" CACHE STRING "First response secret: 22 hexadecimal digits (deployment secret)")
set(PELLOKIN_RESPONSE_SECRET2_HEX "" CACHE STRING "Second response secret: 44 hexadecimal digits (deployment secret)")
mark_as_advanced(PELLOKIN_AUTH_SEED PELLOKIN_RESPONSE_SECRET1_HEX PELLOKIN_RESPONSE_SECRET2_HEX)

find_program(PELLOKIN_OPENSSL_TOOL openssl NO_CMAKE_FIND_ROOT_PATH)

# Random bytes from the system's generator, as lowercase hexadecimal text.
function(pellokin_random_hex byteCount outVar)
  if(NOT PELLOKIN_OPENSSL_TOOL)
    message(FATAL_ERROR "The openssl tool is needed to make random development settings")
  endif()
  execute_process(COMMAND ${PELLOKIN_OPENSSL_TOOL} rand -hex ${byteCount}
                  OUTPUT_VARIABLE hex OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  string(LENGTH "${hex}" length)
  math(EXPR wanted "${byteCount} * 2")
  if(failed OR NOT length EQUAL wanted)
    message(FATAL_ERROR "openssl rand failed")
  endif()
  string(TOLOWER "${hex}" hex)
  set(${outVar} "${hex}" PARENT_SCOPE)
endfunction()

# 45 printable ASCII characters (codes 32 to 126), drawn without bias.
function(pellokin_random_seed_hex outVar)
  set(result "")
  set(count 0)
  while(count LESS 45)
    pellokin_random_hex(64 pool)
    foreach(at RANGE 0 126 2)
      if(count LESS 45)
        string(SUBSTRING "${pool}" ${at} 2 pair)
        math(EXPR byte "0x${pair}")
        if(byte LESS 190)
          math(EXPR code "32 + ${byte} % 95" OUTPUT_FORMAT HEXADECIMAL)
          string(SUBSTRING "${code}" 2 -1 digits)
          string(LENGTH "${digits}" width)
          if(width EQUAL 1)
            set(digits "0${digits}")
          endif()
          string(APPEND result "${digits}")
          math(EXPR count "${count} + 1")
        endif()
      endif()
    endforeach()
  endwhile()
  string(TOLOWER "${result}" result)
  set(${outVar} "${result}" PARENT_SCOPE)
endfunction()

set(_auth_dev_file ${CMAKE_CURRENT_BINARY_DIR}/auth-development-settings.cmake)
if(EXISTS ${_auth_dev_file})
  include(${_auth_dev_file})
endif()
set(_auth_dev_changed FALSE)

if("${PELLOKIN_AUTH_SEED}" STREQUAL "")
  if(NOT _auth_dev_seed_hex)
    pellokin_random_seed_hex(_auth_dev_seed_hex)
    set(_auth_dev_changed TRUE)
  endif()
  set(_auth_seed_hex ${_auth_dev_seed_hex})
  set(_auth_development TRUE)
else()
  string(LENGTH "${PELLOKIN_AUTH_SEED}" _auth_length)
  string(HEX "${PELLOKIN_AUTH_SEED}" _auth_seed_hex)
  string(REGEX MATCHALL ".." _auth_codes "${_auth_seed_hex}")
  foreach(_auth_code IN LISTS _auth_codes)
    math(EXPR _auth_code "0x${_auth_code}")
    if(_auth_code LESS 32 OR _auth_code GREATER 126)
      set(_auth_length -1)
    endif()
  endforeach()
  if(NOT _auth_length EQUAL 45)
    message(FATAL_ERROR "PELLOKIN_AUTH_SEED must be 45 printable ASCII characters")
  endif()
endif()

foreach(_auth_which IN ITEMS 1 2)
  math(EXPR _auth_bytes "11 * ${_auth_which}")
  math(EXPR _auth_digits "22 * ${_auth_which}")
  set(_auth_name PELLOKIN_RESPONSE_SECRET${_auth_which}_HEX)
  if("${${_auth_name}}" STREQUAL "")
    if(NOT _auth_dev_secret${_auth_which}_hex)
      pellokin_random_hex(${_auth_bytes} _auth_dev_secret${_auth_which}_hex)
      set(_auth_dev_changed TRUE)
    endif()
    set(_auth_secret${_auth_which}_hex ${_auth_dev_secret${_auth_which}_hex})
    set(_auth_development TRUE)
  else()
    pellokin_check_hex_setting(${_auth_name} "${${_auth_name}}" ${_auth_digits})
    string(TOLOWER "${${_auth_name}}" _auth_secret${_auth_which}_hex)
  endif()
endforeach()

if(_auth_development)
  message(STATUS "Pellokin: authentication settings not all given, making a development build")
endif()

if(_auth_dev_changed)
  pellokin_write_private_file(${_auth_dev_file}
    "set(_auth_dev_seed_hex \"${_auth_dev_seed_hex}\")\nset(_auth_dev_secret1_hex \"${_auth_dev_secret1_hex}\")\nset(_auth_dev_secret2_hex \"${_auth_dev_secret2_hex}\")\n"
    ONLY_IF_CHANGED)
endif()

set(PELLOKIN_AUTH_SETTINGS_FILE ${CMAKE_CURRENT_BINARY_DIR}/auth-settings.cmake)
pellokin_write_private_file(${PELLOKIN_AUTH_SETTINGS_FILE}
  "set(AUTH_SEED_HEX \"${_auth_seed_hex}\")\nset(AUTH_SECRET1_HEX \"${_auth_secret1_hex}\")\nset(AUTH_SECRET2_HEX \"${_auth_secret2_hex}\")\n"
  ONLY_IF_CHANGED)
