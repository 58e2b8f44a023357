// The security functions on CryptoAPI: cached provider contexts, session keys imported as
// simple key blobs under the provider's exchange key, and the provider fall-back table.
#include "snmp/session/crypto_api_backend.h"

#include "platform/win32/last_error.h"
#include "snmp/core/pmc_result.h"
#include "snmp/transport/pmc_socket_api.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Names in the order of the table's fields.
const char* const crypto_names[] = {
    "CryptAcquireContextA", "CryptCreateHash", "CryptHashData",  "CryptGetHashParam", "CryptDeriveKey",
    "CryptGetUserKey",      "CryptGenKey",     "CryptEncrypt",   "CryptImportKey",    "CryptSetKeyParam",
    "CryptDecrypt",         "CryptGenRandom",  "CryptDestroyKey", "CryptDestroyHash", "CryptReleaseContext",
};
constexpr std::size_t crypto_name_count = sizeof crypto_names / sizeof crypto_names[0];
// A name added without its field, or a field without its name, stops the build: 15 names need 15
// pointers ahead of crypto_available, 120 bytes with 8-byte pointers. The order isn't checked
// here, so both lists must be changed in step.
static_assert(offsetof(NPmcAdvapi32API, crypto_available) == crypto_name_count * sizeof(void*));

// The providers tried for the ciphers, in this order.
struct ProviderRow {
    DWORD type;
    const char* name;  // null: the type's default provider
    ALG_ID algorithm;
};

// A Cipher's next_row indexes this table, and rows of the other algorithm are passed over. DES can
// use the first six rows and AES the last two, so a new row's place decides when it is tried.
const ProviderRow cipher_providers[] = {
    {PROV_RSA_FULL, "Microsoft Enhanced Cryptographic Provider v1.0", CALG_DES},
    {PROV_RSA_FULL, "Microsoft Base Cryptographic Provider v1.0", CALG_DES},
    {PROV_RSA_FULL, nullptr, CALG_DES},
    {PROV_RSA_SCHANNEL, "Microsoft RSA SChannel Cryptographic Provider", CALG_DES},
    {PROV_RSA_SCHANNEL, nullptr, CALG_DES},
    {PROV_DH_SCHANNEL, nullptr, CALG_DES},
    {PROV_RSA_AES, nullptr, CALG_AES_128},
    {PROV_RSA_AES, "Microsoft Enhanced RSA and AES Cryptographic Provider", CALG_AES_128},
};
constexpr std::size_t cipher_provider_count = sizeof cipher_providers / sizeof cipher_providers[0];

// MD5 and SHA-1 both work on 64-byte blocks, so keyed_hash needs only this one size.
constexpr std::size_t hmac_block = 64;
constexpr std::size_t des_block = 8;
constexpr std::size_t aes_block = 16;

}  // namespace

// The table is built in a local copy and assigned at the end, so a false result leaves *table as
// it was. A missing function leaves its slot null and the loop goes on with the other names.
bool NPmcAdvapi32API::bind(NPmcAdvapi32API* table, const NetModule* module)
{
    NPmcAdvapi32API filled{};
    filled.crypto_available = true;
    // The struct is filled as an array of pointers, which works because the function pointers come
    // first and without gaps.
    void** slots = reinterpret_cast<void**>(&filled);
    for (std::size_t k = 0; k < crypto_name_count; ++k) {
        slots[k] = net_find_export(module, crypto_names[k]);
        if (slots[k]) continue;
        // The error code must be read straight after the failed lookup, before another call can
        // replace it.
        const DWORD error = GetLastError();
        if (error != ERROR_MOD_NOT_FOUND && error != ERROR_PROC_NOT_FOUND) return false;
        filled.crypto_available = false;
    }
    *table = filled;
    return true;
}

// The lock lets one thread bind while others wait. A failed bind isn't remembered: bound stays
// false, this call gives null and the next one tries again.
const NPmcAdvapi32API* NPmcAdvapi32API::get()
{
    static std::mutex lock;
    static NPmcAdvapi32API table{};
    static bool bound = false;
    std::lock_guard<std::mutex> hold(lock);
    if (!bound) {
        PmcModule module = pmc_load_library("advapi32.dll", 0);
        bound = module && bind(&table, module);
    }
    return bound ? &table : nullptr;
}

CPmsCryptoApiBackend::~CPmsCryptoApiBackend()
{
    // Both ciphers go through drop, which also copes with one that never acquired a provider.
    drop(des_);
    drop(aes_);
    if (hash_acquired_ && api_) api_->CryptReleaseContext(hash_provider_, 0);
}

