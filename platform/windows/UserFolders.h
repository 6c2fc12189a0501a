#pragma once
// What this user may do with a folder, and folders that are this user's alone.

#include <string>

namespace Platform {

// Whether this user may create files in the folder: a probe file is created there and
// goes when its handle closes (also when the process dies). Anything that stops the
// probe (no such folder, no right to add files, a read-only volume) counts as no.
bool MayCreateFilesIn(const std::string& folder);

// Creates the folder (its parent must exist) with an access list of its own that
// grants this user and the system full control, passed on to everything made inside
// it, and nothing to anyone else. True when the folder exists afterwards; a folder
// that was there already is left as it is.
bool CreateUserPrivateFolder(const std::string& folder);

// This process's user as an SDDL SID text ("S-1-5-21-..."); empty when unknown.
std::wstring CurrentUserSid();

}  // namespace Platform
