// Keys: the container's RSA exchange key, session keys (DES, AES-128) imported from key blobs,
// and block encryption in CBC or ECB mode.
#include "platform/crypto/crypt_objects.h"

#include "platform/win32/last_error.h"

#include <openssl/rsa.h>

// Single DES lives only in the low-level interface of OpenSSL 3's default provider.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace wincrypt;

namespace {

// Creates, imports and derives keys, and encrypts or decrypts caller buffers in place. An RSA key
// lives in the provider's container slot and serves to wrap short data or unwrap a session key;
// session keys hold their secret bytes, a mode, a starting vector and a running chain. Message
// data goes through run_blocks, which chains over the single-block cipher_block. The chain lasts
// across calls until one marked final, so the pieces of a message must come in order on one key.
constexpr int exchange_key_bits = 1024;

// The handle is the key object's own address; once it is registered here, CryptDestroyKey is what
// unregisters and deletes it.
HCRYPTKEY new_key(Key* key, HCRYPTKEY* out)
{
    remember(key);
    *out = reinterpret_cast<HCRYPTKEY>(key);
    return *out;
}

// One block of a session key's cipher, without chaining.
bool cipher_block(const Key& key, const BYTE* in, BYTE* out, bool encrypt)
{
    if (key.algorithm == CALG_DES) {
        DES_cblock raw;
        std::memcpy(raw, key.secret.data(), 8);
        DES_key_schedule schedule;
        // The unchecked variant takes any eight bytes as a key, without looking at their parity
        // bits.
        DES_set_key_unchecked(&raw, &schedule);
        DES_cblock input, output;
        std::memcpy(input, in, 8);
        DES_ecb_encrypt(&input, &output, &schedule, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(out, output, 8);
        OPENSSL_cleanse(&schedule, sizeof schedule);
        return true;
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    // Chaining is left to run_blocks, hence ECB here. Padding must be off: with it on, a
    // decrypting update would hold back the block and written would be 0 instead of 16.
    const bool ok = context && EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key.secret.data(), nullptr, encrypt) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context, 0) == 1 && EVP_CipherUpdate(context, out, &written, in, 16) == 1 &&
                    written == 16;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

// Encrypts or decrypts whole blocks in place, in the key's mode, carrying the CBC vector.
bool run_blocks(Key& key, BYTE* data, std::size_t length, bool encrypt)
{
    const std::size_t n = block_size(key.algorithm);
    // An empty chain means a new message: it starts from the key's vector, or from zeros when none
    // of the right size was set. A chain left by an earlier piece is kept, which lets a message
    // span several calls.
    if (key.chain.size() != n) key.chain = key.iv.size() == n ? key.iv : std::vector<BYTE>(n, 0);
    std::vector<BYTE> block(n), next(n);
    // Callers must pass a whole number of blocks, since each round reads and writes n bytes.
    for (std::size_t at = 0; at < length; at += n) {
        BYTE* p = data + at;
        if (encrypt) {
            std::memcpy(block.data(), p, n);
            if (key.mode == CRYPT_MODE_CBC)
                for (std::size_t k = 0; k < n; ++k) block[k] ^= key.chain[k];
            if (!cipher_block(key, block.data(), p, true)) return false;
            // The ciphertext just written is what the next block is mixed with, in this call or
            // the following one.
            if (key.mode == CRYPT_MODE_CBC) std::memcpy(key.chain.data(), p, n);
        } else {
            // Decryption overwrites p, yet its ciphertext is needed afterwards as the next chain
            // value, so it is saved first.
            std::memcpy(next.data(), p, n);
            if (!cipher_block(key, next.data(), p, false)) return false;
            if (key.mode == CRYPT_MODE_CBC) {
                for (std::size_t k = 0; k < n; ++k) p[k] ^= key.chain[k];
                key.chain = next;
            }
        }
    }
    return true;
}

// A finished message starts the next one from the key's own vector again.
void restart(Key& key) { key.chain.clear(); }

}  // namespace

extern "C" BOOL CryptGenKey(HCRYPTPROV handle, ALG_ID algorithm, DWORD flags, HCRYPTKEY* out)
{
    Provider* provider = provider_of(handle);
    if (!out) return fail(ERROR_INVALID_PARAMETER);
    *out = 0;
    if (!provider) return fail(NTE_BAD_UID);
    if (algorithm != AT_KEYEXCHANGE && algorithm != CALG_RSA_KEYX) return fail(NTE_BAD_ALGID);
    EVP_PKEY* rsa = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(exchange_key_bits));
    if (!rsa) return fail(NTE_FAIL);
    // The slot is a reference into the provider, so assigning it replaces the container's key.
    // Freeing a null slot does nothing, which covers the first key generated.
    EVP_PKEY*& slot = container_key(provider);
    EVP_PKEY_free(slot);
    slot = rsa;
    Key* key = new (std::nothrow) Key(provider, CALG_RSA_KEYX, rsa);
    if (!key) return fail(ERROR_NOT_ENOUGH_MEMORY);
    new_key(key, out);
    return TRUE;
}

