// The printer identity, the user's key path and its values, the key-tree copy, and MD5.
#include <cstring>
#include <thread>

#include "driver_core/tests/user_store/user_store_fixture.h"
#include "platform/crypto/md5.h"
#include "platform/win32/last_error.h"

namespace user_store_test {
namespace {

// The high half of each byte comes first, so 0xd4 becomes "d4". Letters are lower case, unlike the
// digits in key paths.
std::string hex(const std::uint8_t* bytes, std::size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0xF]);
    }
    return out;
}

// Each input is hashed in one call and again one byte at a time, and both must give the same
// digest. The 80-character input is longer than MD5's 64-byte block, so it leaves 16 bytes for a
// second one; the empty input goes from Init to Final with no Update between.
TEST(Md5, PublishedVectors)
{
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        std::uint8_t digest[kMd5DigestBytes];
        ASSERT_EQ(md5_Digest(c.input.data(), c.input.size(), digest), 1);
        EXPECT_EQ(hex(digest, sizeof digest), c.digest) << c.input;
        // The same in pieces through one context.
        Md5Context md5{};
        ASSERT_EQ(md5_Init(&md5), 1);
        for (char ch : c.input)
            ASSERT_EQ(md5_Update(&md5, &ch, 1), 1);
        ASSERT_EQ(md5_Final(&md5, digest), 1);
        EXPECT_EQ(hex(digest, sizeof digest), c.digest) << c.input;
    }
    // A zeroed context has not been through md5_Init, and md5_Final refuses it.
    Md5Context done{};
    std::uint8_t digest[kMd5DigestBytes];
    EXPECT_EQ(md5_Final(&done, digest), 0) << "a context never started";
}

TEST_F(UserStore, FirstUseMakesOneIdentityAndTheKeyEndsInItsDigits)
{
    BYTE id[kPrnidBytes];
    // A new printer has no identity. Opening the user's key is what makes and stores one.
    EXPECT_EQ(usr_ReadPRNID(printer, id), 0);
    HKEY key = nullptr;
    ASSERT_EQ(usr_OpenUserKey(printer, context, nullptr, &key), 1);
    RegCloseKey(key);
    ASSERT_EQ(usr_ReadPRNID(printer, id), 1);
    std::u16string path = key_path(printer);
    // The tail is taken from the path itself, so this line checks only the fixed front. The 32
    // digits, two for each of the 16 bytes, are compared with the stored identity below.
    ASSERT_EQ(path, u"Software\\QUARN\\QX-M470\\UserSettings" + path.substr(path.size() - 32));
    std::string digits = win32::wide_to_utf8(path.substr(path.size() - 32));
    std::string expected = hex(id, kPrnidBytes);
    for (char& c : expected)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(digits, expected);
    EXPECT_EQ(key_path(printer), path) << "the second call uses the same digits";
    // The identity must come back from the files here, not from memory.
    restart();
    EXPECT_EQ(key_path(printer), path) << "and so does the next process";
    EXPECT_EQ(key_path(printer, u"Stamps"), path + u"\\Stamps");
}

// usr_CreatePRNID only makes an identity; usr_WritePRNID stores it if the printer has none. This
// matters because the identity is part of every user's key path: replacing it would leave the
// settings stored so far under a path no longer used.
TEST_F(UserStore, StoredIdentityIsNeverReplaced)
{
    BYTE first[kPrnidBytes], second[kPrnidBytes], stored[kPrnidBytes];
    ASSERT_EQ(usr_CreatePRNID(printer, first), 1);
    ASSERT_EQ(usr_CreatePRNID(printer, second), 1);
    EXPECT_NE(std::memcmp(first, second, kPrnidBytes), 0) << "two identities made in one second differ";
    ASSERT_EQ(usr_WritePRNID(printer, first), 1);
    // The second write also returns 1 although its identity is dropped. Success means that the
    // printer has an identity, not that it is the caller's, so a caller must read it back.
    EXPECT_EQ(usr_WritePRNID(printer, second), 1);
    ASSERT_EQ(usr_ReadPRNID(printer, stored), 1);
    EXPECT_EQ(std::memcmp(stored, first, kPrnidBytes), 0);
    // A caller that made its own identity takes the stored one.
    BYTE used[kPrnidBytes];
    ASSERT_EQ(usr_EnsurePRNID(printer, used), 1);
    EXPECT_EQ(std::memcmp(used, first, kPrnidBytes), 0);
}

TEST_F(UserStore, QueuesWithSimilarNamesNeverShareAKey)
{
    // The two names differ only in their last letter, so the paths have to be told apart by the
    // identities.
    EXPECT_NE(key_path(printer), key_path(other));
}

