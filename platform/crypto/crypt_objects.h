// The objects behind the CryptoAPI handles, and the checks that a handle is one of ours.
#pragma once

#include "platform/crypto/wincrypt.h"

#include <openssl/evp.h>

#include <string>
#include <vector>

namespace wincrypt {

struct Provider {
    DWORD type;
    std::string name;
    std::string container;
    EVP_PKEY* exchange_key = nullptr;  // owned by the in-memory container, see containers()
};

struct Key {
    Key(Provider* owner, ALG_ID id, EVP_PKEY* exchange = nullptr) : provider(owner), algorithm(id), rsa(exchange) {}
    Provider* provider;
    ALG_ID algorithm;
    EVP_PKEY* rsa = nullptr;            // the exchange key (not owned)
    std::vector<BYTE> secret;           // a session key's bytes
    DWORD mode = CRYPT_MODE_CBC;
    std::vector<BYTE> iv;               // as set
    std::vector<BYTE> chain;            // the running CBC vector
};

struct Hash {
    explicit Hash(ALG_ID id) : algorithm(id) {}
    ALG_ID algorithm;
    EVP_MD_CTX* context = nullptr;
    std::vector<BYTE> value;  // set once finished
};

// Handle bookkeeping: an unknown handle fails with ERROR_INVALID_HANDLE / NTE_BAD_UID.
void remember(const void* object);
void forget(const void* object);
bool known(const void* object);

Provider* provider_of(HCRYPTPROV handle);
Key* key_of(HCRYPTKEY handle);
Hash* hash_of(HCRYPTHASH handle);

BOOL fail(DWORD error);
// Whether the provider type offers the algorithm (the base RSA providers have no AES).
bool offers(const Provider* provider, ALG_ID algorithm);
std::size_t block_size(ALG_ID algorithm);
std::size_t key_size(ALG_ID algorithm);
// The exchange key slot of the provider's container (null when it has none yet).
EVP_PKEY*& container_key(const Provider* provider);

}  // namespace wincrypt
