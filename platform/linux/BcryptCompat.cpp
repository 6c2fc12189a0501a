// BCrypt-compatible layer over OpenSSL 3 (see BcryptCompat.h for what it covers).

#include "platform/linux/BcryptCompat.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

namespace {

// Implements the Windows BCrypt calls declared in the header on top of OpenSSL. Handles are plain
// void pointers to an algorithm, key or hash object, and each entry point checks an object's magic
// value before using it. An algorithm handle only selects what may be created from it; keys and
// hashes keep no link to it, so they go on working after it is closed. Encryption and decryption
// build a fresh OpenSSL context per call from the stored key bytes, so chaining between calls
// travels through the caller's IV buffer. A hash keeps its context from creation through data and
// finish until it is destroyed.
constexpr ULONG kAesBlock = 16;
constexpr ULONG kSha256Length = 32;
constexpr ULONG kMaxAesKey = 32;
constexpr std::array<unsigned char, 4> kKeyMagic = {'P', 'K', 'e', 'y'};
constexpr uint32_t kAlgorithmMagic = 0x50416C67;  // "PAlg"
constexpr uint32_t kHashMagic = 0x50487368;       // "PHsh"
constexpr wchar_t kPrimitiveProvider[] = L"Microsoft Primitive Provider";

// OpenSSL contexts, freed whatever way a call ends.
struct TCipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct TMdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct TKdfFree {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct TKdfCtxFree {
  void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};
using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree>;
using TMdCtx = std::unique_ptr<EVP_MD_CTX, TMdCtxFree>;
using TKdf = std::unique_ptr<EVP_KDF, TKdfFree>;
using TKdfCtx = std::unique_ptr<EVP_KDF_CTX, TKdfCtxFree>;

// The kind decides which calls accept the handle: Aes makes keys, Sha256 makes hashes, and
// HmacSha256 serves as the PRF of BCryptDeriveKeyPBKDF2 but is refused by BCryptCreateHash.
enum class TAlgorithmKind { Aes, Sha256, HmacSha256 };

struct TAlgorithm {
  uint32_t Magic = kAlgorithmMagic;
  TAlgorithmKind Kind = TAlgorithmKind::Aes;
};

// The key object as it lies in the caller's buffer: bytes only, so any alignment
// of that buffer will do. The key material stays here until BCryptDestroyKey.
struct TKeyObject {
  // With byte fields only, the object has no padding: 4 + 1 + 1 + 32 = 38 bytes, which is what
  // ObjectLength reports and the least a caller's key buffer may hold.
  unsigned char Magic[4];
  unsigned char KeyLength;
  unsigned char Owned;  // 1 when the layer allocated the object itself
  unsigned char Key[kMaxAesKey];
};

// Lives on the heap only, because Ctx needs its destructor to run; BCryptDestroyHash provides
// that. Once Finished is set, the object can only be destroyed.
struct THash {
  uint32_t Magic = kHashMagic;
  TMdCtx Ctx;
  bool Finished = false;
};

// Turns an untyped handle into an algorithm, or null when it is null or carries another object's
// magic. Callers map that null to STATUS_INVALID_HANDLE. Magic must stay the first field, since it
// is read before the object's type is known.
TAlgorithm* AsAlgorithm(void* handle) {
  auto* algorithm = static_cast<TAlgorithm*>(handle);
  return algorithm != nullptr && algorithm->Magic == kAlgorithmMagic ? algorithm : nullptr;
}

TKeyObject* AsKey(void* handle) {
  auto* key = static_cast<TKeyObject*>(handle);
  // The magic is compared as bytes because a key object may sit at an unaligned address in the
  // caller's buffer.
  return key != nullptr && std::memcmp(key->Magic, kKeyMagic.data(), kKeyMagic.size()) == 0 ? key : nullptr;
}

THash* AsHash(void* handle) {
  auto* hash = static_cast<THash*>(handle);
  return hash != nullptr && hash->Magic == kHashMagic ? hash : nullptr;
}

// Doubles as the check for key lengths: BCryptGenerateSymmetricKey refuses a secret for which this
// gives null, so StartCbc can rely on a cipher for every key made there.
const EVP_CIPHER* AesCbcFor(unsigned keyLength) {
  switch (keyLength) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
  }
}

// A wide-string property value of cbInput bytes, with or without its terminating zero.
bool WideValueEquals(const unsigned char* value, ULONG size, const wchar_t* expected) {
  if (value == nullptr || size % sizeof(wchar_t) != 0) return false;
  size_t count = size / sizeof(wchar_t);
  std::wstring_view given(reinterpret_cast<const wchar_t*>(value), count);
  // Only one terminator is dropped. With the 4-byte wchar_t of Linux, "ChainingModeCBC" matches at
  // 60 bytes (15 characters) and at 64 bytes (with the zero).
  if (!given.empty() && given.back() == L'\0') given.remove_suffix(1);
  return given == expected;
}

// Runs the raw CBC transform (no padding) over whole blocks, in slices that fit an int.
bool CbcUpdate(EVP_CIPHER_CTX* ctx, const unsigned char* in, size_t size, unsigned char* out) {
  // 2^30 fits an int and is a multiple of the 16-byte block, so each slice ends on a block
  // boundary and the context carries the chaining into the next one. A size of 0 skips the loop
  // and succeeds.
  constexpr size_t kSlice = size_t{1} << 30;
  while (size > 0) {
    size_t part = std::min(size, kSlice);
    int written = 0;
    // Whole blocks without padding come out in full at once, so a different count means the
    // transform did not do what the caller's offsets assume.
    if (EVP_CipherUpdate(ctx, out, &written, in, static_cast<int>(part)) != 1 ||
        static_cast<size_t>(written) != part)
      return false;
    in += part;
    out += part;
    size -= part;
  }
  return true;
}

// Builds a context for one call, with a vector of zeros when iv is null. An empty pointer reports
// any failure, and both callers turn it into STATUS_NO_MEMORY.
TCipherCtx StartCbc(const TKeyObject& key, const unsigned char* iv, bool encrypt) {
  TCipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return ctx;
  std::array<unsigned char, kAesBlock> zeroIv{};
  // Padding is switched off because the callers add and check PKCS#7 themselves. With it on,
  // OpenSSL would hold back the last block when deciphering and CbcUpdate would see too few bytes.
  if (EVP_CipherInit_ex(ctx.get(), AesCbcFor(key.KeyLength), nullptr, key.Key, iv != nullptr ? iv : zeroIv.data(),
                        encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
    ctx.reset();
  return ctx;
}

// The checks that encryption and decryption share, made before either touches a buffer. ivSize
// matters only when iv is given; resultSize is required even where the caller has an output
// buffer.
NTSTATUS CheckCipherArguments(TKeyObject* key, void* paddingInfo, PUCHAR iv, ULONG ivSize, ULONG flags,
                              ULONG* resultSize) {
  if (key == nullptr) return STATUS_INVALID_HANDLE;
  if (paddingInfo != nullptr || resultSize == nullptr || (flags & ~ULONG{BCRYPT_BLOCK_PADDING}) != 0)
    return STATUS_INVALID_PARAMETER;
  if (iv != nullptr && ivSize != kAesBlock) return STATUS_INVALID_PARAMETER;
  return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId, LPCWSTR pszImplementation,
                                     ULONG dwFlags) {
  // Both pointers are checked before the handle is cleared, so every later failure leaves the
  // caller with a null handle.
  if (phAlgorithm == nullptr || pszAlgId == nullptr) return STATUS_INVALID_PARAMETER;
  *phAlgorithm = nullptr;
  if ((dwFlags & ~ULONG{BCRYPT_ALG_HANDLE_HMAC_FLAG}) != 0) return STATUS_INVALID_PARAMETER;
  if (pszImplementation != nullptr && std::wcscmp(pszImplementation, kPrimitiveProvider) != 0)
    return STATUS_NOT_FOUND;
  const bool hmac = (dwFlags & BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0;
  TAlgorithmKind kind;
  if (std::wcscmp(pszAlgId, BCRYPT_AES_ALGORITHM) == 0) {
    // The HMAC flag has a meaning only for a hash algorithm, so AES with it is a bad argument
    // rather than an unknown algorithm.
    if (hmac) return STATUS_INVALID_PARAMETER;
    kind = TAlgorithmKind::Aes;
  } else if (std::wcscmp(pszAlgId, BCRYPT_SHA256_ALGORITHM) == 0) {
    kind = hmac ? TAlgorithmKind::HmacSha256 : TAlgorithmKind::Sha256;
  } else {
    return STATUS_NOT_FOUND;
  }
  // The nothrow form lets exhausted memory come back as a status code, as callers of this C-style
  // interface expect, instead of as an exception.
  auto* algorithm = new (std::nothrow) TAlgorithm;
  if (algorithm == nullptr) return STATUS_NO_MEMORY;
  algorithm->Kind = kind;
  *phAlgorithm = algorithm;
  return STATUS_SUCCESS;
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags) {
  TAlgorithm* algorithm = AsAlgorithm(hAlgorithm);
  if (algorithm == nullptr) return STATUS_INVALID_HANDLE;
  if (dwFlags != 0) return STATUS_INVALID_PARAMETER;
  algorithm->Magic = 0;
  delete algorithm;
  return STATUS_SUCCESS;
}

// Stores nothing: success only confirms that the requested mode is the one StartCbc uses anyway.
// Hash algorithms have no chaining mode, so the property is unsupported for them.
NTSTATUS BCryptSetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbInput, ULONG cbInput,
                           ULONG dwFlags) {
  TAlgorithm* algorithm = AsAlgorithm(hObject);
  if (algorithm == nullptr) return STATUS_INVALID_HANDLE;
  if (pszProperty == nullptr || dwFlags != 0) return STATUS_INVALID_PARAMETER;
  if (std::wcscmp(pszProperty, BCRYPT_CHAINING_MODE) != 0 || algorithm->Kind != TAlgorithmKind::Aes)
    return STATUS_NOT_SUPPORTED;
  // CBC is the only mode the layer has (and the default); other modes are refused.
  if (pbInput == nullptr || cbInput == 0) return STATUS_INVALID_PARAMETER;
  return WideValueEquals(pbInput, cbInput, BCRYPT_CHAIN_MODE_CBC) ? STATUS_SUCCESS : STATUS_NOT_SUPPORTED;
}

NTSTATUS BCryptGetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbOutput, ULONG cbOutput,
                           ULONG* pcbResult, ULONG dwFlags) {
  TAlgorithm* algorithm = AsAlgorithm(hObject);
  if (algorithm == nullptr) return STATUS_INVALID_HANDLE;
  if (pszProperty == nullptr || pcbResult == nullptr || dwFlags != 0) return STATUS_INVALID_PARAMETER;
  const bool aes = algorithm->Kind == TAlgorithmKind::Aes;
  ULONG value = 0;
  if (std::wcscmp(pszProperty, BCRYPT_OBJECT_LENGTH) == 0) {
    // These sizes must match the minimum that BCryptGenerateSymmetricKey and BCryptCreateHash
    // demand of an object buffer.
    value = aes ? ULONG{sizeof(TKeyObject)} : ULONG{sizeof(THash)};
  } else if (std::wcscmp(pszProperty, BCRYPT_BLOCK_LENGTH) == 0) {
    // 64 bytes is the input block of SHA-256, reported for the plain and the HMAC kind alike.
    value = aes ? kAesBlock : 64;
  } else if (std::wcscmp(pszProperty, BCRYPT_HASH_LENGTH) == 0 && !aes) {
    value = kSha256Length;
  } else {
    return STATUS_NOT_SUPPORTED;
  }
  *pcbResult = sizeof(ULONG);
  // The result size is already set here, so both a size query and a call with too small a buffer
  // learn that 4 bytes are needed.
  if (pbOutput == nullptr) return STATUS_SUCCESS;
  if (cbOutput < sizeof(ULONG)) return STATUS_BUFFER_TOO_SMALL;
  // Copied as bytes because pbOutput need not be aligned for a ULONG.
  std::memcpy(pbOutput, &value, sizeof value);
  return STATUS_SUCCESS;
}

// Copies the secret into a key object, either in the caller's buffer or in one allocated here.
// With a caller's buffer the handle is that buffer's address, so it must stay in place and
// unchanged until BCryptDestroyKey.
NTSTATUS BCryptGenerateSymmetricKey(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE* phKey, PUCHAR pbKeyObject,
                                    ULONG cbKeyObject, PUCHAR pbSecret, ULONG cbSecret, ULONG dwFlags) {
  TAlgorithm* algorithm = AsAlgorithm(hAlgorithm);
  if (algorithm == nullptr) return STATUS_INVALID_HANDLE;
  if (phKey == nullptr || dwFlags != 0) return STATUS_INVALID_PARAMETER;
  *phKey = nullptr;
  if (algorithm->Kind != TAlgorithmKind::Aes) return STATUS_INVALID_HANDLE;
  if (pbSecret == nullptr || AesCbcFor(cbSecret) == nullptr) return STATUS_INVALID_PARAMETER;
  TKeyObject* key = nullptr;
  if (pbKeyObject == nullptr) {
    // A size without a buffer is a contradiction; only null together with 0 asks the layer to
    // allocate.
    if (cbKeyObject != 0) return STATUS_INVALID_PARAMETER;
    key = new (std::nothrow) TKeyObject;
    if (key == nullptr) return STATUS_NO_MEMORY;
    key->Owned = 1;
  } else {
    if (cbKeyObject < sizeof(TKeyObject)) return STATUS_BUFFER_TOO_SMALL;
    key = reinterpret_cast<TKeyObject*>(pbKeyObject);
    key->Owned = 0;
  }
  std::memcpy(key->Magic, kKeyMagic.data(), kKeyMagic.size());
  key->KeyLength = static_cast<unsigned char>(cbSecret);
  // Clears all 32 bytes first, so that a shorter key leaves no earlier contents of the buffer
  // behind it: a 16-byte secret fills Key[0] to Key[15] and the rest is zero.
  std::memset(key->Key, 0, sizeof key->Key);
  std::memcpy(key->Key, pbSecret, cbSecret);
  *phKey = key;
  return STATUS_SUCCESS;
}

NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE hKey) {
  TKeyObject* key = AsKey(hKey);
  if (key == nullptr) return STATUS_INVALID_HANDLE;
  // Owned has to be read before the wipe, which zeroes it along with the key and the magic. In a
  // caller's buffer the wiped magic also makes a second destroy return STATUS_INVALID_HANDLE.
  const bool owned = key->Owned != 0;
  OPENSSL_cleanse(key, sizeof *key);
  if (owned) delete key;
  return STATUS_SUCCESS;
}

// Enciphers the whole blocks straight into the output, then, with padding, one extra block built
// from the leftover bytes. Without padding the input must already be a multiple of 16 bytes.
NTSTATUS BCryptEncrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags) {
  TKeyObject* key = AsKey(hKey);
  if (NTSTATUS status = CheckCipherArguments(key, pPaddingInfo, pbIV, cbIV, dwFlags, pcbResult); status != 0)
    return status;
  const bool padding = (dwFlags & BCRYPT_BLOCK_PADDING) != 0;
  if (!padding && cbInput % kAesBlock != 0) return STATUS_INVALID_BUFFER_SIZE;
  // For 20 bytes with padding, whole is 16, the tail is 4 and the output takes 32. For 32 bytes
  // the tail is 0 and a full padding block still follows, giving 48.
  const ULONG whole = cbInput - cbInput % kAesBlock;
  const uint64_t needed = padding ? uint64_t{whole} + kAesBlock : cbInput;
  if (needed > ULONG_MAX) return STATUS_INVALID_BUFFER_SIZE;
  *pcbResult = static_cast<ULONG>(needed);
  if (pbOutput == nullptr) return STATUS_SUCCESS;  // size query
  if (cbOutput < needed) return STATUS_BUFFER_TOO_SMALL;
  // Checked after the size query, so a caller may ask for the size without having the input yet.
  if (pbInput == nullptr && cbInput != 0) return STATUS_INVALID_PARAMETER;

  TCipherCtx ctx = StartCbc(*key, pbIV, true);
  if (!ctx) return STATUS_NO_MEMORY;
  std::array<unsigned char, kAesBlock> last{};
  const ULONG tail = cbInput - whole;
  if (padding) {  // PKCS#7: 1 to 16 bytes, each holding the count
    if (tail > 0) std::memcpy(last.data(), pbInput + whole, tail);
    // A tail of 4 is followed by 12 bytes of value 12; an empty tail gives 16 bytes of value 16.
    // There is thus always a padding byte for BCryptDecrypt to read.
    std::memset(last.data() + tail, static_cast<int>(kAesBlock - tail), kAesBlock - tail);
  }
  // Both calls use one context, so the padded block chains on from the last whole block.
  bool ok = CbcUpdate(ctx.get(), pbInput, whole, pbOutput) &&
            (!padding || CbcUpdate(ctx.get(), last.data(), kAesBlock, pbOutput + whole));
  // The block may hold plaintext, so it is wiped before the result is examined, on success and
  // failure alike.
  OPENSSL_cleanse(last.data(), last.size());
  if (!ok) return STATUS_INVALID_PARAMETER;
  // Like Windows, leave the last ciphertext block in the vector for chaining.
  if (pbIV != nullptr && needed > 0) std::memcpy(pbIV, pbOutput + needed - kAesBlock, kAesBlock);
  return STATUS_SUCCESS;
}

