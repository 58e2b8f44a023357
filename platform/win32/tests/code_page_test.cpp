// Code-page conversions: sizes, substitutions, errors and the process ANSI code page.
#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>
#include <string>

#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"

namespace {

// Restores the default ANSI code page after each test.
class CodePage : public ::testing::Test {
protected:
    // The ANSI code page outlives a single test, so a page left at 932 would break tests that
    // expect 1252.
    void TearDown() override { win32::set_ansi_code_page(0); }

    // Converts in two passes: a null buffer asks for the size, then the second call must write
    // exactly that many units. The length is passed explicitly, so a zero byte is converted like
    // the others and no terminator is counted. A refused conversion gives an empty string.
    static std::u16string to_wide(UINT cp, const std::string& bytes, DWORD flags = 0)
    {
        const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::u16string out(static_cast<std::size_t>(n), u'\0');
        if (n > 0) {
            EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
        }
        return out;
    }
    // The same two passes in the other direction. `used` goes to both calls, so the caller sees
    // what the writing call stored. For UTF-8 leave both `used` and `def` null, since that page
    // refuses them with ERROR_INVALID_PARAMETER.
    static std::string to_bytes(UINT cp, const std::u16string& text, BOOL* used = nullptr, const char* def = nullptr)
    {
        const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, def, used);
        std::string out(static_cast<std::size_t>(n), '\0');
        if (n > 0) {
            EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, def, used), n);
        }
        return out;
    }
};

struct RoundTrip {
    UINT code_page;
    std::string bytes;
    std::u16string text;
};

TEST_F(CodePage, ConvertsBothWays)
{
    // Each row must convert without loss in both directions, so a byte that is merely replaced on
    // decoding does not belong here.
    const RoundTrip cases[] = {
        {1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
        {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // bytes iconv leaves undefined
        {932, "\x82\xA0\x41\xB1", u"\u3042A\uFF71"},                        // hiragana, ASCII, half-width kana
        {932, "\x80\xA0\xFD", u"\u0080\uF8F0\uF8F1"},
        {65001, "\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u20AC\U0001F600"},
        {1251, "\xC0\xE1", u"\u0410\u0431"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.code_page);
        EXPECT_EQ(to_wide(c.code_page, c.bytes), c.text);
        EXPECT_EQ(to_bytes(c.code_page, c.text), c.bytes);
    }
}

// iconv's own answer for one byte, decoded alone and flushed: its UTF-16 units.
std::u16string iconv_decode_byte(iconv_t cd, unsigned char byte)
{
    char in_byte = static_cast<char>(byte);
    char* in = &in_byte;
    std::size_t in_left = 1;
    char16_t out[4];
    char* outp = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    // The descriptor is reused for many bytes, so it is put back to its initial state first; a
    // letter held over from the previous byte would otherwise show up in this answer.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The second call, with null input, flushes a character that the decoder holds back while it
    // waits for a combining accent. Without it such a letter would look undefined.
    if (iconv(cd, &in, &in_left, &outp, &out_left) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outp, &out_left) == static_cast<std::size_t>(-1))
        return u"";
    // `out_left` counts bytes while the string counts 16-bit units: with 6 of the 8 bytes left, 2
    // were written, which is 1 unit.
    return std::u16string(out, (sizeof out - out_left) / 2);
}

// iconv's bytes for one character; empty when it has none.
std::string iconv_encode(iconv_t cd, char32_t cp)
{
    // iconv reads the character straight from memory, so the descriptor must be opened for UTF-32
    // in the host's byte order; the callers here use UTF-32LE.
    char* in = reinterpret_cast<char*>(&cp);
    std::size_t in_left = sizeof cp;
    char out[8];
    char* outp = out;
    std::size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &outp, &out_left) == static_cast<std::size_t>(-1)) return "";
    return std::string(out, sizeof out - out_left);
}

