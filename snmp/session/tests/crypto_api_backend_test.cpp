// Tests of the CryptoAPI backend with the published vectors of the algorithms it serves.
#include "snmp/session/crypto_api_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the crypto backend against fixed digests, MACs and cipher texts, and checks that it
// reports missing crypto functions instead of calling them. The helpers turn hex text into bytes
// and back, so expected values can stand as readable strings and a mismatch prints legibly. Each
// test builds its own backend over a function table: the system one, or in the first test also a
// table bound to a shortened export list.
std::vector<unsigned char> hex(const std::string& text)
{
    std::vector<unsigned char> out;
    // Two digits make one byte, so "0123" gives 01 and 23. The bound k + 1 drops an unpaired last
    // digit.
    for (size_t k = 0; k + 1 < text.size(); k += 2) out.push_back(static_cast<unsigned char>(std::stoul(text.substr(k, 2), nullptr, 16)));
    return out;
}

std::string to_hex(const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t k = 0; k < length; ++k) {
        // The high half comes first: 0xaf gives index 10, then 15, and so "af".
        out += digits[data[k] >> 4];
        out += digits[data[k] & 15];
    }
    return out;
}

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

}  // namespace

TEST(CryptoBackend, BindsTheCryptoFunctionsOfAdvapi32)
{
    const NPmcAdvapi32API* api = NPmcAdvapi32API::get();
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(api->is_crypto_available());
    EXPECT_NE(api->CryptImportKey, nullptr);

    // A library without some crypto function binds, without crypto.
    const NetModule* full = crypto_advapi32_module();
    // The copy stops one short of the end, which leaves out the last export. The module below only
    // points into this vector, so the vector has to outlive it.
    std::vector<NetExport> some(full->exports, full->exports + full->export_count - 1);
    const NetModule partial{"advapi32.dll", some.data(), some.size()};
    NPmcAdvapi32API table{};
    // Binding must still succeed here, because the missing function costs only the crypto part of
    // the table.
    ASSERT_TRUE(NPmcAdvapi32API::bind(&table, &partial));
    EXPECT_FALSE(table.is_crypto_available());
    CPmsCryptoApiBackend backend(&table);
    unsigned char digest[20];
    size_t length = sizeof digest;
    // The hash call returns its code directly, whereas the cipher calls return a byte count, so
    // they signal failure with -1 and put the code into error.
    EXPECT_EQ(backend.hash(true, bytes("abc"), 3, digest, &length), PMS_CRYPTO_NOT_AVAILABLE);
    int error = 0;
    unsigned char out[8];
    EXPECT_EQ(backend.des_cbc_encrypt(bytes("12345678"), out, 8, bytes("12345678"), bytes("12345678"), &error), -1);
    EXPECT_EQ(error, PMS_CRYPTO_NOT_AVAILABLE);
}

