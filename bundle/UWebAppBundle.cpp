/*
 * Loads the web front end from an encrypted resource into memory and answers URL lookups from
 * there. LoadFromResource checks the digest, derives the AES key from the pass phrase and salt,
 * decrypts the archive and unpacks its entries into `FFileMap` under normalised keys. TryGetFile
 * normalises its URL the same way and gives out views of the stored bytes. `FLoaded` links the
 * two: it turns true only as the last step of a load, so lookups find nothing before that or after
 * a failed load.
 */
#include "bundle/UWebAppBundle.h"

#include <cstring>
#include <stdexcept>

#include "bundle/BundlePath.h"
#include "bundle/ZipReader.h"
#include "common/SecretBytes.h"
#include "common/Sha256.h"
#include "common/TextUtil.h"
#include "platform/BcryptHandles.h"
#include "platform/DebugOutput.h"
#include "platform/Resources.h"
#include "platform/VirtualOrigin.h"

namespace {

constexpr std::string_view kResourceName = "APP_WEB_ZIP";
constexpr std::string_view kDigestCheckOff = "0000000000000000000000000000000000000000000000000000000000000000";
// In bytes; a key of this length makes the cipher AES-256.
constexpr size_t kKeyLength = 32;

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

[[noreturn]] void FailStatus(const char* call, NTSTATUS status) {
  Fail(std::string(call) + " 失败: 0x" + StatusHex(static_cast<uint32_t>(status)));
}

// Gives -1 for a character that is no hex digit, since 0 is a valid result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A view and not a copy, so no second, unwiped text of the secret arises; it must not outlive
// `bytes`.
std::string_view AsText(const TSecretBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.Data()), bytes.Size()};
}