// Every single-byte code page converts each of its 256 bytes as iconv does it alone, and each
// character back to iconv's byte; the five bytes of 1252 that iconv leaves undefined and
// Windows maps are the only difference. The whole run of bytes decodes as the bytes do one by
// one.
TEST_F(CodePage, SingleBytePagesMatchIconvOverEveryByte)
{
    struct Page {
        UINT code_page;
        const char* iconv_name;
    };
    const Page pages[] = {
        {437, "CP437"},     {850, "CP850"},   {852, "CP852"},   {866, "CP866"},     {874, "CP874"},
        {1250, "CP1250"},   {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"},   {1254, "CP1254"},
        {1255, "CP1255"},   {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},   {10000, "MACINTOSH"},
        {20127, "ASCII"},   {28591, "ISO-8859-1"},
    };
    const std::u16string windows_1252_extras = u"\u0081\u008D\u008F\u0090\u009D";
    for (const Page& page : pages) {
        SCOPED_TRACE(page.code_page);
        // Naming the byte order keeps iconv from putting a byte order mark before the output,
        // which would be counted as an extra unit.
        iconv_t decoder = iconv_open("UTF-16LE", page.iconv_name);
        iconv_t encoder = iconv_open(page.iconv_name, "UTF-32LE");
        ASSERT_NE(decoder, reinterpret_cast<iconv_t>(-1));
        ASSERT_NE(encoder, reinterpret_cast<iconv_t>(-1));
        std::string all;
        std::u16string all_expected;
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(b);
            const std::string byte(1, static_cast<char>(b));
            std::u16string expected = iconv_decode_byte(decoder, static_cast<unsigned char>(b));
            // Where iconv has no answer for one of these five bytes, the expected character has
            // the byte's own value, such as 0x81 to U+0081. Other pages keep the empty answer.
            if (expected.empty() && page.code_page == 1252 && windows_1252_extras.find(static_cast<char16_t>(b)) != std::u16string::npos)
                expected = std::u16string(1, static_cast<char16_t>(b));
            // Exactly one UTF-16 unit counts as a defined byte. Otherwise the lenient call must
            // give "?" and the strict one must fail with 0.
            const bool defined = expected.size() == 1;
            EXPECT_EQ(to_wide(page.code_page, byte), defined ? expected : u"?");
            EXPECT_EQ(MultiByteToWideChar(page.code_page, MB_ERR_INVALID_CHARS, byte.data(), 1, nullptr, 0), defined ? 1 : 0);
            if (defined) {
                // The expected bytes come from encoding the character with iconv rather than from
                // the original byte, so the test follows iconv's choice.
                std::string bytes = iconv_encode(encoder, expected[0]);
                if (bytes.empty()) bytes = byte;  // one of 1252's extras
                // Starting at TRUE proves that the conversion clears the flag when no substitute
                // was needed.
                BOOL used = TRUE;
                EXPECT_EQ(to_bytes(page.code_page, expected, &used), bytes);
                EXPECT_FALSE(used);
            }
            all += byte;
            all_expected += defined ? expected : u"?";
        }
        // Decoding the 256 bytes in one call catches state carried from one byte to the next,
        // which the single-byte checks above cannot see.
        EXPECT_EQ(to_wide(page.code_page, all), all_expected);
        iconv_close(decoder);
        iconv_close(encoder);
    }
}

// A code page whose iconv decoder holds a letter back for a following accent still gives
// every byte its character (a text is not cut short), and a composed letter it has no byte for
// is written as iconv writes it, letter and accent.
TEST_F(CodePage, VietnameseLettersDecodeByteForByteAndComposedOnesEncodeAsIconvDoes)
{
    // The last letter matters most here: no further byte follows to release it from a decoder that
    // holds letters back.
    EXPECT_EQ(to_wide(1258, "Viet"), u"Viet");
    EXPECT_EQ(to_wide(1255, "abc"), u"abc");
    iconv_t encoder = iconv_open("CP1258", "UTF-32LE");
    ASSERT_NE(encoder, reinterpret_cast<iconv_t>(-1));
    const std::string composed = iconv_encode(encoder, 0x1EA0);  // A with dot below
    iconv_close(encoder);
    // Confirms that iconv really splits the letter into two bytes; with a single byte the
    // comparison below would not exercise the split.
    EXPECT_EQ(composed.size(), 2u);
    BOOL used = TRUE;
    EXPECT_EQ(to_bytes(1258, u"\u1EA0", &used), composed);
    // Writing a letter and its accent separately loses nothing, so it does not count as using the
    // default character, unlike the ideograph below.
    EXPECT_FALSE(used);
    EXPECT_EQ(to_bytes(1258, u"\u4E00", &used), "?");
    EXPECT_TRUE(used);
}