TEST(CryptoBackend, PassPhraseHashesAndHmacGiveTheKnownValues)
{
    CPmsCryptoApiBackend backend(NPmcAdvapi32API::get());
    struct Case {
        bool md5;
        const char* digest;
    } ku[] = {{true, "9faf3283884e92834ebc9847d8edd963"}, {false, "9fb5cc0381497b3793528939ff788d5d79145211"}};
    for (const Case& c : ku) {
        unsigned char digest[20];
        size_t length = sizeof digest;
        // The pass phrase is repeated until 1048576 bytes have been hashed, as SNMPv3 derives a
        // user key. The ten letters do not divide that evenly, so the last repetition is cut after
        // six.
        ASSERT_EQ(backend.pass_phrase_hash(c.md5, 1048576, bytes("maplesyrup"), 10, digest, &length), 0);
        // The length goes in as the room in the buffer and comes back as the digest's size, 16 for
        // MD5 and 20 for SHA-1, so one 20-byte buffer serves both cases.
        EXPECT_EQ(to_hex(digest, length), c.digest);
    }
    // HMAC-MD5 and HMAC-SHA1 of the first published case.
    const std::vector<unsigned char> key16(16, 0x0b), key20(20, 0x0b);
    unsigned char mac[20];
    size_t length = sizeof mac;
    ASSERT_EQ(backend.keyed_hash(true, key16.data(), 16, bytes("Hi There"), 8, mac, &length), 0);
    EXPECT_EQ(to_hex(mac, length), "9294727a3638bb1c13f48ef8158bfc9d");
    // The MD5 call left 16 here, which would be too little room for the 20 bytes of SHA-1.
    length = sizeof mac;
    ASSERT_EQ(backend.keyed_hash(false, key20.data(), 20, bytes("Hi There"), 8, mac, &length), 0);
    EXPECT_EQ(to_hex(mac, length), "b617318655057264e28bc0b6fb378c8ef146be00");

    // A key longer than the block is hashed first.
    const std::vector<unsigned char> long_key(100, 0x5a);
    // HMAC with MD5 works on blocks of 64 bytes, so the 100-byte key counts as its 16-byte digest.
    // Both calls must therefore give the same MAC.
    unsigned char key_digest[16];
    size_t key_digest_length = sizeof key_digest;
    ASSERT_EQ(backend.hash(true, long_key.data(), long_key.size(), key_digest, &key_digest_length), 0);
    unsigned char with_long[16], with_digest[16];
    size_t a = 16, b = 16;
    ASSERT_EQ(backend.keyed_hash(true, long_key.data(), long_key.size(), bytes("data"), 4, with_long, &a), 0);
    ASSERT_EQ(backend.keyed_hash(true, key_digest, 16, bytes("data"), 4, with_digest, &b), 0);
    EXPECT_EQ(to_hex(with_long, a), to_hex(with_digest, b));

    unsigned char random[32] = {};
    EXPECT_EQ(backend.random(random, sizeof random), 0);
    // The buffer starts as zeros, so a call that reports success without filling it is caught. 32
    // random bytes that are all zero are too unlikely to matter.
    EXPECT_NE(to_hex(random, 32), std::string(64, '0'));
}

TEST(CryptoBackend, DesCbcAndAesCfbGiveTheKnownVectors)
{
    CPmsCryptoApiBackend backend(NPmcAdvapi32API::get());
    int error = 0;
    unsigned char out[32];
    const std::vector<unsigned char> des_key = hex("0123456789abcdef"), des_iv = hex("1234567890abcdef");
    // 24 bytes are three whole DES blocks, and the result is 24 too: no block of padding is added
    // to a text that already fits.
    ASSERT_EQ(backend.des_cbc_encrypt(bytes("Now is the time for all "), out, 24, des_key.data(), des_iv.data(), &error), 24);
    EXPECT_EQ(to_hex(out, 24), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");

    // 20 bytes become 24, the last block padded with four bytes of value 4.
    unsigned char back[32];
    ASSERT_EQ(backend.des_cbc_encrypt(bytes("twenty bytes of text"), out, 20, des_key.data(), des_iv.data(), &error), 24);
    // Decryption gives back the padding as well, 24 bytes for a text of 20. The true length has to
    // come from elsewhere.
    ASSERT_EQ(backend.des_cbc_decrypt(out, back, 24, des_key.data(), des_iv.data(), &error), 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 20), "twenty bytes of text");
    EXPECT_EQ(to_hex(back + 20, 4), "04040404");

    // AES-128-CFB: the published CFB128 example, then a 20-byte message that stays 20 bytes.
    const std::vector<unsigned char> aes_key = hex("2b3f4c92420bce57e3989dce43c2c7c5");
    const std::vector<unsigned char> aes_iv = hex("000102030405060708090a0b0c0d0e0f");
    const std::vector<unsigned char> plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    ASSERT_EQ(backend.aes_cfb_encrypt(plain.data(), out, 32, aes_key.data(), aes_iv.data(), &error), 32);
    EXPECT_EQ(to_hex(out, 32), "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b");
    // CFB uses the cipher as a key stream, so the last, partial block needs no padding and 20
    // bytes stay 20.
    ASSERT_EQ(backend.aes_cfb_encrypt(bytes("twenty bytes of text"), out, 20, aes_key.data(), aes_iv.data(), &error), 20);
    ASSERT_EQ(backend.aes_cfb_decrypt(out, back, 20, aes_key.data(), aes_iv.data(), &error), 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 20), "twenty bytes of text");
    EXPECT_EQ(error, 0);
}