extern "C" BOOL CryptGetUserKey(HCRYPTPROV handle, DWORD key_spec, HCRYPTKEY* out)
{
    Provider* provider = provider_of(handle);
    if (!out) return fail(ERROR_INVALID_PARAMETER);
    *out = 0;
    if (!provider) return fail(NTE_BAD_UID);
    if (key_spec != AT_KEYEXCHANGE) return fail(NTE_BAD_KEY);
    EVP_PKEY* rsa = container_key(provider);
    // Nothing is generated on demand: the container must already hold a key.
    if (!rsa) return fail(NTE_NO_KEY);
    Key* key = new (std::nothrow) Key(provider, CALG_RSA_KEYX, rsa);
    if (!key) return fail(ERROR_NOT_ENOUGH_MEMORY);
    new_key(key, out);
    return TRUE;
}

extern "C" BOOL CryptEncrypt(HCRYPTKEY handle, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length,
                             DWORD buffer_length)
{
    Key* key = key_of(handle);
    if (!key) return fail(NTE_BAD_KEY);
    if (!length || hash || flags) return fail(ERROR_INVALID_PARAMETER);
    if (key->algorithm == CALG_RSA_KEYX) {
        // PKCS #1 v1.5, written least significant byte first as CryptoAPI does.
        const DWORD size = static_cast<DWORD>(EVP_PKEY_get_size(key->rsa));
        // With no data only the room needed is reported: the modulus size, 128 bytes for a
        // 1024-bit key.
        if (!data) {
            *length = size;
            return TRUE;
        }
        if (buffer_length < size) {
            *length = size;
            return fail(ERROR_MORE_DATA);
        }
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key->rsa, nullptr);
        std::vector<BYTE> out(size);
        size_t written = size;
        const bool ok = context && EVP_PKEY_encrypt_init(context) == 1 &&
                        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
                        EVP_PKEY_encrypt(context, out.data(), &written, data, *length) == 1;
        EVP_PKEY_CTX_free(context);
        // PKCS #1 v1.5 padding takes at least 11 bytes, so a 1024-bit key accepts up to 117 bytes
        // of input; longer input ends here.
        if (!ok) return fail(NTE_BAD_LEN);
        std::reverse(out.begin(), out.begin() + static_cast<long>(written));
        std::memcpy(data, out.data(), written);
        *length = static_cast<DWORD>(written);
        return TRUE;
    }
    const std::size_t n = block_size(key->algorithm);
    // A final piece always gains padding, even when it already fills its blocks. With n = 8, 13
    // bytes become 16 with three bytes of 3, and 16 become 24 with eight bytes of 8.
    const std::size_t padded = final ? (*length / n + 1) * n : *length;
    if (!final && *length % n) return fail(NTE_BAD_DATA);
    if (!data) {
        *length = static_cast<DWORD>(padded);
        return TRUE;
    }
    // The buffer must hold the padded size, because the padding and the ciphertext are written
    // over the input. Nothing has been changed yet, so the caller can retry with more room.
    if (buffer_length < padded) {
        *length = static_cast<DWORD>(padded);
        return fail(ERROR_MORE_DATA);
    }
    // For a piece that is not final, padded equals the input length and this loop does nothing.
    for (std::size_t k = *length; k < padded; ++k) data[k] = static_cast<BYTE>(padded - *length);
    const bool ok = run_blocks(*key, data, padded, true);
    // The chain is reset before the result is checked, so a failed final call does not leak its
    // state into the next message.
    if (final) restart(*key);
    if (!ok) return fail(NTE_FAIL);
    *length = static_cast<DWORD>(padded);
    return TRUE;
}

