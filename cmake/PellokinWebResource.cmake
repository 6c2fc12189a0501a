# Embeds a front-end folder in an executable as the enciphered resource APP_WEB_ZIP.
#
#   pellokin_add_web_resource(<target> FRONTEND_DIR <dir>
#                             PASSPHRASE <18 chars> SALT_HEX <32 hex> IV_HEX <32 hex>)
#
# makes the OBJECT library <target>: the ciphertext made by
# scripts/build-webview2-resource (run again whenever a file of the folder changes)
# plus the bundle settings compiled in with it (digest, salt, vector, pass phrase; the
# last three only as scrambled pieces, see common/ScrambledPieces.h).
# An executable links it with target_link_libraries(<exe> PRIVATE <target>); being
# an OBJECT library, its objects always land in the executable.
#   Windows: a real RCDATA resource, compiled by windres from a generated .rc file.
#   Linux:   the ciphertext in .rodata through an assembler .incbin, registered
#            under its name for Platform::FindRcDataResource.
# The secrets reach the build step through a file in the build folder (owner-only)
# and the environment, never through a command line.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Draws the keys that scramble the secret settings in the program.
find_program(PELLOKIN_OPENSSL_TOOL openssl NO_CMAKE_FIND_ROOT_PATH)
if(NOT PELLOKIN_OPENSSL_TOOL)
  message(FATAL_ERROR "The openssl tool is needed to scramble the bundle settings")
endif()
if(WIN32)
  enable_language(RC)
endif()

set(PELLOKIN_WEB_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-webview2-resource)
set(PELLOKIN_WEB_RESOURCE_RUNNER ${CMAKE_CURRENT_LIST_DIR}/RunWebResourceBuild.cmake)
set(PELLOKIN_BUILD_SECRETS_HELPERS ${CMAKE_CURRENT_LIST_DIR}/PellokinBuildSecrets.cmake)

# Fails the configuration when a setting is malformed, without showing its value.
function(pellokin_check_bundle_settings passphrase salt iv)
  string(LENGTH "${passphrase}" length)
  if(NOT length EQUAL 18 OR NOT passphrase MATCHES "^[ -~]+$")
    message(FATAL_ERROR "PELLOKIN_BUNDLE_PASSPHRASE must be 18 printable ASCII characters")
  endif()
  pellokin_check_hex_setting(PELLOKIN_BUNDLE_SALT_HEX "${salt}" 32)
  pellokin_check_hex_setting(PELLOKIN_BUNDLE_IV_HEX "${iv}" 32)
endfunction()

function(pellokin_add_web_resource target)
  cmake_parse_arguments(ARG "" "FRONTEND_DIR;PASSPHRASE;SALT_HEX;IV_HEX" "" ${ARGN})
  pellokin_check_bundle_settings("${ARG_PASSPHRASE}" "${ARG_SALT_HEX}" "${ARG_IV_HEX}")
  get_filename_component(frontend "${ARG_FRONTEND_DIR}" ABSOLUTE)
  if(NOT IS_DIRECTORY "${frontend}")
    message(FATAL_ERROR "${target}: front-end folder not found: ${frontend}")
  endif()

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(MAKE_DIRECTORY ${out})
  set(cipher ${out}/app_web_zip.bin)
  set(settings_cpp ${out}/${target}_settings.cpp)
  string(MAKE_C_IDENTIFIER "pellokin_rcdata_${target}" symbol)

  # The secrets, for the build step only. Rewritten only when they change, so that a
  # reconfiguration does not rebuild the resource.
  set(secrets ${out}/bundle-secrets.cmake)
  set(text "set(ENV{PELLOKIN_BUNDLE_PASSPHRASE} [==[${ARG_PASSPHRASE}]==])\n"
           "set(ENV{PELLOKIN_BUNDLE_SALT_HEX} [==[${ARG_SALT_HEX}]==])\n"
           "set(ENV{PELLOKIN_BUNDLE_IV_HEX} [==[${ARG_IV_HEX}]==])\n")
  string(JOIN "" text ${text})
  pellokin_write_private_file(${secrets} "${text}" ONLY_IF_CHANGED)

  file(GLOB_RECURSE frontend_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${frontend}/*")
  # The list itself is a dependency too, so that removing a file also rebuilds.
  string(JOIN "\n" file_list ${frontend_files})
  file(CONFIGURE OUTPUT ${out}/frontend-files.txt CONTENT "${file_list}\n" @ONLY)
  add_custom_command(
    OUTPUT ${cipher} ${settings_cpp}
    COMMAND ${CMAKE_COMMAND}
      -DPYTHON=${Python3_EXECUTABLE} -DOPENSSL=${PELLOKIN_OPENSSL_TOOL} -DSCRIPT=${PELLOKIN_WEB_RESOURCE_SCRIPT} -DSECRETS=${secrets}
      -DFRONTEND=${frontend} -DCIPHER=${cipher} -DSETTINGS_CPP=${settings_cpp}
      -DSYMBOL=${symbol} -DEMBED_INCBIN=$<NOT:$<BOOL:${WIN32}>>
      -P ${PELLOKIN_WEB_RESOURCE_RUNNER}
    DEPENDS ${frontend_files} ${out}/frontend-files.txt ${PELLOKIN_WEB_RESOURCE_SCRIPT} ${PELLOKIN_WEB_RESOURCE_RUNNER}
            ${PELLOKIN_BUILD_SECRETS_HELPERS} ${secrets}
    COMMENT "Packing and enciphering the front end ${frontend} for ${target}"
    VERBATIM)

  set(sources ${settings_cpp})
  if(WIN32)
    set(rc ${out}/${target}.rc)
    file(CONFIGURE OUTPUT ${rc} CONTENT "APP_WEB_ZIP RCDATA \"${cipher}\"\n")
    list(APPEND sources ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${cipher})
  endif()
  set_source_files_properties(${settings_cpp} PROPERTIES OBJECT_DEPENDS ${cipher})
  add_library(${target} OBJECT ${sources})
  target_link_libraries(${target} PRIVATE pellokin_core)
  # For the check that the programs hold none of the secrets in the clear.
  set_target_properties(${target} PROPERTIES PELLOKIN_BUNDLE_SECRETS_FILE ${secrets})
endfunction()
