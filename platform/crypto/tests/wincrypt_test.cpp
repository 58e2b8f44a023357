// Tests of the CryptoAPI substitute with published test vectors.
#include "platform/crypto/wincrypt.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the CryptoAPI functions against fixed digests and ciphertexts, and against the error
// codes of refused calls. The helpers convert hex text, open a provider without a named container
// and wrap raw key bytes in a blob for import. Two tests work in such a context; the third creates
// a named container, encrypts a DES key under its RSA key and compares the imported result with
// the same key imported in plain form. Containers outlive the provider handle, so that test needs
// a container name not yet used in the process.
std::vector<BYTE> hex(const std::string& text)
{
    std::vector<BYTE> out;
    // An odd last digit is dropped: "abc" gives the single byte ab.
    for (size_t k = 0; k + 1 < text.size(); k += 2) out.push_back(static_cast<BYTE>(std::stoul(text.substr(k, 2), nullptr, 16)));
    return out;
}

std::string to_hex(const BYTE* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t k = 0; k < length; ++k) {
        // The high half comes first, so the byte 0x3a is written as "3a".
        out += digits[data[k] >> 4];
        out += digits[data[k] & 15];
    }
    return out;
}

HCRYPTPROV verify_context(DWORD type = PROV_RSA_AES)
{
    HCRYPTPROV provider = 0;
    EXPECT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, type, CRYPT_VERIFYCONTEXT));
    return provider;
}

HCRYPTKEY plain_key(HCRYPTPROV provider, ALG_ID algorithm, const std::vector<BYTE>& secret)
{
    // The blob is an 8-byte header, a 4-byte key length and the key bytes: 20 bytes for a DES key,
    // 28 for AES-128.
    std::vector<BYTE> blob(sizeof(BLOBHEADER) + 4 + secret.size());
    BLOBHEADER header{PLAINTEXTKEYBLOB, CUR_BLOB_VERSION, 0, algorithm};
    const DWORD length = static_cast<DWORD>(secret.size());
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, &length, 4);
    std::memcpy(blob.data() + sizeof header + 4, secret.data(), secret.size());
    HCRYPTKEY key = 0;
    EXPECT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
    return key;
}

}  // namespace

TEST(CryptoApi, HashesGiveTheKnownDigests)
{
    HCRYPTPROV provider = verify_context();
    struct Case {
        ALG_ID algorithm;
        const char* data;
        const char* digest;
    } cases[] = {
        {CALG_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {CALG_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {CALG_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    };
    for (const Case& c : cases) {
        HCRYPTHASH hash = 0;
        ASSERT_TRUE(CryptCreateHash(provider, c.algorithm, 0, 0, &hash));
        ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>(c.data), static_cast<DWORD>(std::strlen(c.data)), 0));
        DWORD size = 0, length = sizeof size;
        ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &length, 0));
        // Twenty bytes hold the longest digest in the table, SHA-1; MD5 fills sixteen of them.
        BYTE digest[20];
        // Too short on purpose. The refused call must put the needed size, 16 or 20, into this
        // variable, and the next call passes it on as the buffer size.
        DWORD digest_length = 4;
        EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, digest, &digest_length, 0));
        EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
        EXPECT_EQ(digest_length, size);
        ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest, &digest_length, 0));
        EXPECT_EQ(to_hex(digest, digest_length), c.digest);
        // A finished hash takes no more data.
        EXPECT_FALSE(CryptHashData(hash, reinterpret_cast<const BYTE*>("x"), 1, 0));
        EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
        EXPECT_TRUE(CryptDestroyHash(hash));
    }
    HCRYPTHASH bad = 0;
    EXPECT_FALSE(CryptCreateHash(provider, 0x1234, 0, 0, &bad));
    EXPECT_EQ(GetLastError(), NTE_BAD_ALGID);
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    // The first release removed the handle from the bookkeeping, so the second is refused instead
    // of deleting the object twice.
    EXPECT_FALSE(CryptReleaseContext(provider, 0));
}

