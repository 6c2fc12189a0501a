#pragma once
// The one header through which the core reaches the Windows cryptography API
// (BCrypt). Windows uses the real API; Linux uses a small compatible layer over
// OpenSSL 3 with the same names, signatures and status codes, so that code calling
// these functions, and the status codes in its messages, mean the same everywhere.

#if defined(_WIN32)

#include <windows.h>
#include <bcrypt.h>

// Status codes that the callers test for and that <windows.h> does not define
// without <ntstatus.h> (which clashes with <windows.h>). Values as in ntstatus.h.
#ifndef STATUS_SUCCESS
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#endif
#ifndef STATUS_NOT_FOUND
#define STATUS_NOT_FOUND ((NTSTATUS)0xC0000225L)
#endif
#ifndef STATUS_BUFFER_TOO_SMALL
#define STATUS_BUFFER_TOO_SMALL ((NTSTATUS)0xC0000023L)
#endif
#ifndef STATUS_NOT_SUPPORTED
#define STATUS_NOT_SUPPORTED ((NTSTATUS)0xC00000BBL)
#endif
#ifndef STATUS_INVALID_BUFFER_SIZE
#define STATUS_INVALID_BUFFER_SIZE ((NTSTATUS)0xC0000206L)
#endif
#ifndef STATUS_DATA_ERROR
#define STATUS_DATA_ERROR ((NTSTATUS)0xC000003EL)
#endif
#ifndef STATUS_AUTH_TAG_MISMATCH
#define STATUS_AUTH_TAG_MISMATCH ((NTSTATUS)0xC000A002L)
#endif

#else

#include "platform/linux/BcryptCompat.h"

#endif
