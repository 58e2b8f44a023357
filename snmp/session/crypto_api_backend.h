// The SNMP library's security functions on CryptoAPI: the bound advapi32 crypto table and the
// backend (random, hashes, HMAC, pass-phrase hash, DES-CBC, AES-128-CFB).
#pragma once

#include <cstddef>
#include <mutex>

#include "platform/crypto/wincrypt.h"

// The crypto functions of "advapi32.dll", bound by name; all of them are optional.
struct NPmcAdvapi32API {
    BOOL (*CryptAcquireContextA)(HCRYPTPROV*, const char*, const char*, DWORD, DWORD);
    BOOL (*CryptCreateHash)(HCRYPTPROV, ALG_ID, HCRYPTKEY, DWORD, HCRYPTHASH*);
    BOOL (*CryptHashData)(HCRYPTHASH, const BYTE*, DWORD, DWORD);
    BOOL (*CryptGetHashParam)(HCRYPTHASH, DWORD, BYTE*, DWORD*, DWORD);
    BOOL (*CryptDeriveKey)(HCRYPTPROV, ALG_ID, HCRYPTHASH, DWORD, HCRYPTKEY*);
    BOOL (*CryptGetUserKey)(HCRYPTPROV, DWORD, HCRYPTKEY*);
    BOOL (*CryptGenKey)(HCRYPTPROV, ALG_ID, DWORD, HCRYPTKEY*);
    BOOL (*CryptEncrypt)(HCRYPTKEY, HCRYPTHASH, BOOL, DWORD, BYTE*, DWORD*, DWORD);
    BOOL (*CryptImportKey)(HCRYPTPROV, const BYTE*, DWORD, HCRYPTKEY, DWORD, HCRYPTKEY*);
    BOOL (*CryptSetKeyParam)(HCRYPTKEY, DWORD, const BYTE*, DWORD);
    BOOL (*CryptDecrypt)(HCRYPTKEY, HCRYPTHASH, BOOL, DWORD, BYTE*, DWORD*);
    BOOL (*CryptGenRandom)(HCRYPTPROV, DWORD, BYTE*);
    BOOL (*CryptDestroyKey)(HCRYPTKEY);
    BOOL (*CryptDestroyHash)(HCRYPTHASH);
    BOOL (*CryptReleaseContext)(HCRYPTPROV, DWORD);
    bool crypto_available;

    // Fills the table from a module: false only for a failure other than a missing function;
    // a missing function clears crypto_available.
    static bool bind(NPmcAdvapi32API* table, const NetModule* module);
    // The process's table, bound from "advapi32.dll" on first use (null when it cannot be).
    static const NPmcAdvapi32API* get();
    bool is_crypto_available() const { return crypto_available; }
};

// The code every backend operation gives without the crypto functions (the v3 glue turns it into -10).
constexpr int PMS_CRYPTO_NOT_AVAILABLE = -66;

class CPmsCryptoApiBackend {
public:
    explicit CPmsCryptoApiBackend(const NPmcAdvapi32API* api) : api_(api) {}
    ~CPmsCryptoApiBackend();
    CPmsCryptoApiBackend(const CPmsCryptoApiBackend&) = delete;
    CPmsCryptoApiBackend& operator=(const CPmsCryptoApiBackend&) = delete;

    // Each: 0, -1 on a CryptoAPI failure, or PMS_CRYPTO_NOT_AVAILABLE.
    int random(unsigned char* buffer, std::size_t length);
    int pass_phrase_hash(bool md5, std::size_t expanded_length, const unsigned char* phrase, std::size_t phrase_length,
                         unsigned char* digest, std::size_t* digest_length);
    int hash(bool md5, const unsigned char* data, std::size_t length, unsigned char* digest, std::size_t* digest_length);
    int keyed_hash(bool md5, const unsigned char* key, std::size_t key_length, const unsigned char* data,
                   std::size_t length, unsigned char* digest, std::size_t* digest_length);
    // Each: bytes written, or -1 with *error set (-1 or PMS_CRYPTO_NOT_AVAILABLE).
    int des_cbc_encrypt(const unsigned char* in, unsigned char* out, std::size_t length, const unsigned char* key,
                        const unsigned char* iv, int* error);
    int des_cbc_decrypt(const unsigned char* in, unsigned char* out, std::size_t length, const unsigned char* key,
                        const unsigned char* iv, int* error);
    int aes_cfb_encrypt(const unsigned char* in, unsigned char* out, std::size_t length, const unsigned char* key,
                        const unsigned char* iv, int* error);
    int aes_cfb_decrypt(const unsigned char* in, unsigned char* out, std::size_t length, const unsigned char* key,
                        const unsigned char* iv, int* error);

private:
    struct Cipher {
        HCRYPTPROV provider = 0;
        bool acquired = false;
        HCRYPTKEY exchange_key = 0;
        HCRYPTKEY session_key = 0;
        std::size_t next_row = 0;  // the provider table row to try
    };

    bool hash_context();
    bool acquire(Cipher& cipher, ALG_ID algorithm);
    bool import(Cipher& cipher, ALG_ID algorithm, const unsigned char* key, std::size_t key_length);
    void drop(Cipher& cipher);
    int digest(ALG_ID algorithm, const unsigned char* const* parts, const std::size_t* lengths, int count,
               unsigned char* out, std::size_t* out_length);
    int des_run(bool encrypt, const unsigned char* in, unsigned char* out, std::size_t length, const unsigned char* key,
                const unsigned char* iv, int* error);
    int aes_run(bool encrypt, const unsigned char* in, unsigned char* out, std::size_t length, const unsigned char* key,
                const unsigned char* iv, int* error);

    const NPmcAdvapi32API* api_;
    std::mutex lock_;
    HCRYPTPROV hash_provider_ = 0;
    bool hash_acquired_ = false;
    Cipher des_;
    Cipher aes_;
};