// One context serves the hashes and the random numbers and is kept until the destructor. The
// second call creates the key container when the first finds none to open. Callers hold lock_.
bool CPmsCryptoApiBackend::hash_context()
{
    if (hash_acquired_) return true;
    hash_acquired_ = api_->CryptAcquireContextA(&hash_provider_, nullptr, nullptr, PROV_RSA_FULL, 0) ||
                     api_->CryptAcquireContextA(&hash_provider_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET);
    return hash_acquired_;
}

void CPmsCryptoApiBackend::drop(Cipher& cipher)
{
    if (!api_) return;
    // Keys belong to their provider context, so they are destroyed before it is released. Clearing
    // the handles makes a second drop do nothing. next_row is left alone: the run methods move it
    // on themselves.
    if (cipher.session_key) api_->CryptDestroyKey(cipher.session_key);
    if (cipher.exchange_key) api_->CryptDestroyKey(cipher.exchange_key);
    if (cipher.acquired) api_->CryptReleaseContext(cipher.provider, 0);
    cipher.session_key = cipher.exchange_key = 0;
    cipher.acquired = false;
}

// Finds the next usable provider from next_row on and leaves next_row at the row that worked, so
// later calls return at once. For AES the first call steps over the six DES rows. Rows already
// passed aren't tried again by this object, and false means that the table is used up.
bool CPmsCryptoApiBackend::acquire(Cipher& cipher, ALG_ID algorithm)
{
    while (!cipher.acquired && cipher.next_row < cipher_provider_count) {
        const ProviderRow& row = cipher_providers[cipher.next_row];
        if (row.algorithm == algorithm &&
            (api_->CryptAcquireContextA(&cipher.provider, nullptr, row.name, row.type, 0) ||
             api_->CryptAcquireContextA(&cipher.provider, nullptr, row.name, row.type, CRYPT_NEWKEYSET))) {
            cipher.acquired = true;
            break;
        }
        ++cipher.next_row;
    }
    return cipher.acquired;
}

// Turns raw key bytes into a session key handle: the bytes are encrypted with the provider's own
// exchange key, laid out as a simple blob and imported under that same exchange key. The cipher
// must be acquired. On false the handles stay in the cipher for drop to clean up.
bool CPmsCryptoApiBackend::import(Cipher& cipher, ALG_ID algorithm, const unsigned char* key, std::size_t key_length)
{
    if (cipher.exchange_key) api_->CryptDestroyKey(cipher.exchange_key);
    cipher.exchange_key = 0;
    // A container that was just created has no exchange key pair yet, so one is generated when the
    // lookup fails.
    if (!api_->CryptGetUserKey(cipher.provider, AT_KEYEXCHANGE, &cipher.exchange_key) &&
        !api_->CryptGenKey(cipher.provider, AT_KEYEXCHANGE, CRYPT_EXPORTABLE, &cipher.exchange_key))
        return false;
    DWORD size = static_cast<DWORD>(key_length);
    // With null data this encrypts nothing and only asks how large the buffer must be for
    // key_length bytes of input.
    if (!api_->CryptEncrypt(cipher.exchange_key, 0, TRUE, 0, nullptr, &size, 0)) return false;
    // The blob is a header, the id of the wrapping algorithm and the wrapped key. With a 1024-bit
    // exchange key that is 8 + 4 + 128 = 140 bytes, even for an 8-byte DES key.
    std::vector<BYTE> blob(sizeof(BLOBHEADER) + sizeof(ALG_ID) + std::max<std::size_t>(size, key_length));
    BYTE* wrapped = blob.data() + sizeof(BLOBHEADER) + sizeof(ALG_ID);
    std::memcpy(wrapped, key, key_length);
    // Goes in as the length of the raw key and comes back as the length of the wrapped one, which
    // the import needs.
    DWORD length = static_cast<DWORD>(key_length);
    const bool encrypted = api_->CryptEncrypt(cipher.exchange_key, 0, TRUE, 0, wrapped, &length, size);
    // The header names the algorithm of the key inside, while the id that follows it names the
    // algorithm that wrapped it.
    const BLOBHEADER header{SIMPLEBLOB, CUR_BLOB_VERSION, 0, algorithm};
    const ALG_ID exchange_algorithm = CALG_RSA_KEYX;
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, &exchange_algorithm, sizeof exchange_algorithm);
    // The old session key goes even when the encryption failed, so that no key of an earlier call
    // can be used by mistake.
    if (cipher.session_key) api_->CryptDestroyKey(cipher.session_key);
    cipher.session_key = 0;
    const bool ok = encrypted && api_->CryptImportKey(cipher.provider, blob.data(),
                                                      static_cast<DWORD>(sizeof header + sizeof exchange_algorithm + length),
                                                      cipher.exchange_key, 0, &cipher.session_key);
    // If CryptEncrypt failed, the buffer may still hold the raw key, so it is wiped on both
    // outcomes.
    std::fill(blob.begin(), blob.end(), 0);
    return ok;
}