// Deciphers everything but the padded block directly into the output; that block goes through a
// local buffer so its padding never reaches the caller. On an error pbOutput may already be partly
// written while the result size and the vector are unchanged.
NTSTATUS BCryptDecrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags) {
  TKeyObject* key = AsKey(hKey);
  if (NTSTATUS status = CheckCipherArguments(key, pPaddingInfo, pbIV, cbIV, dwFlags, pcbResult); status != 0)
    return status;
  const bool padding = (dwFlags & BCRYPT_BLOCK_PADDING) != 0;
  // Padded ciphertext holds at least one block, since even empty plaintext gets a full block of
  // padding.
  if (cbInput % kAesBlock != 0 || (padding && cbInput == 0)) return STATUS_INVALID_BUFFER_SIZE;
  if (pbOutput == nullptr) {  // size query: the padding is known only after deciphering
    *pcbResult = cbInput;
    return STATUS_SUCCESS;
  }
  if (pbInput == nullptr && cbInput != 0) return STATUS_INVALID_PARAMETER;
  // Holding back the last block lets the output buffer be as small as the real plaintext. For 32
  // bytes of ciphertext that hold 20 bytes of text, head is 16 and a 20-byte buffer is enough,
  // although the size query answers 32.
  const ULONG head = padding ? cbInput - kAesBlock : cbInput;
  if (cbOutput < head) return STATUS_BUFFER_TOO_SMALL;

  // The last ciphertext block becomes the new vector; keep it before an in-place
  // decryption overwrites it.
  std::array<unsigned char, kAesBlock> nextIv{};
  if (cbInput > 0) std::memcpy(nextIv.data(), pbInput + cbInput - kAesBlock, kAesBlock);
  TCipherCtx ctx = StartCbc(*key, pbIV, false);
  if (!ctx) return STATUS_NO_MEMORY;
  if (!CbcUpdate(ctx.get(), pbInput, head, pbOutput)) return STATUS_INVALID_PARAMETER;
  ULONG produced = head;
  if (padding) {
    std::array<unsigned char, kAesBlock> last{};
    // In an in-place call this block is still intact, because the step before wrote only the first
    // head bytes.
    if (!CbcUpdate(ctx.get(), pbInput + head, kAesBlock, last.data())) return STATUS_INVALID_PARAMETER;
    const unsigned pad = last[kAesBlock - 1];
    bool valid = pad >= 1 && pad <= kAesBlock;
    // Each of the last pad bytes must equal pad: a final byte of 12 requires twelve bytes of 12
    // and leaves 4 bytes of text. The range test comes first and keeps the index inside the block.
    for (unsigned i = 0; valid && i < pad; ++i) valid = last[kAesBlock - 1 - i] == pad;
    const ULONG keep = valid ? kAesBlock - pad : 0;
    // The subtraction cannot wrap, as cbOutput was found to be at least head. With head 16, keep 4
    // and an 18-byte buffer, 2 < 4 gives STATUS_BUFFER_TOO_SMALL.
    NTSTATUS status = !valid ? STATUS_DATA_ERROR : cbOutput - head < keep ? STATUS_BUFFER_TOO_SMALL : STATUS_SUCCESS;
    if (status == STATUS_SUCCESS) std::memcpy(pbOutput + head, last.data(), keep);
    OPENSSL_cleanse(last.data(), last.size());
    if (status != STATUS_SUCCESS) return status;
    produced += keep;
  }
  *pcbResult = produced;
  if (pbIV != nullptr && cbInput > 0) std::memcpy(pbIV, nextIv.data(), kAesBlock);
  return STATUS_SUCCESS;
}

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash, PUCHAR pbHashObject,
                          ULONG cbHashObject, PUCHAR pbSecret, ULONG cbSecret, ULONG dwFlags) {
  TAlgorithm* algorithm = AsAlgorithm(hAlgorithm);
  if (algorithm == nullptr) return STATUS_INVALID_HANDLE;
  if (phHash == nullptr || dwFlags != 0) return STATUS_INVALID_PARAMETER;
  *phHash = nullptr;
  if (algorithm->Kind == TAlgorithmKind::Aes) return STATUS_INVALID_HANDLE;
  // Keyed hashing is not used by the system.
  if (algorithm->Kind == TAlgorithmKind::HmacSha256) return STATUS_NOT_SUPPORTED;
  // A plain SHA-256 hash takes no key, so a secret is refused rather than silently ignored.
  if (pbSecret != nullptr || cbSecret != 0) return STATUS_INVALID_PARAMETER;
  // The OpenSSL context lives on the heap; a caller's object buffer is accepted but unused.
  if (pbHashObject != nullptr && cbHashObject < sizeof(THash)) return STATUS_BUFFER_TOO_SMALL;
  // Held by a unique_ptr until the context is ready, so the failure returns below free it; only
  // then does ownership pass to the caller's handle.
  auto hash = std::unique_ptr<THash>(new (std::nothrow) THash);
  if (!hash) return STATUS_NO_MEMORY;
  hash->Ctx.reset(EVP_MD_CTX_new());
  if (!hash->Ctx || EVP_DigestInit_ex(hash->Ctx.get(), EVP_sha256(), nullptr) != 1) return STATUS_NO_MEMORY;
  *phHash = hash.release();
  return STATUS_SUCCESS;
}