TEST_F(CodePage, AnsiIs1252ByDefaultAndCanBeSetTo932)
{
    EXPECT_EQ(GetACP(), 1252u);
    // The same two bytes are two characters under 1252 and a single one under 932 below, which
    // shows that CP_ACP is looked up at the time of the call.
    EXPECT_EQ(to_wide(CP_ACP, "\x82\xA0"), u"\u201A\u00A0");
    EXPECT_FALSE(IsDBCSLeadByte(0x82));

    ASSERT_TRUE(win32::set_ansi_code_page(932));
    EXPECT_EQ(GetACP(), 932u);
    // Setting the ANSI page moves the OEM page too.
    EXPECT_EQ(GetOEMCP(), 932u);
    EXPECT_EQ(to_wide(CP_ACP, "\x82\xA0"), u"\u3042");
    // Byte count and character count differ under a double-byte code page.
    EXPECT_EQ(to_bytes(CP_ACP, u"\u3042\u3044a").size(), 5u);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));

    // Neither an unknown number nor the placeholder CP_OEMCP is accepted as the ANSI page, and a
    // refused call leaves 932 in force.
    EXPECT_FALSE(win32::set_ansi_code_page(12345));
    EXPECT_FALSE(win32::set_ansi_code_page(CP_OEMCP));
    EXPECT_EQ(GetACP(), 932u);
}

TEST_F(CodePage, LeadBytesFollowTheCodePage)
{
    struct Case {
        UINT code_page;
        BYTE byte;
        BOOL lead;
    };
    // The 932 rows probe the edges of its two lead-byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC.
    // UTF-8 has multi-byte characters but no lead bytes in this sense, so 0xE2 answers FALSE.
    const Case cases[] = {
        {932, 0x81, TRUE}, {932, 0x9F, TRUE},  {932, 0xA0, FALSE}, {932, 0xDF, FALSE},
        {932, 0xE0, TRUE}, {932, 0xFC, TRUE},  {932, 0xFD, FALSE}, {932, 0x41, FALSE},
        {936, 0xFE, TRUE}, {949, 0x80, FALSE}, {1252, 0x81, FALSE}, {65001, 0xE2, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDBCSLeadByteEx(c.code_page, c.byte), c.lead) << c.code_page << " " << int(c.byte);
    SetLastError(0);
    EXPECT_FALSE(IsDBCSLeadByteEx(4242, 0x81));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CodePage, TerminatedInputCountsTheTerminator)
{
    // A length of -1 means the input ends at its terminator, which is converted and counted as
    // well: 3 letters + 1 = 4.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
    WCHAR buf[4] = {1, 1, 1, 1};
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, buf, 4), 4);
    EXPECT_EQ(std::u16string(buf), u"abc");
    // The accented letter takes 2 bytes in UTF-8 and the terminator 1.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
}

