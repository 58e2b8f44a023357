// MD5 and SHA-1 hash objects.
#include "platform/crypto/crypt_objects.h"

#include "platform/win32/last_error.h"

#include <cstring>
#include <new>

using namespace wincrypt;

// Computes MD5 and SHA-1 digests with OpenSSL behind the CryptoAPI hash calls. A hash object is
// created with a running digest context, fed in as many pieces as the caller likes, and finished
// by the first read of its value. That value stays in the object, so it can be read again, while
// further data is refused. Destroying the hash releases both the context and the object.
extern "C" BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* out)
{
    if (!out) return fail(ERROR_INVALID_PARAMETER);
    *out = 0;
    if (!provider_of(provider)) return fail(NTE_BAD_UID);
    if (key || flags) return fail(NTE_BAD_FLAGS);
    const EVP_MD* md = algorithm == CALG_MD5 ? EVP_md5() : algorithm == CALG_SHA1 ? EVP_sha1() : nullptr;
    if (!md) return fail(NTE_BAD_ALGID);
    Hash* hash = new (std::nothrow) Hash(algorithm);
    if (!hash) return fail(ERROR_NOT_ENOUGH_MEMORY);
    hash->context = EVP_MD_CTX_new();
    // EVP_MD_CTX_free accepts null, so one branch cleans up after a failed allocation and a failed
    // init alike.
    if (!hash->context || EVP_DigestInit_ex(hash->context, md, nullptr) != 1) {
        EVP_MD_CTX_free(hash->context);
        delete hash;
        return fail(NTE_FAIL);
    }
    remember(hash);
    *out = reinterpret_cast<HCRYPTHASH>(hash);
    return TRUE;
}

extern "C" BOOL CryptHashData(HCRYPTHASH handle, const BYTE* data, DWORD length, DWORD flags)
{
    Hash* hash = hash_of(handle);
    if (!hash) return fail(ERROR_INVALID_HANDLE);
    if (flags) return fail(NTE_BAD_FLAGS);
    if (!hash->value.empty()) return fail(NTE_BAD_HASH_STATE);  // finished by HP_HASHVAL
    if (!data && length) return fail(ERROR_INVALID_PARAMETER);
    if (length && EVP_DigestUpdate(hash->context, data, length) != 1) return fail(NTE_FAIL);
    return TRUE;
}

extern "C" BOOL CryptGetHashParam(HCRYPTHASH handle, DWORD parameter, BYTE* data, DWORD* length, DWORD flags)
{
    Hash* hash = hash_of(handle);
    if (!hash) return fail(ERROR_INVALID_HANDLE);
    if (!length || flags) return fail(ERROR_INVALID_PARAMETER);
    const DWORD digest_size = hash->algorithm == CALG_MD5 ? 16 : 20;
    DWORD value = 0;
    const BYTE* source = nullptr;
    DWORD size = 0;
    switch (parameter) {
    case HP_ALGID: value = hash->algorithm; source = reinterpret_cast<BYTE*>(&value); size = 4; break;
    case HP_HASHSIZE: value = digest_size; source = reinterpret_cast<BYTE*>(&value); size = 4; break;
    case HP_HASHVAL:
        // The size query is answered before the digest is finished, so a caller may ask for the
        // length and still add data.
        if (!data) {
            *length = digest_size;
            return TRUE;
        }
        // An OpenSSL context can be finished only once; an empty value marks a hash still open,
        // and later reads take the stored bytes.
        if (hash->value.empty()) {
            hash->value.resize(EVP_MAX_MD_SIZE);
            unsigned int written = 0;
            if (EVP_DigestFinal_ex(hash->context, hash->value.data(), &written) != 1) return fail(NTE_FAIL);
            hash->value.resize(written);
        }
        source = hash->value.data();
        size = static_cast<DWORD>(hash->value.size());
        break;
    default: return fail(NTE_BAD_TYPE);
    }
    if (!data) {
        *length = size;
        return TRUE;
    }
    // For HP_HASHVAL the digest is already stored here, so a retry with a larger buffer gets the
    // same bytes.
    if (*length < size) {
        *length = size;
        return fail(ERROR_MORE_DATA);
    }
    std::memcpy(data, source, size);
    *length = size;
    return TRUE;
}

extern "C" BOOL CryptDestroyHash(HCRYPTHASH handle)
{
    Hash* hash = hash_of(handle);
    if (!hash) return fail(ERROR_INVALID_HANDLE);
    forget(hash);
    EVP_MD_CTX_free(hash->context);
    delete hash;
    return TRUE;
}
