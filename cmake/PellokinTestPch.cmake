# Precompiled headers for the GoogleTest programs made of several files: GoogleTest (the
# bulk of every test file's parse) and the standard headers most of them use are
# parsed once per program instead of once per file. A program of one or two files
# gains nothing from it, so it is left alone.
set(PELLOKIN_TEST_PCH_MIN_SOURCES 3)

function(pellokin_test_pch_for_directory)
  get_property(_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(_libraries ${_target} LINK_LIBRARIES)
    if(NOT _libraries MATCHES "GTest::")
      continue()  # a helper program of the tests, not a test program
    endif()
    get_target_property(_sources ${_target} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH _sources _count)
    if(_count GREATER_EQUAL PELLOKIN_TEST_PCH_MIN_SOURCES)
      target_precompile_headers(${_target} PRIVATE <gtest/gtest.h> <string> <vector> <algorithm> <memory>)
      # GCC 12 reports its own std::string inlining as out of bounds or overflowing once the header
      # comes from a precompiled one (the system-header mark is lost for warnings
      # found after inlining); without the PCH the same code is silent.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${_target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
      endif()
    endif()
  endforeach()
endfunction()