// Several first users may each make an identity, but only one can be stored, and all must end up
// with that one.
TEST_F(UserStore, ConcurrentFirstUsesAgreeOnOneIdentity)
{
    // Each thread with a handle of its own, as separate processes would be.
    constexpr int kThreads = 6;
    std::string ids[kThreads];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &ids] {
            HANDLE h = open(kFirstPrinter);
            BYTE id[kPrnidBytes];
            if (h && usr_EnsurePRNID(h, id))
                ids[i] = hex(id, kPrnidBytes);
            ClosePrinter(h);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_FALSE(ids[i].empty()) << i;
        EXPECT_EQ(ids[i], ids[0]) << i;
    }
    BYTE stored[kPrnidBytes];
    ASSERT_EQ(usr_ReadPRNID(printer, stored), 1);
    EXPECT_EQ(hex(stored, kPrnidBytes), ids[0]) << "every thread uses the stored identity";
}

TEST_F(UserStore, IdentityNeedsAStoreThatWorks)
{
    // A user who may not write the printer's data cannot give it an identity.
    HANDLE reader = open(kFirstPrinter, PRINTER_ACCESS_USE);
    // Opening the printer succeeds with the smaller access; only giving it an identity is refused.
    // Without an identity there is no key path, so the value write fails too.
    ASSERT_NE(reader, nullptr);
    WCHAR path[kKeyPathChars];
    EXPECT_EQ(usr_GetKeyPath(reader, context, nullptr, 1, path, kKeyPathChars), 0);
    EXPECT_EQ(usr_WriteUserValue(reader, context, "x", 1, REG_BINARY, nullptr, u"V"), 0);
    ClosePrinter(reader);
    // This handle has full access, so the path call now fails because of the forced write error
    // alone. The read that follows shows that no identity was left behind.
    spooler::printer_data_fail_write(1);
    EXPECT_EQ(usr_GetKeyPath(printer, context, nullptr, 1, path, kKeyPathChars), 0);
    BYTE id[kPrnidBytes];
    EXPECT_EQ(usr_ReadPRNID(printer, id), 0);
}

TEST_F(UserStore, KeyPathDigitsAndRoom)
{
    BYTE id[kPrnidBytes];
    // Multiplying by 0x11 repeats the digit: byte 1 is 11, byte 10 is AA and byte 15 is FF, which
    // still fits. A swapped or lost digit would be easy to see.
    for (DWORD i = 0; i < kPrnidBytes; ++i)
        id[i] = static_cast<BYTE>(i * 0x11 + (i == 15 ? 0 : 0));
    WCHAR out[kKeyPathChars];
    // The digits follow the base directly; a backslash is added only before the subkey.
    ASSERT_EQ(usr_BuildKeyPath(u"B", id, nullptr, out, kKeyPathChars), 1);
    EXPECT_EQ(std::u16string(out), u"B00112233445566778899AABBCCDDEEFF");
    ASSERT_EQ(usr_BuildKeyPath(u"B", id, u"Favorite\\UserSel01", out, kKeyPathChars), 1);
    EXPECT_EQ(std::u16string(out), u"B00112233445566778899AABBCCDDEEFF\\Favorite\\UserSel01");
    // One character of base, 32 digits and the terminator need 34, so 33 is one short.
    EXPECT_EQ(usr_BuildKeyPath(u"B", id, nullptr, out, 33), 0) << "no room for the terminator";
    EXPECT_EQ(usr_BuildKeyPath(u"B", id, nullptr, out, 34), 1);
}

// The value readers return 0 when found, 1 when missing and -1 for a null output pointer. Only a
// write may give the printer its identity; the reads and the settings check before it must leave
// the printer without one.
TEST_F(UserStore, ValuesReadBackCutToTheBufferAndReadersNeverMakeAnIdentity)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(usr_ReadUserValueAlloc(printer, context, &data, &size, nullptr, u"V"), 1);
    EXPECT_EQ(usr_HasUserSettingInfo(printer, context), 0);
    BYTE id[kPrnidBytes];
    EXPECT_EQ(usr_ReadPRNID(printer, id), 0) << "readers report missing without making one";
    EXPECT_EQ(usr_ReadUserValueAlloc(printer, context, nullptr, &size, nullptr, u"V"), -1);

    const BYTE bytes[] = {1, 2, 3, 4, 5};
    // The write makes the identity and both subkey levels on the way.
    ASSERT_EQ(usr_WriteUserValue(printer, context, bytes, sizeof bytes, REG_BINARY, u"Sub\\Deeper", u"V"), 1);
    // The value was stored as "V"; names are matched without regard to case.
    ASSERT_EQ(usr_ReadUserValueAlloc(printer, context, &data, &size, u"Sub\\Deeper", u"v"), 0);
    ASSERT_EQ(size, sizeof bytes);
    EXPECT_EQ(std::memcmp(data, bytes, size), 0);
    // This buffer belongs to the caller and goes back with std::free, not with GlobalFree as for
    // the blob reader.
    std::free(data);
    BYTE small[3] = {};
    DWORD copied = 0;
    // Five bytes are stored and three fit. The read still returns 0, and the length is the number
    // of bytes copied, not the number stored.
    ASSERT_EQ(usr_ReadUserValue(printer, context, small, sizeof small, u"Sub\\Deeper", u"V", &copied), 0);
    EXPECT_EQ(copied, 3u);
    EXPECT_EQ(small[2], 3);
    EXPECT_EQ(usr_ReadUserValue(printer, context, nullptr, 3, u"Sub\\Deeper", u"V"), -1);
    EXPECT_EQ(usr_ReadUserValue(printer, context, small, 3, u"Sub\\Deeper", u"Missing"), 1);
    EXPECT_EQ(usr_ReadUserValue(other, context, small, 3, u"Sub\\Deeper", u"V"), 1) << "the other printer's key";

    // Any value under this name counts as present; the five bytes are not a real settings record.
    ASSERT_EQ(usr_WriteUserValue(printer, context, bytes, sizeof bytes, REG_BINARY, nullptr, u"UserSettingInfo"), 1);
    EXPECT_EQ(usr_HasUserSettingInfo(printer, context), 1);
    EXPECT_EQ(usr_DeleteUserSettingInfo(printer, context), 1);
    EXPECT_EQ(usr_HasUserSettingInfo(printer, context), 0);
    // Deleting what is already gone returns 0.
    EXPECT_EQ(usr_DeleteUserSettingInfo(printer, context), 0);

    // Deleting "Sub" takes the key below it along, so the value in "Sub\\Deeper" is gone as well.
    EXPECT_EQ(usr_DeleteUserKey(printer, context, u"Sub"), 1);
    EXPECT_EQ(usr_ReadUserValue(printer, context, small, 3, u"Sub\\Deeper", u"V"), 1);
}

