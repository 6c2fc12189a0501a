#pragma once
// Builds bundle resources in memory for the tests: ZIP archives (with room to damage
// them) and their enciphered form, made with the same BCrypt calls the program uses.

#include <cstdint>
#include <string>
#include <vector>

#include "bundle/UWebAppBundle.h"

namespace BundleTesting {

using TBytes = std::vector<uint8_t>;

struct TZipMember {
  std::string Name;
  std::string Content;
  bool Deflate = true;
};

// A plain ZIP archive: local headers and data in order, then the central directory.
TBytes BuildZip(const std::vector<TZipMember>& members);

// Offsets into an archive made by BuildZip, for damaging it on purpose.
struct TZipLayout {
  std::vector<size_t> LocalHeaders;    // per member
  std::vector<size_t> Data;            // per member: first byte of its data
  std::vector<size_t> CentralHeaders;  // per member
  size_t EndRecord = 0;
};
TZipLayout LayoutOf(const std::vector<TZipMember>& members);

// Settings of the tests' bundles (fixed test values).
struct TTestSettings {
  std::string PassPhrase = "test-pass-phrase18";
  std::string SaltHex = "000102030405060708090a0b0c0d0e0f";
  std::string IvHex = "f0e1d2c3b4a5968778695a4b3c2d1e0f";
  std::string DigestHex;  // empty: no comparison
};

// AES-256-CBC with PKCS#7 padding under the PBKDF2 key of the settings.
TBytes Encipher(const TBytes& plain, const TTestSettings& settings);

// A resource and its settings, kept alive for a bundle that reads them.
class TTestResource {
 public:
  TTestResource(TBytes cipher, TTestSettings settings) : FCipher(std::move(cipher)), FSettings(std::move(settings)) {}
  static TTestResource FromMembers(const std::vector<TZipMember>& members, TTestSettings settings = {});

  TBundleSource Source() const;
  TBytes& Cipher() { return FCipher; }
  TTestSettings& Settings() { return FSettings; }

 private:
  TBytes FCipher;
  TTestSettings FSettings;
};

}  // namespace BundleTesting