int CPmsCryptoApiBackend::random(unsigned char* buffer, std::size_t length)
{
    if (!api_ || !api_->crypto_available) return PMS_CRYPTO_NOT_AVAILABLE;
    std::lock_guard<std::mutex> hold(lock_);
    if (!hash_context() || !api_->CryptGenRandom(hash_provider_, static_cast<DWORD>(length), buffer)) return PMC_E_FAILED;
    return PMC_OK;
}

// Hashes the parts one after another as if they were joined, which spares keyed_hash a copy of pad
// and message. *out_length goes in as the room in out and comes back as the digest's length; on
// failure it is unchanged. Callers hold lock_.
int CPmsCryptoApiBackend::digest(ALG_ID algorithm, const unsigned char* const* parts, const std::size_t* lengths,
                                 int count, unsigned char* out, std::size_t* out_length)
{
    if (!hash_context()) return PMC_E_FAILED;
    HCRYPTHASH hash = 0;
    if (!api_->CryptCreateHash(hash_provider_, algorithm, 0, 0, &hash)) return PMC_E_FAILED;
    bool ok = true;
    for (int k = 0; k < count && ok; ++k)
        ok = api_->CryptHashData(hash, parts[k], static_cast<DWORD>(lengths[k]), 0);
    // MD5 needs 16 bytes of room and SHA-1 needs 20; with less, CryptGetHashParam fails and so
    // does the call.
    DWORD length = static_cast<DWORD>(*out_length);
    ok = ok && api_->CryptGetHashParam(hash, HP_HASHVAL, out, &length, 0);
    // Destroyed before ok is looked at, so a failed step doesn't leak the hash object.
    api_->CryptDestroyHash(hash);
    if (!ok) return PMC_E_FAILED;
    *out_length = length;
    return PMC_OK;
}

int CPmsCryptoApiBackend::hash(bool md5, const unsigned char* data, std::size_t length, unsigned char* out,
                               std::size_t* out_length)
{
    if (!api_ || !api_->crypto_available) return PMS_CRYPTO_NOT_AVAILABLE;
    // Null data is accepted only together with length 0, which gives the hash of an empty message.
    if (!out || !out_length || (!data && length)) return PMC_E_FAILED;
    std::lock_guard<std::mutex> hold(lock_);
    const std::vector<unsigned char> copy(data, data + length);
    const unsigned char* parts[] = {copy.data()};
    return digest(md5 ? CALG_MD5 : CALG_SHA1, parts, &length, 1, out, out_length);
}

int CPmsCryptoApiBackend::pass_phrase_hash(bool md5, std::size_t expanded_length, const unsigned char* phrase,
                                           std::size_t phrase_length, unsigned char* out, std::size_t* out_length)
{
    if (!api_ || !api_->crypto_available) return PMS_CRYPTO_NOT_AVAILABLE;
    if (!phrase || phrase_length == 0 || !out || !out_length) return PMC_E_FAILED;
    std::lock_guard<std::mutex> hold(lock_);
    // The pass phrase repeated to the expanded length: one copy, then doubling what is filled.
    std::vector<unsigned char> expanded(expanded_length);
    // A phrase longer than the expanded length is cut to it, and the loop below then has nothing
    // to do.
    std::size_t filled = std::min(phrase_length, expanded_length);
    std::memcpy(expanded.data(), phrase, filled);
    while (filled < expanded_length) {
        // Only whole phrases are copied, so the repetition never shifts. A 3-byte phrase expanded
        // to 10 bytes fills 3, then 6, then min(6, 4) = 4 more, ending one byte into the fourth
        // repetition.
        const std::size_t more = std::min(filled - filled % phrase_length, expanded_length - filled);
        std::memcpy(expanded.data() + filled, expanded.data(), more);
        filled += more;
    }
    const unsigned char* parts[] = {expanded.data()};
    const int result = digest(md5 ? CALG_MD5 : CALG_SHA1, parts, &expanded_length, 1, out, out_length);
    // The buffer holds the pass phrase in clear, so it is wiped whether or not the digest worked.
    std::fill(expanded.begin(), expanded.end(), 0);
    return result;
}

