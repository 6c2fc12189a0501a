#pragma once
// How much one picture store (an album, the alarm photo folder) may hold. A save that
// would pass either limit is refused before anything is written, and nothing already
// stored is touched.

#include <cstdint>
#include <string>

struct TStoreLimits {
  uint64_t MaxFiles = 50000;
  uint64_t MaxBytes = uint64_t{2} << 30;
};

// The limits in force; tests lower them (the defaults are the program's).
TStoreLimits& StoreLimits();

// Raises the refusal (naming both limits) when the folder, with newBytes written to
// targetPath (a file that may already be there, and is then replaced), would hold more
// files or bytes than allowed. A folder that does not exist yet holds nothing.
void CheckStoreRoom(const std::string& folder, const std::string& targetName, uint64_t newBytes);
