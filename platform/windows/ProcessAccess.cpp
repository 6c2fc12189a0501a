/*
 * Narrows what other processes may do with the running one. The user's SID and the rights masks
 * are put into an SDDL text, Windows parses that into a security descriptor, and its DACL is set
 * on the process. A failure at any step returns false with the old list still in place.
 */
#include "platform/windows/ProcessAccess.h"

#include <aclapi.h>
#include <sddl.h>

#include <cwchar>
#include <memory>
#include <string>

#include "platform/windows/UserFolders.h"
#include "platform/windows/WinHandle.h"

namespace Platform {
namespace {

// SDDL accepts rights as a hexadecimal number; READ_CONTROL becomes "0x20000".
std::wstring HexMask(DWORD mask) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%lx", static_cast<unsigned long>(mask));
  return text;
}

}  // namespace

bool CloseProcessToOtherProcesses() {
  const std::wstring user = CurrentUserSid();
  if (user.empty()) return false;
  constexpr DWORD kUserRights = PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION |
                                SYNCHRONIZE | READ_CONTROL;
  // Stops the build if a right from the refused set is ever added to the user's rights.
  static_assert((kUserRights & kProcessAccessRefused) == 0);
  // Protected (P): nothing inherited. OW is OWNER RIGHTS: without it the owner could
  // always rewrite the DACL (WRITE_DAC) and grant itself the rest again.
  const std::wstring sddl = L"D:P(A;;" + HexMask(kUserRights) + L";;;" + user + L")(A;;" + HexMask(READ_CONTROL) +
                            L";;;OW)(A;;" + HexMask(PROCESS_ALL_ACCESS) + L";;;SY)";
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
    return false;
  // The DACL pointer fetched below points into this block, so the block must live until
  // SetSecurityInfo has returned.
  const std::unique_ptr<void, TLocalFree> descriptor(raw);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) || !present) return false;
  return SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                         nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

}  // namespace Platform
