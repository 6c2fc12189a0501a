# Warning and sanitizer flags shared by every target of the project.
add_library(pellokin_options INTERFACE)
target_compile_options(pellokin_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(PELLOKIN_WARNINGS_AS_ERRORS)
  target_compile_options(pellokin_options INTERFACE -Werror)
endif()
if(NOT WIN32)
  # The program exports nothing of its own: no symbol of it reaches the dynamic table.
  target_compile_options(pellokin_options INTERFACE -fvisibility=hidden $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)
endif()
if(PELLOKIN_SANITIZE)
  target_compile_options(pellokin_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignorelist.txt)
  target_link_options(pellokin_options INTERFACE -fsanitize=address,undefined)
endif()
if(WIN32)
  # Unicode Win32 API, a Windows 10 baseline, and no runtime DLLs to ship beside the executable.
  target_compile_definitions(pellokin_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  target_link_options(pellokin_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