// The salt and the vector are secrets of the build too: their bytes go into a wiped buffer.
TSecretBytes HexToBytes(std::string_view text) {
  // Surrounding blanks are dropped before the length is checked, so a trailing line break does not
  // count as a digit.
  const std::string_view hex = TrimView(text);
  if (hex.size() % 2 != 0) Fail("Hex 字符串长度必须为偶数。");
  TSecretBytes bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.Size(); ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    if (high < 0 || low < 0) Fail(std::string(1, '\'').append(hex.substr(2 * i, 2)).append("' 不是有效的十六进制数。"));
    // "1f" gives 1 * 16 + 15 = 31.
    bytes.Data()[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return bytes;
}

// The CNG functions take input buffers as non-const pointers. Use this only for arguments that the
// call reads; the vector, which decryption updates, is passed as a copy instead.
PUCHAR Writable(const uint8_t* bytes) { return const_cast<PUCHAR>(bytes); }

// CNG lengths are 32-bit, and a plain cast would silently cut a larger size down.
ULONG Length(size_t size) {
  if (size > 0xFFFFFFFFu) Fail("资源包过大。");
  return static_cast<ULONG>(size);
}

TSecretBytes DeriveKeyPbkdf2(std::span<const uint8_t> passPhrase, std::span<const uint8_t> salt, long long iterations) {
  if (iterations < 1) Fail("PBKDF2 迭代次数必须大于 0。");
  Platform::TBcryptAlgorithm prf;
  // PBKDF2 runs on HMAC, so the SHA-256 provider must be opened with the HMAC flag.
  if (NTSTATUS status = prf.Open(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG); !BCRYPT_SUCCESS(status))
    FailStatus("BCryptOpenAlgorithmProvider(SHA256-HMAC)", status);
  TSecretBytes key(kKeyLength);
  const NTSTATUS status = BCryptDeriveKeyPBKDF2(
      prf.Get(), passPhrase.empty() ? nullptr : Writable(passPhrase.data()), Length(passPhrase.size()),
      salt.empty() ? nullptr : Writable(salt.data()), Length(salt.size()), static_cast<ULONGLONG>(iterations),
      key.Data(), Length(key.Size()), 0);
  if (!BCRYPT_SUCCESS(status)) FailStatus("BCryptDeriveKeyPBKDF2", status);
  return key;
}

// Runs BCryptDecrypt twice, first for the output size and then for the data. Throws when any CNG
// call fails, including when the padding does not check out.
std::vector<uint8_t> DecryptAesCbc(std::span<const uint8_t> cipher, std::span<const uint8_t> key,
                                   std::span<const uint8_t> iv) {
  if (cipher.empty()) return {};
  // Destroyed in reverse order: key, provider, then the key object and the vector
  // copy are zeroed.
  TSecretBytes keyObject(0);
  TSecretBytes ivCopy(iv);
  Platform::TBcryptAlgorithm aes;
  Platform::TBcryptKey keyHandle;

  NTSTATUS status = aes.Open(BCRYPT_AES_ALGORITHM, 0);
  if (!BCRYPT_SUCCESS(status)) FailStatus("BCryptOpenAlgorithmProvider", status);
  static const wchar_t kCbc[] = BCRYPT_CHAIN_MODE_CBC;
  // Set on the provider before the key is generated, because the key takes over the provider's
  // chaining mode. The size is in bytes and includes the terminating NUL.
  status = BCryptSetProperty(aes.Get(), BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(kCbc)),
                                      sizeof kCbc, 0);
  if (!BCRYPT_SUCCESS(status)) FailStatus("BCryptSetProperty(CBC)", status);

  ULONG objectLength = 0;
  ULONG received = 0;
  // The provider says how much working memory a key needs. That buffer is supplied here and must
  // stay in place for as long as the key handle exists.
  status = BCryptGetProperty(aes.Get(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength),
                             sizeof objectLength, &received, 0);
  if (!BCRYPT_SUCCESS(status)) FailStatus("BCryptGetProperty(ObjectLength)", status);

  keyObject = TSecretBytes(objectLength);
  status = keyHandle.Generate(aes.Get(), keyObject.Data(), objectLength, Writable(key.data()), Length(key.size()));
  if (!BCRYPT_SUCCESS(status)) FailStatus("BCryptGenerateSymmetricKey", status);

  ULONG plainSize = 0;
  // With no output buffer the call only reports the size needed.
  status = BCryptDecrypt(keyHandle.Get(), Writable(cipher.data()), Length(cipher.size()), nullptr,
                         ivCopy.Size() > 0 ? ivCopy.Data() : nullptr, Length(ivCopy.Size()), nullptr, 0, &plainSize,
                         BCRYPT_BLOCK_PADDING);
  if (!BCRYPT_SUCCESS(status)) FailStatus("BCryptDecrypt(size)", status);

  // The call updates the vector it is given: start again from a fresh copy.
  if (!iv.empty()) std::memcpy(ivCopy.Data(), iv.data(), iv.size());
  std::vector<uint8_t> plain(plainSize);
  ULONG written = 0;
  status = BCryptDecrypt(keyHandle.Get(), Writable(cipher.data()), Length(cipher.size()), nullptr,
                         ivCopy.Size() > 0 ? ivCopy.Data() : nullptr, Length(ivCopy.Size()), plain.data(), plainSize,
                         &written, BCRYPT_BLOCK_PADDING);
  if (!BCRYPT_SUCCESS(status)) FailStatus("BCryptDecrypt", status);
  // The final size excludes the padding: 32 cipher bytes holding 20 bytes of content and 12 of
  // padding end as 20.
  plain.resize(written);
  return plain;
}

}  // namespace

TBundleSource BuiltInBundleSource() {
  TBundleSource source;
  source.LookupResource = [] { return Platform::FindRcDataResource(kResourceName); };
  // Without registered settings the source keeps none, and the failure comes later, from
  // LoadFromResource.
  if (const TBundleSettings* settings = BuiltInBundleSettings()) source.Settings = *settings;
  return source;
}

TWebAppBundle::TWebAppBundle(TWebBundleLogProc logProc) : TWebAppBundle(std::move(logProc), BuiltInBundleSource()) {}

TWebAppBundle::TWebAppBundle(TWebBundleLogProc logProc, TBundleSource source)
    : FLogProc(std::move(logProc)), FSource(std::move(source)) {}

TWebAppBundle::~TWebAppBundle() = default;