// Computes HMAC from two digests: the first over the inner pad and the data, the second over the
// outer pad and the first result.
int CPmsCryptoApiBackend::keyed_hash(bool md5, const unsigned char* key, std::size_t key_length,
                                     const unsigned char* data, std::size_t length, unsigned char* out,
                                     std::size_t* out_length)
{
    if (!api_ || !api_->crypto_available) return PMS_CRYPTO_NOT_AVAILABLE;
    if (!key || !out || !out_length || (!data && length)) return PMC_E_FAILED;
    std::lock_guard<std::mutex> hold(lock_);
    const ALG_ID algorithm = md5 ? CALG_MD5 : CALG_SHA1;
    unsigned char padded[hmac_block] = {};
    // A key over 64 bytes is replaced by its digest, 16 or 20 bytes; one of exactly 64 is used as
    // it is. Whatever the key doesn't fill stays zero from the initialiser, as HMAC requires.
    if (key_length > hmac_block) {
        std::size_t size = sizeof padded;
        const unsigned char* parts[] = {key};
        if (digest(algorithm, parts, &key_length, 1, padded, &size) != PMC_OK) return PMC_E_FAILED;
    } else {
        std::memcpy(padded, key, key_length);
    }
    unsigned char inner_pad[hmac_block], outer_pad[hmac_block];
    for (std::size_t k = 0; k < hmac_block; ++k) {
        inner_pad[k] = padded[k] ^ 0x36;
        outer_pad[k] = padded[k] ^ 0x5C;
    }
    // Sized for SHA-1. With MD5 inner_length comes back as 16, and the outer digest takes just
    // those bytes.
    unsigned char inner[20];
    std::size_t inner_length = sizeof inner;
    const unsigned char* inner_parts[] = {inner_pad, data};
    const std::size_t inner_lengths[] = {hmac_block, length};
    int result = digest(algorithm, inner_parts, inner_lengths, 2, inner, &inner_length);
    if (result == PMC_OK) {
        const unsigned char* outer_parts[] = {outer_pad, inner};
        const std::size_t outer_lengths[] = {hmac_block, inner_length};
        result = digest(algorithm, outer_parts, outer_lengths, 2, out, out_length);
    }
    // The pads give the key away by a single XOR, so they are cleared along with it.
    std::memset(padded, 0, sizeof padded);
    std::memset(inner_pad, 0, sizeof inner_pad);
    std::memset(outer_pad, 0, sizeof outer_pad);
    return result;
}

// Runs CBC one block at a time, keeping the chain value itself. The result is the length rounded
// up to whole blocks, and out needs that much room: 13 bytes give 16, while 16 stay 16 with no
// extra pad block. Decryption leaves pad bytes in the output.
int CPmsCryptoApiBackend::des_run(bool encrypt, const unsigned char* in, unsigned char* out, std::size_t length,
                                  const unsigned char* key, const unsigned char* iv, int* error)
{
    const std::size_t blocks = (length + des_block - 1) / des_block;
    for (;;) {
        if (!acquire(des_, CALG_DES)) break;
        bool ok = import(des_, CALG_DES, key, des_block);
        const DWORD mode = CRYPT_MODE_CBC;
        unsigned char previous[des_block];
        std::memcpy(previous, iv, des_block);
        for (std::size_t b = 0; ok && b < blocks; ++b) {
            unsigned char block[des_block];
            // For 13 bytes the second block takes 5, and the remaining 3 bytes are each set to 3.
            const std::size_t take = std::min(des_block, length - b * des_block);
            std::memcpy(block, in + b * des_block, take);
            // The last, partial block carries as many pad bytes, each of that value.
            std::memset(block + take, static_cast<int>(des_block - take), des_block - take);
            unsigned char cipher_text[des_block];
            // CryptDecrypt works in place, but the next block must be chained to this block's
            // ciphertext, so it is saved first.
            std::memcpy(cipher_text, block, des_block);
            DWORD size = des_block;
            // Mode and IV are set before each block, so chaining doesn't depend on state kept in
            // the provider. FALSE for the final flag keeps CryptoAPI from adding padding of its
            // own.
            ok = api_->CryptSetKeyParam(des_.session_key, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0) &&
                 api_->CryptSetKeyParam(des_.session_key, KP_IV, previous, 0) &&
                 (encrypt ? api_->CryptEncrypt(des_.session_key, 0, FALSE, 0, block, &size, des_block)
                          : api_->CryptDecrypt(des_.session_key, 0, FALSE, 0, block, &size));
            if (!ok) break;
            std::memcpy(out + b * des_block, block, des_block);
            std::memcpy(previous, encrypt ? block : cipher_text, des_block);
        }
        if (ok) return static_cast<int>(blocks * des_block);
        // This provider failed a step: go on with the next one of the table.
        drop(des_);
        // Without this step acquire would open the same row again and the loop might not end. The
        // next provider starts over at the first block with the caller's IV.
        ++des_.next_row;
    }
    if (error) *error = PMC_E_FAILED;
    return PMC_E_FAILED;
}