// Stamp and margin paths are the user's key of the printer plus a fixed tail. Selector 0 gives the
// stamp key, 1 its "Others" subkey, and other numbers such as 2 are refused.
TEST_F(UserStore, StampAndMarginPaths)
{
    std::u16string base = key_path(printer);
    WCHAR out[kKeyPathChars];
    ASSERT_EQ(usr_GetStampKeyPath(printer, context, 0, out, kKeyPathChars), 1);
    EXPECT_EQ(std::u16string(out), base + u"\\Stamps");
    ASSERT_EQ(usr_GetStampKeyPath(printer, context, 1, out, kKeyPathChars), 1);
    EXPECT_EQ(std::u16string(out), base + u"\\Stamps\\Others");
    EXPECT_EQ(usr_GetStampKeyPath(printer, context, 2, out, kKeyPathChars), 0);
    ASSERT_EQ(usr_GetMarginKeyPath(printer, context, out, kKeyPathChars), 1);
    EXPECT_EQ(std::u16string(out), base + u"\\Paper Margin");
}

// The source has one value at the top and one two levels down, with none in the key between, so
// the copy must go on through a key without values.
TEST_F(UserStore, KeyTreeCopyTakesEveryLevel)
{
    HKEY source = nullptr, deep = nullptr, destination = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Src", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &source, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(source, u"A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deep, nullptr), ERROR_SUCCESS);
    DWORD number = 7;
    // "hi" with its terminator as UTF-16, low byte first: 6 bytes, the size expected from the
    // copy.
    const BYTE text[] = {'h', 0, 'i', 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(source, u"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(deep, u"t", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Dst", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &destination,
                              nullptr),
              ERROR_SUCCESS);
    // The content of the source goes straight into the destination, so the deep key is found at
    // Dst\\A\\B with no "Src" level between.
    EXPECT_EQ(usr_CopyKeyTree(destination, source), 1);
    RegCloseKey(deep);
    RegCloseKey(source);
    RegCloseKey(destination);
    HKEY copied = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Dst\\A\\B", 0, KEY_READ, &copied), ERROR_SUCCESS);
    BYTE read[16] = {};
    DWORD type = 0, size = sizeof read;
    ASSERT_EQ(RegQueryValueExW(copied, u"t", nullptr, &type, read, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);
    RegCloseKey(copied);
}

// The depth counts the levels below the source key itself. A chain of exactly USR_COPY_TREE_LEVELS
// keys is copied; one more level makes the call return 0.
TEST_F(UserStore, KeyTreeCopyStopsAtItsDepthBound)
{
    const struct {
        int levels;
        int copied;
    } cases[] = {{USR_COPY_TREE_LEVELS, 1}, {USR_COPY_TREE_LEVELS + 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        std::u16string chain = u"L";
        // The chain starts with one level, so counting goes on from 2; three levels give L\\L\\L.
        for (int level = 2; level <= c.levels; ++level)
            chain += u"\\L";
        HKEY source = nullptr, leaf = nullptr, destination = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Src", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &source, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(source, chain.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &leaf, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Dst", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &destination,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(usr_CopyKeyTree(destination, source), c.copied);
        RegCloseKey(leaf);
        RegCloseKey(source);
        RegCloseKey(destination);
        // Both cases use the same key names, so the trees are removed for the next one to start
        // from empty keys.
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Src"), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Dst"), ERROR_SUCCESS);
    }
}

}  // namespace
}  // namespace user_store_test