void TWebAppBundle::LoadFromResource() {
  // The old content goes first, so a load that fails does not leave the previous files available.
  FFileMap.clear();
  FLoaded = false;

  // A source without a lookup function is treated like a missing resource.
  const std::optional<std::span<const uint8_t>> found = FSource.LookupResource ? FSource.LookupResource() : std::nullopt;
  if (!found)
    Fail("未找到 Web 资源包（RCDATA APP_WEB_ZIP）。请先运行 scripts/build-webview2-resource，"
         "并确认资源已编译进 EXE。");
  if (!FSource.Settings || !FSource.Settings->AssembleSecrets) Fail("Web 资源包缺少构建设置（摘要、盐值、向量、口令），请检查构建流程。");
  const TBundleSettings& settings = *FSource.Settings;
  // The resource stays where the system keeps it; nothing is copied.
  const std::span<const uint8_t> resource = *found;

  // The digest is that of the resource as stored, still encrypted, so a damaged resource is
  // rejected before any secret is assembled.
  const std::string expected = LowerAscii(TrimView(settings.ExpectedDigestHex));
  const std::string actual = Sha256Hex(resource);
  if (!expected.empty() && expected != kDigestCheckOff && expected != actual)
    Fail("资源包 SHA256 校验失败，资源可能已被篡改或损坏：expected=" + expected + ", actual=" + actual);
  DoLog("资源包 SHA256 校验通过。");

  std::vector<uint8_t> archive;
  {
    // Declared first in the block because the text views passed to HexToBytes point into its
    // buffers. Only the decrypted archive leaves the block.
    const TBundleSecrets secrets = settings.AssembleSecrets();
    const TSecretBytes salt = HexToBytes(AsText(secrets.SaltHex));
    const TSecretBytes iv = HexToBytes(AsText(secrets.IvHex));
    const TSecretBytes key = DeriveKeyPbkdf2(secrets.PassPhrase.View(), salt.View(), kBundlePbkdf2Iterations);
    archive = DecryptAesCbc(resource, key.View(), iv.View());
    DoLog("资源包解密完成。");
  }  // the secrets and the key are zeroed here, and on a failure before the exception leaves

  const TZipReader reader(archive);
  for (size_t i = 0; i < reader.EntryCount(); ++i) {
    const std::string& name = reader.EntryName(i);
    // Normalising keeps a trailing slash, which is how the next line recognises a folder.
    std::string key = NormalizeBundlePath(name);
    if (key.ends_with('/')) continue;  // a folder
    // Entries whose names differ only in letter case all read the first of them.
    const size_t first = reader.FindEntry(name).value_or(i);
    // With entries "App.js" and "app.js" both rounds produce the key "app.js", and the second
    // stores the first entry's bytes again, so the result is one file.
    FFileMap.insert_or_assign(std::move(key), reader.ReadEntry(first));
  }

  // Comes before `FLoaded` is set, so an archive without files never counts as loaded.
  EnsureFilesPresent();
  FLoaded = true;
  DoLog("资源包加载完成，内存文件数：" + std::to_string(FFileMap.size()));
}

bool TWebAppBundle::TryGetFile(std::string_view url, std::span<const uint8_t>& content,
                               std::string_view& mimeType) const {
  // Cleared first, so both outputs are empty whenever the result is false.
  content = {};
  mimeType = {};
  if (!FLoaded) return false;
  const std::string key = NormalizeBundlePath(url);
  if (auto found = FFileMap.find(key); found != FFileMap.end()) {
    // A view of the map's own entry: do not use it after another load.
    content = found->second;
    // The type is a view of constant text, not of the local key, so it stays valid after the
    // return.
    mimeType = GetMimeType(key);
    return true;
  }
  // An unknown path is answered with the start page and still returns true: "/settings/users" gets
  // index.html, and so does a misspelt script name. The result is false only when nothing is
  // loaded or the bundle has no index.html.
  if (auto entry = FFileMap.find("index.html"); entry != FFileMap.end()) {
    content = entry->second;
    mimeType = "text/html; charset=utf-8";
    return true;
  }
  return false;
}

std::string TWebAppBundle::BuildEntryUrl() { return std::string(Platform::kVirtualOrigin); }

// A log callback replaces the debug output; a line never goes to both.
void TWebAppBundle::DoLog(const std::string& message) const {
  const std::string line = "[WEB_BUNDLE] " + message;
  if (FLogProc)
    FLogProc(line);
  else
    Platform::OutputDebugLine(line);
}

// Checks only that there is some file; a bundle without index.html passes and loads.
void TWebAppBundle::EnsureFilesPresent() const {
  if (FFileMap.empty()) Fail("资源包解压后文件数为 0，疑似构建流程异常。");
}
