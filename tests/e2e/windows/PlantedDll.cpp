// A DLL that someone drops beside the program under the name of a DLL that the
// program uses: once loaded, it leaves a marker file (named by PELLOKIN_PLANTED_MARKER)
// holding its own path. Its exports are stubs that fail, under the names the program
// would look for (PlantedDll.def, made by the build).
#include <windows.h>

extern "C" LONG WINAPI PlantedStub() { return static_cast<LONG>(0xC00000BBL); }  // STATUS_NOT_SUPPORTED

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t marker[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"PELLOKIN_PLANTED_MARKER", marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  wchar_t self[MAX_PATH];
  const DWORD selfLength = GetModuleFileNameW(module, self, MAX_PATH);
  const HANDLE file = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, self, selfLength * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
  }
  return TRUE;
}
