// CryptoAPI substitute over OpenSSL's libcrypto: providers, hashes, keys, random numbers.
// Key containers live in memory only: nothing is written to disk.
#pragma once

#include "platform/net/net_module.h"
#include "platform/win32/types.h"

using HCRYPTPROV = ULONG_PTR;
using HCRYPTKEY = ULONG_PTR;
using HCRYPTHASH = ULONG_PTR;
using ALG_ID = unsigned int;

// Declares the part of the Windows CryptoAPI that the substitute provides, with constants that
// carry the Windows values. A caller acquires a provider first, makes hashes and keys from it, and
// gives each handle back through its own destroy or release call. Functions return FALSE on
// failure and leave the reason for GetLastError.
constexpr DWORD PROV_RSA_FULL = 1;
constexpr DWORD PROV_RSA_SCHANNEL = 12;
constexpr DWORD PROV_DH_SCHANNEL = 18;
constexpr DWORD PROV_RSA_AES = 24;

constexpr DWORD CRYPT_NEWKEYSET = 0x00000008;
// CryptAcquireContextA accepts just the new-keyset and verify-context flags, so this one fails
// there with NTE_BAD_FLAGS.
constexpr DWORD CRYPT_DELETEKEYSET = 0x00000010;
constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;
constexpr DWORD CRYPT_EXPORTABLE = 0x00000001;

constexpr ALG_ID CALG_MD5 = 0x8003;
constexpr ALG_ID CALG_SHA1 = 0x8004;
constexpr ALG_ID CALG_DES = 0x6601;
constexpr ALG_ID CALG_AES_128 = 0x660E;
constexpr ALG_ID CALG_RSA_KEYX = 0xA400;

// Names the container's key pair rather than an algorithm, yet it is also passed as the algorithm
// of CryptGenKey to create that pair.
constexpr DWORD AT_KEYEXCHANGE = 1;
constexpr DWORD HP_ALGID = 0x0001;
constexpr DWORD HP_HASHVAL = 0x0002;
constexpr DWORD HP_HASHSIZE = 0x0004;
constexpr DWORD KP_IV = 1;
constexpr DWORD KP_MODE = 4;
constexpr DWORD CRYPT_MODE_CBC = 1;
constexpr DWORD CRYPT_MODE_ECB = 2;

// A session key encrypted under the exchange key, which CryptImportKey then needs as an argument.
constexpr BYTE SIMPLEBLOB = 0x1;
// A 4-byte length followed by the raw key bytes; no exchange key is involved.
constexpr BYTE PLAINTEXTKEYBLOB = 0x8;
constexpr BYTE CUR_BLOB_VERSION = 2;

// CryptoAPI error codes (GetLastError after a FALSE).
constexpr DWORD NTE_BAD_DATA = 0x80090005;
constexpr DWORD NTE_BAD_HASH = 0x80090002;
constexpr DWORD NTE_BAD_KEY = 0x80090003;
constexpr DWORD NTE_BAD_LEN = 0x80090004;
constexpr DWORD NTE_BAD_ALGID = 0x80090008;
constexpr DWORD NTE_BAD_FLAGS = 0x80090009;
constexpr DWORD NTE_BAD_TYPE = 0x8009000A;
constexpr DWORD NTE_BAD_UID = 0x80090001;
constexpr DWORD NTE_BAD_HASH_STATE = 0x8009000C;
constexpr DWORD NTE_NO_KEY = 0x8009000D;
constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
constexpr DWORD NTE_PROV_TYPE_NOT_DEF = 0x80090017;
constexpr DWORD NTE_KEYSET_NOT_DEF = 0x80090019;
constexpr DWORD NTE_EXISTS = 0x8009000F;
constexpr DWORD NTE_FAIL = 0x80090020;

// Stands at the front of every key blob and is copied to and from it byte for byte, so field order
// and sizes are part of the format.
struct BLOBHEADER {
    BYTE bType;
    BYTE bVersion;
    WORD reserved;
    ALG_ID aiKeyAlg;
};
// 1 + 1 + 2 + 4 bytes with no padding; any other size would shift what follows the header.
static_assert(sizeof(BLOBHEADER) == 8);

extern "C" {
BOOL CryptAcquireContextA(HCRYPTPROV* provider, const char* container, const char* provider_name, DWORD type,
                          DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);
BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer);
BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags);
// The length is the buffer size on entry and the digest size on return. A short buffer for the
// hash value fails with ERROR_MORE_DATA.
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD parameter, BYTE* data, DWORD* length, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);
BOOL CryptDeriveKey(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTHASH base, DWORD flags, HCRYPTKEY* key);
BOOL CryptGetUserKey(HCRYPTPROV provider, DWORD key_spec, HCRYPTKEY* key);
BOOL CryptGenKey(HCRYPTPROV provider, ALG_ID algorithm, DWORD flags, HCRYPTKEY* key);
// Works in place: the length goes in as the data size and comes back as the output size. A final
// block cipher call adds padding, so 20 bytes under DES need a buffer_length of at least 24.
BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length, DWORD buffer_length);
BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length);
BOOL CryptImportKey(HCRYPTPROV provider, const BYTE* blob, DWORD blob_length, HCRYPTKEY exchange_key, DWORD flags,
                    HCRYPTKEY* key);
BOOL CryptSetKeyParam(HCRYPTKEY key, DWORD parameter, const BYTE* data, DWORD flags);
BOOL CryptDestroyKey(HCRYPTKEY key);
}

// "advapi32.dll" as a loadable module with the CryptoAPI functions above (the registry, event
// log and service functions of the real library are not part of it).
const NetModule* crypto_advapi32_module();
