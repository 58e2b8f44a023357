// Scrambling and base64 of the scrambled items: result codes and known encodings.
#include <gtest/gtest.h>

#include <string>

#include "settings_items/scramble.h"

namespace {

// The inputs cover each remainder of three: one byte ends in two padding characters, two bytes in
// one, three in none. The last vector reaches the characters '/' and '4' through bytes above 0x7F.
TEST(Base64, StandardAlphabetWithPadding) {
    const struct { std::string in; std::string out; } vectors[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="},
    };
    for (const auto& v : vectors) {
        char out[16] = {};
        int written = -1;
        ASSERT_EQ(dma_Base64Encode(reinterpret_cast<const BYTE*>(v.in.data()), int(v.in.size()), out, &written, 16), 0);
        // The string is built from the reported count, so the check does not rely on a NUL after
        // the text.
        EXPECT_EQ(std::string(out, written), v.out);
    }
    char out[8];
    int written;
    const BYTE in[4] = {1, 2, 3, 4};
    // Four bytes fill two groups and need 8 characters. A capacity of 7 is refused, while 8 is
    // enough because no room for a NUL is demanded.
    EXPECT_EQ(dma_Base64Encode(in, 4, out, &written, 7), -3);
    EXPECT_EQ(dma_Base64Encode(in, 4, out, &written, 8), 0);
    EXPECT_EQ(dma_Base64Encode(in, 0, out, &written, 8), -2);
    EXPECT_EQ(dma_Base64Encode(in, 4, out, &written, 0), -2);
    EXPECT_EQ(dma_Base64Encode(nullptr, 4, out, &written, 8), -1);
    EXPECT_EQ(dma_Base64Encode(in, 4, nullptr, &written, 8), -1);
}

// Scrambling is an XOR with a key that repeats every four bytes, so zero bytes show the key
// itself. Position 5 uses key byte 5 % 4 = 1, and 0xFF inverts it.
TEST(Scramble, KeyBytesByPositionAndCapacity) {
    const BYTE clear[6] = {0, 0, 0, 0, 0, 0xFF};
    BYTE out[6];
    int written = -1;
    ASSERT_EQ(dma_ScrambleBytes(clear, 6, out, &written, 6), 0);
    EXPECT_EQ(written, 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], kScrambleKey[i % 4]);
    EXPECT_EQ(out[5], BYTE(0xFF ^ kScrambleKey[1]));
    // The input is handled in groups of four. The first group fits in 5 bytes, the remaining two
    // do not, so the call fails with partial output and a count of 4.
    EXPECT_EQ(dma_ScrambleBytes(clear, 6, out, &written, 5), -3);
    EXPECT_EQ(written, 4);  // the first group went through
    EXPECT_EQ(dma_ScrambleBytes(clear, 0, out, &written, 5), -2);
    EXPECT_EQ(dma_ScrambleBytes(nullptr, 6, out, &written, 6), -1);
}

// Refused are a length that is no multiple of four, padding in front of further characters and a
// character outside the alphabet. An empty text is valid and decodes to an empty string.
TEST(Scramble, StoredTextDecodesBackAndJunkIsRefused) {
    std::string clear;
    EXPECT_FALSE(dma_UnscrambleStoredText(u"abc", &clear));
    EXPECT_FALSE(dma_UnscrambleStoredText(u"ab=c", &clear));
    EXPECT_FALSE(dma_UnscrambleStoredText(u"a*cd", &clear));
    EXPECT_TRUE(dma_UnscrambleStoredText(u"", &clear));
    EXPECT_EQ(clear, "");
}

}  // namespace