TEST(CryptoApi, BlockCiphersGiveTheKnownVectors)
{
    HCRYPTPROV provider = verify_context();
    // DES-CBC, the classic "Now is the time for all " example.
    HCRYPTKEY des = plain_key(provider, CALG_DES, hex("0123456789abcdef"));
    const std::vector<BYTE> iv = hex("1234567890abcdef");
    ASSERT_TRUE(CryptSetKeyParam(des, KP_IV, iv.data(), 0));
    BYTE text[32] = "Now is the time for all ";
    // 24 bytes are exactly three DES blocks, so the call can do without padding and passes FALSE
    // for the final flag.
    DWORD length = 24;
    ASSERT_TRUE(CryptEncrypt(des, 0, FALSE, 0, text, &length, sizeof text));
    EXPECT_EQ(to_hex(text, length), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    // An encryption that is not final leaves the CBC chain at its last block. Decryption has to
    // start from the same vector as the encryption did, so it is set again.
    ASSERT_TRUE(CryptSetKeyParam(des, KP_IV, iv.data(), 0));
    ASSERT_TRUE(CryptDecrypt(des, 0, FALSE, 0, text, &length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), length), "Now is the time for all ");

    // AES-128 in ECB mode: the first block of the published example.
    HCRYPTKEY aes = plain_key(provider, CALG_AES_128, hex("2b7e151628aed2a6abf7158809cf4f3c"));
    const DWORD ecb = CRYPT_MODE_ECB;
    // A new key starts in CBC mode. ECB uses no vector, so none is set for this key.
    ASSERT_TRUE(CryptSetKeyParam(aes, KP_MODE, reinterpret_cast<const BYTE*>(&ecb), 0));
    std::vector<BYTE> block = hex("6bc1bee22e409f96e93d7e117393172a");
    length = 16;
    ASSERT_TRUE(CryptEncrypt(aes, 0, FALSE, 0, block.data(), &length, 16));
    EXPECT_EQ(to_hex(block.data(), 16), "3ad77bb40d7a3660a89ecaf32466ef97");

    // A final call pads: 20 bytes become 24, the last four of value 4, and come back as 20.
    BYTE message[24] = "twenty bytes of text";
    ASSERT_TRUE(CryptSetKeyParam(des, KP_IV, iv.data(), 0));  // the decryption above left its chain
    length = 20;
    // The buffer is given as 20 bytes, too small for the padded 24. The call fails but still
    // reports the size it needs.
    EXPECT_FALSE(CryptEncrypt(des, 0, TRUE, 0, message, &length, 20));
    EXPECT_EQ(length, 24u);
    // The refused call overwrote the length with 24, so the data size has to be put back.
    length = 20;
    ASSERT_TRUE(CryptEncrypt(des, 0, TRUE, 0, message, &length, sizeof message));
    EXPECT_EQ(length, 24u);
    // No vector is set here, so the round trip relies on the final encryption having put the chain
    // back to the one set earlier. The call is not final, and the four padding bytes are expected
    // to remain in the buffer.
    ASSERT_TRUE(CryptDecrypt(des, 0, FALSE, 0, message, &length));
    EXPECT_EQ(to_hex(message + 20, 4), "04040404");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(message), 20), "twenty bytes of text");
    CryptDestroyKey(des);
    CryptDestroyKey(aes);
    CryptReleaseContext(provider, 0);
}

