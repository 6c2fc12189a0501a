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
