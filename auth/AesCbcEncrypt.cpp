// AES-CBC encryption through the CNG primitives (the real BCrypt on Windows, the
// compatible layer elsewhere), step by step as the token derivation fixes it.
#include <cwchar>
#include <stdexcept>
#include <string>

#include "auth/UAntiDebug.h"
#include "auth/UTokenGenerator.h"
#include "common/TextUtil.h"
#include "platform/BcryptHandles.h"

namespace {

[[noreturn]] void FailStep(const char* step, NTSTATUS status) {
  throw std::runtime_error(std::string("[TOKEN_GEN] ") + step + " failed: 0x" + StatusHex(static_cast<uint32_t>(status)));
}

// One encryption's provider, key, key object and vector copy. On every way out the
// key is destroyed before the key object it lives in is zeroed and released.
class TAesSession {
 public:
  TAesSession() = default;
  TAesSession(const TAesSession&) = delete;
  TAesSession& operator=(const TAesSession&) = delete;
  ~TAesSession() {
    Key.Reset();
    Algorithm.Reset();
    WipeBytes(KeyObject);
    WipeBytes(IvCopy);
  }
  Platform::TBcryptAlgorithm Algorithm;
  Platform::TBcryptKey Key;
  std::vector<uint8_t> KeyObject;
  std::vector<uint8_t> IvCopy;
};

ULONG SizeOf(const std::vector<uint8_t>& bytes) { return static_cast<ULONG>(bytes.size()); }

}  // namespace

std::vector<uint8_t> AesCbcEncrypt(const std::vector<uint8_t>& plaintext, const std::vector<uint8_t>& key,
                                   const std::vector<uint8_t>& iv) {
  std::vector<uint8_t> result;
  TAesSession session;
  NTSTATUS status = session.Algorithm.Open(BCRYPT_AES_ALGORITHM, 0);
  if (!BCRYPT_SUCCESS(status)) FailStep("BCryptOpenAlgorithmProvider", status);

  // The mode name with its terminating zero (32 bytes in UTF-16).
  const auto modeBytes = static_cast<ULONG>((std::wcslen(BCRYPT_CHAIN_MODE_CBC) + 1) * sizeof(wchar_t));
  status = BCryptSetProperty(session.Algorithm.Get(), BCRYPT_CHAINING_MODE,
                             reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)), modeBytes, 0);
  if (!BCRYPT_SUCCESS(status)) FailStep("BCryptSetProperty(CBC)", status);

  ULONG objectLength = 0;
  ULONG got = 0;
  status = BCryptGetProperty(session.Algorithm.Get(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength),
                             sizeof objectLength, &got, 0);
  if (!BCRYPT_SUCCESS(status)) FailStep("BCryptGetProperty(ObjectLength)", status);

  session.KeyObject.resize(objectLength);
  std::vector<uint8_t> keyCopy(key);  // the API takes a writable pointer
  const TWipeGuard wipeKeyCopy({}, {&keyCopy});
  status = session.Key.Generate(session.Algorithm.Get(), session.KeyObject.data(), SizeOf(session.KeyObject),
                                keyCopy.data(), SizeOf(keyCopy));
  if (!BCRYPT_SUCCESS(status)) FailStep("BCryptGenerateSymmetricKey", status);

  std::vector<uint8_t> input(plaintext);
  const TWipeGuard wipeInput({}, {&input});
  session.IvCopy = iv;
  ULONG size = 0;
  status = BCryptEncrypt(session.Key.Get(), input.data(), SizeOf(input), nullptr, session.IvCopy.data(), SizeOf(session.IvCopy), nullptr, 0,
                         &size, BCRYPT_BLOCK_PADDING);
  if (!BCRYPT_SUCCESS(status)) FailStep("BCryptEncrypt(size)", status);

  result.resize(size);
  session.IvCopy = iv;  // the encryptor moves the vector it is given on
  status = BCryptEncrypt(session.Key.Get(), input.data(), SizeOf(input), nullptr, session.IvCopy.data(), SizeOf(session.IvCopy),
                         result.data(), SizeOf(result), &size, BCRYPT_BLOCK_PADDING);
  if (!BCRYPT_SUCCESS(status)) FailStep("BCryptEncrypt", status);
  result.resize(size);
  return result;
}
