// "advapi32.dll" as a module: its CryptoAPI functions by name.
#include "platform/crypto/wincrypt.h"

namespace {

// Builds a constant table that lets the CryptoAPI functions be looked up by name: the macro spells
// each function once and yields both its text and its address.
#define CRYPT_EXPORT(name) {#name, reinterpret_cast<void*>(&name)}

const NetExport advapi32_exports[] = {
    CRYPT_EXPORT(CryptAcquireContextA), CRYPT_EXPORT(CryptCreateHash), CRYPT_EXPORT(CryptHashData),
    CRYPT_EXPORT(CryptGetHashParam),    CRYPT_EXPORT(CryptDeriveKey),  CRYPT_EXPORT(CryptGetUserKey),
    CRYPT_EXPORT(CryptGenKey),          CRYPT_EXPORT(CryptEncrypt),    CRYPT_EXPORT(CryptImportKey),
    CRYPT_EXPORT(CryptSetKeyParam),     CRYPT_EXPORT(CryptDecrypt),    CRYPT_EXPORT(CryptGenRandom),
    CRYPT_EXPORT(CryptDestroyKey),      CRYPT_EXPORT(CryptDestroyHash), CRYPT_EXPORT(CryptReleaseContext),
};

#undef CRYPT_EXPORT

// The count is computed from the array, so a new row needs no change here.
const NetModule advapi32 = {"advapi32.dll", advapi32_exports, sizeof advapi32_exports / sizeof advapi32_exports[0]};

}  // namespace

const NetModule* crypto_advapi32_module() { return &advapi32; }