// May be called repeatedly; the pieces hash as one message. Empty input, with or without a
// pointer, is accepted and changes nothing.
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput, ULONG dwFlags) {
  THash* hash = AsHash(hHash);
  if (hash == nullptr || hash->Finished) return STATUS_INVALID_HANDLE;
  if (dwFlags != 0 || (pbInput == nullptr && cbInput != 0)) return STATUS_INVALID_PARAMETER;
  if (cbInput > 0 && EVP_DigestUpdate(hash->Ctx.get(), pbInput, cbInput) != 1) return STATUS_INVALID_PARAMETER;
  return STATUS_SUCCESS;
}

NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput, ULONG dwFlags) {
  THash* hash = AsHash(hHash);
  if (hash == nullptr || hash->Finished) return STATUS_INVALID_HANDLE;
  // The length must be exactly 32: a larger buffer is refused too, and no shortened digest is
  // given.
  if (pbOutput == nullptr || cbOutput != kSha256Length || dwFlags != 0) return STATUS_INVALID_PARAMETER;
  unsigned int written = 0;
  if (EVP_DigestFinal_ex(hash->Ctx.get(), pbOutput, &written) != 1) return STATUS_INVALID_PARAMETER;
  // OpenSSL needs a fresh initialisation after the final step, so further data or a second finish
  // is turned away with STATUS_INVALID_HANDLE.
  hash->Finished = true;
  return STATUS_SUCCESS;
}

NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash) {
  THash* hash = AsHash(hHash);
  if (hash == nullptr) return STATUS_INVALID_HANDLE;
  hash->Magic = 0;
  delete hash;
  return STATUS_SUCCESS;
}

// Runs create, data and finish in one call, so their argument rules apply here as well: an HMAC
// algorithm or a secret is refused by the create step.
NTSTATUS BCryptHash(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbSecret, ULONG cbSecret, PUCHAR pbInput, ULONG cbInput,
                    PUCHAR pbOutput, ULONG cbOutput) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  NTSTATUS status = BCryptCreateHash(hAlgorithm, &hash, nullptr, 0, pbSecret, cbSecret, 0);
  if (status != STATUS_SUCCESS) return status;
  status = BCryptHashData(hash, pbInput, cbInput, 0);
  if (status == STATUS_SUCCESS) status = BCryptFinishHash(hash, pbOutput, cbOutput, 0);
  // Reached after a failed data or finish step too, so the hash object is released on every path
  // that created it.
  BCryptDestroyHash(hash);
  return status;
}

NTSTATUS BCryptDeriveKeyPBKDF2(BCRYPT_ALG_HANDLE hPrf, PUCHAR pbPassword, ULONG cbPassword, PUCHAR pbSalt,
                               ULONG cbSalt, ULONGLONG cIterations, PUCHAR pbDerivedKey, ULONG cbDerivedKey,
                               ULONG dwFlags) {
  TAlgorithm* algorithm = AsAlgorithm(hPrf);
  // The handle must come from L"SHA256" opened with the HMAC flag; one opened for plain SHA-256 is
  // rejected.
  if (algorithm == nullptr || algorithm->Kind != TAlgorithmKind::HmacSha256) return STATUS_INVALID_HANDLE;
  if (dwFlags != 0 || cIterations == 0 || pbDerivedKey == nullptr || cbDerivedKey == 0 ||
      (pbPassword == nullptr && cbPassword != 0) || (pbSalt == nullptr && cbSalt != 0))
    return STATUS_INVALID_PARAMETER;

  TKdf kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr));
  if (!kdf) return STATUS_NOT_SUPPORTED;
  TKdfCtx ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) return STATUS_NO_MEMORY;
  // OpenSSL wants a buffer even for empty inputs.
  static unsigned char empty = 0;
  // The parameter list stores addresses, not values, so this copy, noLowerBounds and digest must
  // stay alive until EVP_KDF_derive returns.
  uint64_t iterations = cIterations;
  int noLowerBounds = 1;  // plain RFC 8018: no minimum salt, key or iteration size
  char digest[] = "SHA256";
  // The digest's size of 0 makes OpenSSL measure the string itself, and the end entry is what
  // stops its walk through the array.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, pbPassword != nullptr ? pbPassword : &empty,
                                        cbPassword),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, pbSalt != nullptr ? pbSalt : &empty, cbSalt),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &iterations),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &noLowerBounds),
      OSSL_PARAM_construct_end(),
  };
  // Fills exactly cbDerivedKey bytes; the requested length is set by this argument and not by an
  // entry in the list.
  if (EVP_KDF_derive(ctx.get(), pbDerivedKey, cbDerivedKey, params) != 1) return STATUS_INVALID_PARAMETER;
  return STATUS_SUCCESS;
}
