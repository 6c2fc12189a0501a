// The control of the package checks' search for secrets: a program that holds the
// authentication settings plain, as the unit tests do. It writes them only when asked
// with --write, so that the compiler keeps them.
#include <cstdio>
#include <cstring>

#include "AuthTestSettings.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--write") != 0) return 0;
  std::fwrite(AuthTestSettings::kSeed, 1, sizeof AuthTestSettings::kSeed, stdout);
  std::fwrite(AuthTestSettings::kSecret1, 1, sizeof AuthTestSettings::kSecret1, stdout);
  std::fwrite(AuthTestSettings::kSecret2, 1, sizeof AuthTestSettings::kSecret2, stdout);
  return 0;
}
