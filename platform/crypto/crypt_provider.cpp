// Provider contexts with in-memory key containers, random numbers and the handle bookkeeping.
#include "platform/crypto/crypt_objects.h"

#include "platform/win32/last_error.h"

#include <openssl/rand.h>

#include <map>
#include <mutex>
#include <new>
#include <set>

namespace wincrypt {

namespace {

// Hands out provider contexts as handles that are the addresses of heap objects, and keeps a set
// of live addresses so that a handle can be tested before it is dereferenced. Acquiring checks the
// arguments, finds or creates the container, then allocates and registers the object; releasing
// looks it up, unregisters it and deletes it. The address set and the container map share this one
// mutex. It is not recursive, so code that holds it must not call the bookkeeping functions or
// container_key.
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::set<const void*>& handles()
{
    static std::set<const void*> all;
    return all;
}

// Key containers by provider type and name: their exchange keys. They live for the process
// only; Windows would keep them in the user's profile.
struct Container {
    EVP_PKEY* exchange_key = nullptr;
    Container() = default;
    // The destructor frees the key, so a copy would free it a second time.
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    ~Container() { EVP_PKEY_free(exchange_key); }
};

std::map<std::string, Container>& containers()
{
    static std::map<std::string, Container> all;
    return all;
}

// The providers this substitute stands for; a null name is the type's default.
struct ProviderRow {
    DWORD type;
    const char* name;
};

const ProviderRow provider_table[] = {
    {PROV_RSA_FULL, "Microsoft Base Cryptographic Provider v1.0"},
    {PROV_RSA_FULL, "Microsoft Enhanced Cryptographic Provider v1.0"},
    {PROV_RSA_SCHANNEL, "Microsoft RSA SChannel Cryptographic Provider"},
    {PROV_DH_SCHANNEL, "Microsoft DH SChannel Cryptographic Provider"},
    {PROV_RSA_AES, "Microsoft Enhanced RSA and AES Cryptographic Provider"},
};

bool known_provider(DWORD type, const char* name)
{
    for (const ProviderRow& row : provider_table)
        if (row.type == type && (!name || std::string(name) == row.name)) return true;
    return false;
}

}  // namespace

void remember(const void* object)
{
    std::lock_guard<std::mutex> hold(lock());
    handles().insert(object);
}

void forget(const void* object)
{
    std::lock_guard<std::mutex> hold(lock());
    handles().erase(object);
}

bool known(const void* object)
{
    std::lock_guard<std::mutex> hold(lock());
    return object && handles().count(object) != 0;
}

Provider* provider_of(HCRYPTPROV handle)
{
    auto* p = reinterpret_cast<Provider*>(handle);
    return known(p) ? p : nullptr;
}

Key* key_of(HCRYPTKEY handle)
{
    auto* k = reinterpret_cast<Key*>(handle);
    return known(k) ? k : nullptr;
}

Hash* hash_of(HCRYPTHASH handle)
{
    auto* h = reinterpret_cast<Hash*>(handle);
    return known(h) ? h : nullptr;
}

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool offers(const Provider* provider, ALG_ID algorithm)
{
    switch (algorithm) {
    case CALG_MD5:
    case CALG_SHA1:
    case CALG_DES:
    case CALG_RSA_KEYX: return true;
    case CALG_AES_128: return provider->type == PROV_RSA_AES;
    default: return false;
    }
}

// Zero stands for algorithms without a block size here, such as RSA and the hashes.
std::size_t block_size(ALG_ID algorithm) { return algorithm == CALG_AES_128 ? 16 : algorithm == CALG_DES ? 8 : 0; }

std::size_t key_size(ALG_ID algorithm) { return algorithm == CALG_AES_128 ? 16 : algorithm == CALG_DES ? 8 : 0; }

// The exchange key of the provider's container (for CryptGenKey / CryptGetUserKey).
EVP_PKEY*& container_key(const Provider* provider)
{
    // The returned reference outlives the lock, which works because a std::map does not move its
    // elements when others are added. A container that is not in the map yet is added with a null
    // key.
    std::lock_guard<std::mutex> hold(lock());
    return containers()[std::to_string(provider->type) + "|" + provider->container].exchange_key;
}

}  // namespace wincrypt

using namespace wincrypt;

extern "C" BOOL CryptAcquireContextA(HCRYPTPROV* handle, const char* container, const char* provider_name, DWORD type,
                                     DWORD flags)
{
    if (!handle) return fail(ERROR_INVALID_PARAMETER);
    *handle = 0;
    // The error tells the two cases apart: a given name that does not belong to the type, or a
    // type that has no row at all.
    if (!known_provider(type, provider_name)) return fail(provider_name ? NTE_KEYSET_NOT_DEF : NTE_PROV_TYPE_NOT_DEF);
    if (flags & ~(CRYPT_NEWKEYSET | CRYPT_VERIFYCONTEXT)) return fail(NTE_BAD_FLAGS);
    // Type 1 with "pmc-test" gives "1|pmc-test", and a null container gives "1|". The type keeps
    // equal names under different types apart; container_key must build the same text to find the
    // entry.
    const std::string key = std::to_string(type) + "|" + (container ? container : "");
    if (!(flags & CRYPT_VERIFYCONTEXT)) {
        std::lock_guard<std::mutex> hold(lock());
        const bool exists = containers().count(key) != 0;
        if ((flags & CRYPT_NEWKEYSET) && exists) return fail(NTE_EXISTS);
        if (!(flags & CRYPT_NEWKEYSET) && !exists) return fail(NTE_BAD_KEYSET);
        // Indexing builds the container in place, with no exchange key until one is generated.
        if (!exists) containers()[key];
    }
    Provider* provider = new (std::nothrow) Provider{type, provider_name ? provider_name : "", container ? container : ""};
    if (!provider) return fail(ERROR_NOT_ENOUGH_MEMORY);
    remember(provider);
    *handle = reinterpret_cast<HCRYPTPROV>(provider);
    return TRUE;
}

extern "C" BOOL CryptReleaseContext(HCRYPTPROV handle, DWORD flags)
{
    Provider* provider = provider_of(handle);
    if (!provider) return fail(NTE_BAD_UID);
    if (flags) return fail(NTE_BAD_FLAGS);
    // The address leaves the set before the memory is freed. In the other order a new object could
    // get the same address, register it and then lose its entry here.
    forget(provider);
    delete provider;
    return TRUE;
}

extern "C" BOOL CryptGenRandom(HCRYPTPROV handle, DWORD length, BYTE* buffer)
{
    if (!provider_of(handle)) return fail(NTE_BAD_UID);
    if (!buffer && length) return fail(ERROR_INVALID_PARAMETER);
    // A zero length succeeds without asking the generator, even with a null buffer.
    if (length && RAND_bytes(buffer, static_cast<int>(length)) != 1) return fail(NTE_FAIL);
    return TRUE;
}