TEST_F(CodePage, ShortBufferAndBadArgumentsFail)
{
    // Both buffers are deliberately small: "abc" needs 3 units where 2 are offered, and the kana
    // needs 2 bytes where its call offers 1.
    WCHAR wbuf[2];
    char buf[2];
    BOOL used = FALSE;
    struct Case {
        const char* what;
        // Each call is wrapped so that the loop can clear the last error just before it runs.
        std::function<int()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"short wide", [&] { return MultiByteToWideChar(1252, 0, "abc", 3, wbuf, 2); }, ERROR_INSUFFICIENT_BUFFER},
        {"null input", [&] { return MultiByteToWideChar(1252, 0, nullptr, 3, wbuf, 2); }, ERROR_INVALID_PARAMETER},
        {"empty input", [&] { return MultiByteToWideChar(1252, 0, "abc", 0, wbuf, 2); }, ERROR_INVALID_PARAMETER},
        {"unknown page", [&] { return MultiByteToWideChar(4242, 0, "abc", 3, nullptr, 0); }, ERROR_INVALID_PARAMETER},
        {"utf8 flags", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, nullptr, 0); },
         ERROR_INVALID_FLAGS},
        {"short bytes", [&] { return WideCharToMultiByte(932, 0, u"\u3042", 1, buf, 1, nullptr, nullptr); },
         ERROR_INSUFFICIENT_BUFFER},
        {"utf8 default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"null wide", [&] { return WideCharToMultiByte(1252, 0, nullptr, 1, nullptr, 0, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Without this reset, an error left by the previous row could pass for the one expected
        // here.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST_F(CodePage, UnmappableCharactersTakeTheDefault)
{
    BOOL used = FALSE;
    EXPECT_EQ(to_bytes(1252, u"a\u3042b", &used), "a?b");
    EXPECT_TRUE(used);
    // `used` is still TRUE from the previous call, so this also checks that a clean conversion
    // resets it.
    EXPECT_EQ(to_bytes(1252, u"ab", &used), "ab");
    EXPECT_FALSE(used);
    EXPECT_EQ(to_bytes(1252, u"\u3042", &used, "#"), "#");
    // A surrogate without its partner is replaced by one default character, and the text after it
    // goes on normally.
    EXPECT_EQ(to_bytes(1252, u"x\xD800y", &used), "x?y");  // a lone surrogate
    // UTF-8 has no "?" fallback here: the lone surrogate becomes U+FFFD, written as three bytes.
    // With WC_ERR_INVALID_CHARS the same text is refused instead.
    EXPECT_EQ(to_bytes(CP_UTF8, u"x\xDC00"), "x\xEF\xBF\xBD");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"x\xDC00", 2, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(CodePage, UndecodableBytesAreReplacedOrRefused)
{
    struct Case {
        UINT code_page;
        std::string bytes;
        std::u16string text;
    };
    // The number of replacements is part of the contract: the two bytes of the overlong form give
    // two, while the three-byte surrogate and the truncated sequence give one each. Page 932
    // substitutes U+30FB instead of U+FFFD. The literal "a\xFF" "b" is split because the b would
    // otherwise be read as another hex digit.
    const Case cases[] = {
        {65001, "a\xFF" "b", u"a\uFFFDb"},
        {65001, "\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong form
        {65001, "\xED\xA0\x80", u"\uFFFD"},          // encoded surrogate
        {65001, "\xE2\x82", u"\uFFFD"},              // cut short
        {932, "\x82", u"\u30FB"},                     // lead byte at the end
        {932, "\x82\x20", u"\u30FB "},                // the bad trail is read on its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_page);
        EXPECT_EQ(to_wide(c.code_page, c.bytes), c.text);
        SetLastError(0);
        // The bytes that were replaced above must make the whole call fail under the strict flag,
        // even when it only asks for the size.
        EXPECT_EQ(MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                      static_cast<int>(c.bytes.size()), nullptr, 0),
                  0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST_F(CodePage, ValidCodePages)
{
    EXPECT_TRUE(IsValidCodePage(1252));
    EXPECT_TRUE(IsValidCodePage(932));
    EXPECT_TRUE(IsValidCodePage(CP_UTF8));
    // CP_ACP stands for whichever page is current and is not itself a page number, so it is not
    // valid here although conversions accept it.
    EXPECT_FALSE(IsValidCodePage(CP_ACP));
    EXPECT_FALSE(IsValidCodePage(4242));
}

}  // namespace