TEST(CryptoApi, SimpleBlobUnderTheExchangeKeyImportsTheSessionKey)
{
    HCRYPTPROV provider = 0;
    // A container must exist before it can be opened; containers live in memory only.
    EXPECT_FALSE(CryptAcquireContextA(&provider, "pmc-test", nullptr, PROV_RSA_FULL, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
    ASSERT_TRUE(CryptAcquireContextA(&provider, "pmc-test", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    HCRYPTPROV again = 0;
    EXPECT_FALSE(CryptAcquireContextA(&again, "pmc-test", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    EXPECT_EQ(GetLastError(), NTE_EXISTS);
    EXPECT_FALSE(CryptAcquireContextA(&again, nullptr, "No Such Provider", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));

    HCRYPTKEY exchange = 0;
    // A new container holds no exchange key, so there is nothing to open until CryptGenKey has
    // made one.
    EXPECT_FALSE(CryptGetUserKey(provider, AT_KEYEXCHANGE, &exchange));
    EXPECT_EQ(GetLastError(), NTE_NO_KEY);
    ASSERT_TRUE(CryptGenKey(provider, AT_KEYEXCHANGE, CRYPT_EXPORTABLE, &exchange));
    HCRYPTKEY user = 0;
    ASSERT_TRUE(CryptGetUserKey(provider, AT_KEYEXCHANGE, &user));

    const std::vector<BYTE> secret = hex("0123456789abcdef");
    DWORD size = 8;
    // Null data asks only for the output size, which for RSA is larger than the 8 bytes going in.
    ASSERT_TRUE(CryptEncrypt(user, 0, TRUE, 0, nullptr, &size, 0));
    std::vector<BYTE> wrapped(size);
    std::memcpy(wrapped.data(), secret.data(), 8);
    DWORD length = 8;
    ASSERT_TRUE(CryptEncrypt(user, 0, TRUE, 0, wrapped.data(), &length, size));
    std::vector<BYTE> blob(sizeof(BLOBHEADER) + 4 + length);
    const BLOBHEADER header{SIMPLEBLOB, CUR_BLOB_VERSION, 0, CALG_DES};
    // In a simple blob the four bytes after the header name the algorithm that wrapped the key; in
    // a plaintext blob the same place holds the key length.
    const ALG_ID exchange_algorithm = CALG_RSA_KEYX;
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, &exchange_algorithm, 4);
    std::memcpy(blob.data() + sizeof header + 4, wrapped.data(), length);
    HCRYPTKEY imported = 0;
    ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), user, 0, &imported));
    HCRYPTKEY plain = plain_key(provider, CALG_DES, secret);
    BYTE a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DWORD la = 8, lb = 8;
    ASSERT_TRUE(CryptEncrypt(imported, 0, FALSE, 0, a, &la, 8));
    ASSERT_TRUE(CryptEncrypt(plain, 0, FALSE, 0, b, &lb, 8));
    // Neither key was given a vector, so both start from the same default, and equal ciphertext
    // means the wrapped key came through unchanged. Encryption works in place, hence the two equal
    // buffers.
    EXPECT_EQ(to_hex(a, 8), to_hex(b, 8));
    EXPECT_TRUE(CryptDestroyKey(imported));

    // The base provider has no AES.
    const BLOBHEADER aes_header{SIMPLEBLOB, CUR_BLOB_VERSION, 0, CALG_AES_128};
    // Only the header changes and the wrapped bytes stay as they were, so the algorithm is the one
    // reason for the refusal.
    std::memcpy(blob.data(), &aes_header, sizeof aes_header);
    EXPECT_FALSE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), user, 0, &imported));
    EXPECT_EQ(GetLastError(), NTE_BAD_ALGID);

    BYTE random[16] = {};
    EXPECT_TRUE(CryptGenRandom(provider, sizeof random, random));
    EXPECT_NE(to_hex(random, 16), std::string(32, '0'));
    // The imported key is left out because it was destroyed above.
    for (HCRYPTKEY k : {exchange, user, plain}) EXPECT_TRUE(CryptDestroyKey(k));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    EXPECT_NE(crypto_advapi32_module(), nullptr);
    EXPECT_NE(net_find_export(crypto_advapi32_module(), "CryptImportKey"), nullptr);
}