// Builds CFB from single ECB encryptions: the register is encrypted and the result XORed with the
// data. Decryption therefore calls CryptEncrypt too. There is no padding, so 20 bytes in give 20
// out, the last 4 using only part of the stream.
int CPmsCryptoApiBackend::aes_run(bool encrypt, const unsigned char* in, unsigned char* out, std::size_t length,
                                  const unsigned char* key, const unsigned char* iv, int* error)
{
    for (;;) {
        if (!acquire(aes_, CALG_AES_128)) break;
        unsigned char reg[aes_block];
        std::memcpy(reg, iv, aes_block);
        bool ok = true;
        const DWORD mode = CRYPT_MODE_ECB;
        for (std::size_t at = 0; ok && at < length; at += aes_block) {
            unsigned char stream[aes_block];
            std::memcpy(stream, reg, aes_block);
            DWORD size = aes_block;
            // The key is imported again for each block, so a 100-byte message costs seven imports.
            ok = import(aes_, CALG_AES_128, key, aes_block) &&
                 api_->CryptSetKeyParam(aes_.session_key, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0) &&
                 api_->CryptEncrypt(aes_.session_key, 0, FALSE, 0, stream, &size, aes_block);
            if (!ok) break;
            const std::size_t take = std::min(aes_block, length - at);
            for (std::size_t k = 0; k < take; ++k) {
                // Read before out is written, so the ciphertext is still at hand for the register
                // when in and out are the same buffer.
                const unsigned char c = in[at + k];
                out[at + k] = c ^ stream[k];
                // CFB feeds back ciphertext, which is the output when encrypting and the input
                // when decrypting.
                reg[k] = encrypt ? out[at + k] : c;
            }
        }
        if (ok) return static_cast<int>(length);
        drop(aes_);
        ++aes_.next_row;
    }
    if (error) *error = PMC_E_FAILED;
    return PMC_E_FAILED;
}

// The shared front of the four public ciphers. Both kinds of refusal return PMC_E_FAILED; only
// *error tells missing crypto functions from bad arguments. The lock is held for the whole run,
// because the cached handles and the mode and IV set on them are shared by all callers of this
// object.
#define PMS_CIPHER_ENTRY(name, run, encrypt)                                                                       \
    int CPmsCryptoApiBackend::name(const unsigned char* in, unsigned char* out, std::size_t length,               \
                                   const unsigned char* key, const unsigned char* iv, int* error)                \
    {                                                                                                              \
        if (!api_ || !api_->crypto_available) {                                                                    \
            if (error) *error = PMS_CRYPTO_NOT_AVAILABLE;                                                          \
            return PMC_E_FAILED;                                                                                   \
        }                                                                                                          \
        if (!in || !out || !key || !iv) {                                                                          \
            if (error) *error = PMC_E_FAILED;                                                                      \
            return PMC_E_FAILED;                                                                                   \
        }                                                                                                          \
        std::lock_guard<std::mutex> hold(lock_);                                                                   \
        if (error) *error = PMC_OK;                                                                                \
        return run(encrypt, in, out, length, key, iv, error);                                                      \
    }

PMS_CIPHER_ENTRY(des_cbc_encrypt, des_run, true)
PMS_CIPHER_ENTRY(des_cbc_decrypt, des_run, false)
PMS_CIPHER_ENTRY(aes_cfb_encrypt, aes_run, true)
PMS_CIPHER_ENTRY(aes_cfb_decrypt, aes_run, false)

#undef PMS_CIPHER_ENTRY
