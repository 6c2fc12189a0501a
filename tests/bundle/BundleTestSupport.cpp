/*
 * Makes the enciphered ZIP resources that the bundle tests load. Build writes the archive byte by
 * byte and notes the offset of each part, so that a test can damage a chosen spot. Encipher
 * derives a key from the test settings and encrypts the archive with it. TTestResource keeps the
 * ciphertext and settings together and exposes them through callbacks that point back into it.
 */
#include "tests/bundle/BundleTestSupport.h"

#include <zlib.h>

#include <stdexcept>

#include "common/Sha256.h"
#include "platform/Bcrypt.h"

namespace BundleTesting {

namespace {

// ZIP fields are little-endian, so the low byte goes first.
void Put16(TBytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
// Low half first: 0x04034b50 is written as 50 4B 03 04, which begins with the letters PK.
void Put32(TBytes& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Negative window bits give a bare deflate stream without zlib's header and checksum, which is the
// form ZIP method 8 stores.
TBytes RawDeflate(const std::string& content) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // deflateBound is the worst-case size, so one deflate call with Z_FINISH can complete; any
  // result but Z_STREAM_END is treated as a failure.
  TBytes out(deflateBound(&stream, static_cast<uLong>(content.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

struct TBuilt {
  TBytes Archive;
  TZipLayout Layout;
};

// Local headers and data go straight to the archive while the central directory grows in a second
// buffer, which is appended once its start is known. One pass yields both bytes and offsets, so
// they cannot disagree.
TBuilt Build(const std::vector<TZipMember>& members) {
  TBuilt built;
  TBytes& out = built.Archive;
  TBytes central;
  for (const TZipMember& member : members) {
    const TBytes data = member.Deflate ? RawDeflate(member.Content) : TBytes(member.Content.begin(), member.Content.end());
    // The checksum covers the uncompressed content, whichever way the member is stored.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(member.Content.data()), static_cast<uInt>(member.Content.size())));
    const uint16_t method = member.Deflate ? 8 : 0;
    // Taken before the header is written, since the central directory entry refers back to the
    // header's first byte.
    const auto localOffset = static_cast<uint32_t>(out.size());
    built.Layout.LocalHeaders.push_back(out.size());
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, method);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, crc);
    // The stored size comes first, then the uncompressed size; for a member that is not deflated
    // the two are equal.
    Put32(out, static_cast<uint32_t>(data.size()));
    Put32(out, static_cast<uint32_t>(member.Content.size()));
    Put16(out, static_cast<uint32_t>(member.Name.size()));
    Put16(out, 0);
    out.insert(out.end(), member.Name.begin(), member.Name.end());
    built.Layout.Data.push_back(out.size());
    out.insert(out.end(), data.begin(), data.end());

    built.Layout.CentralHeaders.push_back(central.size());  // relative for now
    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, 0);
    Put16(central, method);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, crc);
    Put32(central, static_cast<uint32_t>(data.size()));
    Put32(central, static_cast<uint32_t>(member.Content.size()));
    Put16(central, static_cast<uint32_t>(member.Name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, localOffset);
    central.insert(central.end(), member.Name.begin(), member.Name.end());
  }
  const auto centralOffset = static_cast<uint32_t>(out.size());
  // Turns offsets within the directory into offsets within the archive. After a first member named
  // index.html the second entry sits at 46 + 10 = 56, so with 100 bytes of local data it ends up
  // at 156.
  for (size_t& at : built.Layout.CentralHeaders) at += centralOffset;
  out.insert(out.end(), central.begin(), central.end());
  built.Layout.EndRecord = out.size();
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(members.size()));
  Put16(out, static_cast<uint32_t>(members.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return built;
}

// Two digits make one byte, so "0f" gives 15; an odd last digit is ignored, and stoul throws when
// a pair does not start with a hex digit.
TBytes FromHex(const std::string& hex) {
  TBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Throws, so callers that hold a handle must close it before passing on a saved status.
void Check(NTSTATUS status, const char* call) {
  if (!BCRYPT_SUCCESS(status)) throw std::runtime_error(call);
}

}  // namespace

TBytes BuildZip(const std::vector<TZipMember>& members) { return Build(members).Archive; }
// Builds the archive a second time; the offsets fit a BuildZip result only if the same members are
// passed.
TZipLayout LayoutOf(const std::vector<TZipMember>& members) { return Build(members).Layout; }

TBytes Encipher(const TBytes& plain, const TTestSettings& settings) {
  // Local copies, because the BCrypt calls take non-const pointers and encryption updates the
  // vector buffer as it chains blocks.
  TBytes salt = FromHex(settings.SaltHex), iv = FromHex(settings.IvHex);
  TBytes pass(settings.PassPhrase.begin(), settings.PassPhrase.end());
  TBytes key(32);
  BCRYPT_ALG_HANDLE prf = nullptr;
  Check(BCryptOpenAlgorithmProvider(&prf, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG), "open prf");
  // The salt is used as decoded bytes but the pass phrase as its raw text. The iteration count and
  // key length have to match what the bundle uses, or its decryption yields garbage.
  NTSTATUS status = BCryptDeriveKeyPBKDF2(prf, pass.data(), static_cast<ULONG>(pass.size()), salt.data(),
                                          static_cast<ULONG>(salt.size()), 120000, key.data(), 32, 0);
  BCryptCloseAlgorithmProvider(prf, 0);
  Check(status, "pbkdf2");

  BCRYPT_ALG_HANDLE aes = nullptr;
  Check(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0), "open aes");
  BCRYPT_KEY_HANDLE handle = nullptr;
  status = BCryptGenerateSymmetricKey(aes, &handle, nullptr, 0, key.data(), 32, 0);
  TBytes cipher;
  if (BCRYPT_SUCCESS(status)) {
    TBytes input = plain;
    ULONG size = 0;
    // The first call has no output buffer and only reports the size needed. Padding adds at least
    // one byte, so 16 bytes of input need 32 bytes of output.
    status = BCryptEncrypt(handle, input.data(), static_cast<ULONG>(input.size()), nullptr, iv.data(), 16, nullptr, 0,
                           &size, BCRYPT_BLOCK_PADDING);
    if (BCRYPT_SUCCESS(status)) {
      cipher.resize(size);
      status = BCryptEncrypt(handle, input.data(), static_cast<ULONG>(input.size()), nullptr, iv.data(), 16,
                             cipher.data(), size, &size, BCRYPT_BLOCK_PADDING);
    }
    // The key handle is released before the provider it was created from.
    BCryptDestroyKey(handle);
  }
  BCryptCloseAlgorithmProvider(aes, 0);
  Check(status, "encrypt");
  return cipher;
}

TTestResource TTestResource::FromMembers(const std::vector<TZipMember>& members, TTestSettings settings) {
  // Enciphering must come first, because the settings are moved away in the next statement.
  TBytes cipher = Encipher(BuildZip(members), settings);
  return TTestResource(std::move(cipher), std::move(settings));
}

TBundleSource TTestResource::Source() const {
  TBundleSource source;
  // The callback captures this and hands out a view of FCipher, so the resource must stay alive
  // and in place as long as the bundle may load; later changes to the ciphertext are seen by the
  // next load.
  source.LookupResource = [this]() -> std::optional<std::span<const uint8_t>> { return std::span<const uint8_t>(FCipher); };
  // The settings as they are when the bundle loads, not when the source was made.
  source.Settings = TBundleSettings{FSettings.DigestHex, [this] {
                                      // Passes the text on as bytes without decoding the hex, so
                                      // malformed hex reaches the bundle and is reported there.
                                      const auto bytes = [](const std::string& text) {
                                        return TSecretBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
                                      };
                                      return TBundleSecrets{bytes(FSettings.SaltHex), bytes(FSettings.IvHex),
                                                            bytes(FSettings.PassPhrase)};
                                    }};
  return source;
}

}  // namespace BundleTesting