extern "C" BOOL CryptDecrypt(HCRYPTKEY handle, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length)
{
    Key* key = key_of(handle);
    if (!key) return fail(NTE_BAD_KEY);
    if (!length || !data || hash || flags) return fail(ERROR_INVALID_PARAMETER);
    if (key->algorithm == CALG_RSA_KEYX) return fail(NTE_BAD_KEY);
    const std::size_t n = block_size(key->algorithm);
    // Ciphertext comes in whole blocks, whether or not the piece is final.
    if (*length % n) return fail(NTE_BAD_DATA);
    const bool ok = run_blocks(*key, data, *length, false);
    if (final) restart(*key);
    if (!ok) return fail(NTE_FAIL);
    // Only the final piece carries padding. An empty final call succeeds and just restarts the
    // chain.
    if (final && *length) {
        const BYTE pad = data[*length - 1];
        // The last byte gives the padding length: 16 bytes ending in 3, 3, 3 leave 13. Zero or
        // more than a block is refused, and the loop below wants every padding byte to match. On
        // refusal the buffer is already decrypted but the length is unchanged.
        if (pad == 0 || pad > n || pad > *length) return fail(NTE_BAD_DATA);
        for (DWORD k = *length - pad; k < *length; ++k)
            if (data[k] != pad) return fail(NTE_BAD_DATA);
        *length -= pad;
    }
    return TRUE;
}

extern "C" BOOL CryptImportKey(HCRYPTPROV handle, const BYTE* blob, DWORD blob_length, HCRYPTKEY exchange, DWORD flags,
                               HCRYPTKEY* out)
{
    Provider* provider = provider_of(handle);
    if (!out) return fail(ERROR_INVALID_PARAMETER);
    *out = 0;
    if (!provider) return fail(NTE_BAD_UID);
    if (!blob || blob_length < sizeof(BLOBHEADER)) return fail(NTE_BAD_DATA);
    BLOBHEADER header;
    std::memcpy(&header, blob, sizeof header);
    if (header.bVersion != CUR_BLOB_VERSION) return fail(NTE_BAD_DATA);
    // A size of zero stands for an algorithm that cannot be imported as a session key.
    const std::size_t size = key_size(header.aiKeyAlg);
    if (!size) return fail(NTE_BAD_ALGID);
    if (!offers(provider, header.aiKeyAlg)) return fail(NTE_BAD_ALGID);
    std::vector<BYTE> secret;
    if (header.bType == PLAINTEXTKEYBLOB) {
        DWORD length = 0;
        if (blob_length < sizeof header + 4) return fail(NTE_BAD_DATA);
        std::memcpy(&length, blob + sizeof header, 4);
        // The length is compared with the expected size first, which keeps the sum after it small.
        // An AES-128 blob needs 8 header bytes, 4 of length and 16 of key, 28 in all.
        if (length != size || blob_length < sizeof header + 4 + length) return fail(NTE_BAD_DATA);
        secret.assign(blob + sizeof header + 4, blob + sizeof header + 4 + length);
    } else if (header.bType == SIMPLEBLOB) {
        Key* wrap = key_of(exchange);
        ALG_ID wrap_algorithm = 0;
        if (blob_length < sizeof header + 4) return fail(NTE_BAD_DATA);
        std::memcpy(&wrap_algorithm, blob + sizeof header, 4);
        if (!wrap || wrap->algorithm != CALG_RSA_KEYX || wrap_algorithm != CALG_RSA_KEYX) return fail(NTE_BAD_KEY);
        // After the header and the wrapping algorithm's id, the rest of the blob is taken as the
        // RSA block.
        std::vector<BYTE> encrypted(blob + sizeof header + 4, blob + blob_length);
        // The blob stores the RSA number least significant byte first, while OpenSSL expects the
        // most significant first.
        std::reverse(encrypted.begin(), encrypted.end());
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(wrap->rsa, nullptr);
        std::vector<BYTE> plain(encrypted.size());
        size_t written = plain.size();
        const bool ok = context && EVP_PKEY_decrypt_init(context) == 1 &&
                        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
                        EVP_PKEY_decrypt(context, plain.data(), &written, encrypted.data(), encrypted.size()) == 1;
        EVP_PKEY_CTX_free(context);
        // The unwrapped secret must be exactly as long as the algorithm named in the header
        // requires.
        if (!ok || written != size) return fail(NTE_BAD_DATA);
        secret.assign(plain.begin(), plain.begin() + static_cast<long>(written));
        OPENSSL_cleanse(plain.data(), plain.size());
    } else {
        return fail(NTE_BAD_TYPE);
    }
    Key* key = new (std::nothrow) Key(provider, header.aiKeyAlg);
    if (!key) return fail(ERROR_NOT_ENOUGH_MEMORY);
    key->secret = std::move(secret);
    new_key(key, out);
    return TRUE;
}

