#pragma once
// A BCrypt-compatible layer over OpenSSL 3: only the algorithms, properties and
// flags that the system uses, with the Windows names, signatures and NTSTATUS
// codes. Include it through platform/Bcrypt.h, never directly.
//
// Supported:
//   providers   L"AES" (chaining mode CBC only), L"SHA256", and L"SHA256" with
//               BCRYPT_ALG_HANDLE_HMAC_FLAG (as the PRF of PBKDF2)
//   properties  ChainingMode (set, ChainingModeCBC), ObjectLength, BlockLength,
//               HashDigestLength (get, 4 bytes)
//   keys        AES-128/192/256 in a caller-supplied key object buffer of
//               ObjectLength bytes (or none: the layer then holds the object);
//               the key material lives in that buffer until BCryptDestroyKey
//   ciphers     BCryptEncrypt / BCryptDecrypt with or without BCRYPT_BLOCK_PADDING
//               (PKCS#7), size query with no output buffer, IV buffer updated to
//               the last ciphertext block as Windows does
//   hashing     BCryptCreateHash / BCryptHashData / BCryptFinishHash /
//               BCryptDestroyHash and BCryptHash (SHA-256)
//   KDF         BCryptDeriveKeyPBKDF2 with HMAC-SHA-256

#include <cstdint>

using NTSTATUS = int32_t;
using ULONG = uint32_t;
using ULONGLONG = uint64_t;
using UCHAR = unsigned char;
using PUCHAR = unsigned char*;
using LPCWSTR = const wchar_t*;
using BCRYPT_HANDLE = void*;
using BCRYPT_ALG_HANDLE = void*;
using BCRYPT_KEY_HANDLE = void*;
using BCRYPT_HASH_HANDLE = void*;

#define BCRYPT_SUCCESS(Status) (((NTSTATUS)(Status)) >= 0)

// Status codes, with the values Windows uses.
#define STATUS_SUCCESS ((NTSTATUS)0x00000000)
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000D)
#define STATUS_NO_MEMORY ((NTSTATUS)0xC0000017)
#define STATUS_BUFFER_TOO_SMALL ((NTSTATUS)0xC0000023)
#define STATUS_DATA_ERROR ((NTSTATUS)0xC000003E)
#define STATUS_NOT_SUPPORTED ((NTSTATUS)0xC00000BB)
#define STATUS_INVALID_BUFFER_SIZE ((NTSTATUS)0xC0000206)
#define STATUS_NOT_FOUND ((NTSTATUS)0xC0000225)
#define STATUS_AUTH_TAG_MISMATCH ((NTSTATUS)0xC000A002)

#define BCRYPT_AES_ALGORITHM L"AES"
#define BCRYPT_SHA256_ALGORITHM L"SHA256"
#define BCRYPT_CHAINING_MODE L"ChainingMode"
#define BCRYPT_CHAIN_MODE_CBC L"ChainingModeCBC"
#define BCRYPT_OBJECT_LENGTH L"ObjectLength"
#define BCRYPT_BLOCK_LENGTH L"BlockLength"
#define BCRYPT_HASH_LENGTH L"HashDigestLength"

#define BCRYPT_ALG_HANDLE_HMAC_FLAG 0x00000008
#define BCRYPT_BLOCK_PADDING 0x00000001

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId, LPCWSTR pszImplementation,
                                     ULONG dwFlags);
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags);
NTSTATUS BCryptSetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbInput, ULONG cbInput, ULONG dwFlags);
NTSTATUS BCryptGetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbOutput, ULONG cbOutput,
                           ULONG* pcbResult, ULONG dwFlags);

NTSTATUS BCryptGenerateSymmetricKey(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE* phKey, PUCHAR pbKeyObject,
                                    ULONG cbKeyObject, PUCHAR pbSecret, ULONG cbSecret, ULONG dwFlags);
NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE hKey);
NTSTATUS BCryptEncrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags);
NTSTATUS BCryptDecrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags);

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash, PUCHAR pbHashObject,
                          ULONG cbHashObject, PUCHAR pbSecret, ULONG cbSecret, ULONG dwFlags);
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput, ULONG dwFlags);
NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput, ULONG dwFlags);
NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash);
NTSTATUS BCryptHash(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbSecret, ULONG cbSecret, PUCHAR pbInput, ULONG cbInput,
                    PUCHAR pbOutput, ULONG cbOutput);

NTSTATUS BCryptDeriveKeyPBKDF2(BCRYPT_ALG_HANDLE hPrf, PUCHAR pbPassword, ULONG cbPassword, PUCHAR pbSalt,
                               ULONG cbSalt, ULONGLONG cIterations, PUCHAR pbDerivedKey, ULONG cbDerivedKey,
                               ULONG dwFlags);
