# Third-party libraries, all from Debian packages; nothing is downloaded.

# RapidJSON is header-only. For the cross build its headers are reached through a
# folder of our own, so that the host's /usr/include never enters a Windows compile.
find_path(PELLOKIN_RAPIDJSON_DIR rapidjson/document.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_rapidjson_stage ${CMAKE_BINARY_DIR}/_deps/rapidjson/include)
file(MAKE_DIRECTORY ${_rapidjson_stage})
file(CREATE_LINK ${PELLOKIN_RAPIDJSON_DIR}/rapidjson ${_rapidjson_stage}/rapidjson SYMBOLIC)
add_library(pellokin_rapidjson INTERFACE)
target_include_directories(pellokin_rapidjson SYSTEM INTERFACE ${_rapidjson_stage})

# Windows links zlib statically: nothing has to ship beside the executables.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)

# gmodule's pkg-config flags (pulled in by GTK and WebKitGTK) link with
# -Wl,--export-dynamic, which would put every symbol of the program in its dynamic table
# for anyone to look up. Nothing loads symbols from the program, so the flag goes.
function(pellokin_drop_export_dynamic target)
  get_target_property(options ${target} INTERFACE_LINK_OPTIONS)
  if(options)
    list(FILTER options EXCLUDE REGEX "^(-Wl,(--export-dynamic|-E|-export-dynamic)|-rdynamic)$")
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_OPTIONS "${options}")
  endif()
endfunction()

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0)
  pellokin_drop_export_dynamic(PkgConfig::GLIB)
  find_package(OpenSSL 3 REQUIRED)
endif()

if(PELLOKIN_BUILD_TESTS)
  if(WIN32)
    # Debian ships GoogleTest as sources for other toolchains; build them with mingw.
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL SYSTEM)
    # The sources define the GTest:: targets themselves.
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()

if(PELLOKIN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