extern "C" BOOL CryptSetKeyParam(HCRYPTKEY handle, DWORD parameter, const BYTE* data, DWORD flags)
{
    Key* key = key_of(handle);
    if (!key) return fail(NTE_BAD_KEY);
    if (!data || flags) return fail(ERROR_INVALID_PARAMETER);
    if (key->algorithm == CALG_RSA_KEYX) return fail(NTE_BAD_TYPE);
    if (parameter == KP_MODE) {
        DWORD mode = 0;
        std::memcpy(&mode, data, sizeof mode);
        if (mode != CRYPT_MODE_CBC && mode != CRYPT_MODE_ECB) return fail(NTE_BAD_DATA);
        key->mode = mode;
        return TRUE;
    }
    if (parameter == KP_IV) {
        // No length is passed in, so the caller must supply a full block of bytes. Clearing the
        // chain makes the new vector take effect from the next block, even in the middle of a
        // message.
        key->iv.assign(data, data + block_size(key->algorithm));
        restart(*key);
        return TRUE;
    }
    return fail(NTE_BAD_TYPE);
}

extern "C" BOOL CryptDeriveKey(HCRYPTPROV handle, ALG_ID algorithm, HCRYPTHASH base, DWORD flags, HCRYPTKEY* out)
{
    Provider* provider = provider_of(handle);
    Hash* hash = hash_of(base);
    if (!out) return fail(ERROR_INVALID_PARAMETER);
    *out = 0;
    if (!provider || !hash) return fail(NTE_BAD_UID);
    const std::size_t size = key_size(algorithm);
    if (!size || !offers(provider, algorithm)) return fail(NTE_BAD_ALGID);
    BYTE digest[EVP_MAX_MD_SIZE];
    DWORD length = sizeof digest;
    // Reading the value finishes the base hash, so no more data can be added to it after a key is
    // derived.
    if (!CryptGetHashParam(base, HP_HASHVAL, digest, &length, 0) || length < size) return fail(NTE_BAD_HASH);
    Key* key = new (std::nothrow) Key(provider, algorithm);
    if (!key) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // The key is the front of the digest: AES-128 takes 16 of SHA-1's 20 bytes, or all 16 of
    // MD5's.
    key->secret.assign(digest, digest + size);
    new_key(key, out);
    return TRUE;
}

extern "C" BOOL CryptDestroyKey(HCRYPTKEY handle)
{
    Key* key = key_of(handle);
    if (!key) return fail(NTE_BAD_KEY);
    forget(key);
    // The secret is wiped while the vector still owns its memory, since deleting the key would
    // free the bytes without clearing them. RSA keys leave the secret empty.
    if (!key->secret.empty()) OPENSSL_cleanse(key->secret.data(), key->secret.size());
    delete key;
    return TRUE;
}

#pragma GCC diagnostic pop
