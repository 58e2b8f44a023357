// The texts measured in the ANSI code page and the character and number rules of typed texts,
// under the single-byte code page 1252 and the double-byte code page 932.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"

namespace {

using namespace shell_test;

// The code page set by use() is shared state that outlives a test, so each test picks its own and
// TearDown() sets it back. The edit control lives in a parent window kept in edit_parent, which
// edit_text() and the dialog calls address by the control's id 100.
class TextRules : public ShellServices {
protected:
    void TearDown() override
    {
        // The window goes before the base class takes down its services. DestroyWindow on the
        // parent destroys the edit with it.
        if (edit_parent != nullptr)
            DestroyWindow(edit_parent);
        win32::set_ansi_code_page(0);
        ShellServices::TearDown();
    }
    // A failed assertion here leaves only this helper; the test that called it goes on, with the
    // failure recorded.
    void use(UINT code_page) { ASSERT_TRUE(win32::set_ansi_code_page(code_page)); }
    // Turns the text into its exact ANSI bytes, or "(none)" when a character has no form in the
    // current code page. The string is built from the reported length, so a wrong length shows up
    // in the comparison, and the buffer is released here with GlobalFree.
    static std::string ansi(const std::u16string& text)
    {
        char* bytes = nullptr;
        int length = 0;
        if (!WideToAnsiExact(text.c_str(), &bytes, &length))
            return "(none)";
        std::string out(bytes, static_cast<std::size_t>(length));
        GlobalFree(bytes);
        return out;
    }
    // An edit of id 100 holding the text, with its undo buffer emptied.
    HWND edit_with(const std::u16string& text)
    {
        // edit_parent is overwritten without a look at its old value, so a test that needs a
        // second edit must destroy the first parent itself.
        edit_parent = CreateWindowExW(0, WC_DIALOG, u"page", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                      nullptr);
        HWND edit = CreateWindowExW(0, u"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, edit_parent,
                                    reinterpret_cast<HMENU>(100), nullptr, nullptr);
        // With the buffer empty, an undo can take back only what the test changes after this
        // point.
        SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        return edit;
    }
    std::u16string edit_text() const
    {
        WCHAR text[64] = {};
        GetDlgItemTextW(edit_parent, 100, text, 64);
        return text;
    }
    HWND edit_parent = nullptr;
};

// U+3042 and U+30BD are two bytes in 932 (the second 0x83 0x5C, whose trail byte is a
// backslash); neither has a form in 1252.
TEST_F(TextRules, AnsiFormsAndByteCounts)
{
    struct Case {
        UINT code_page;
        std::u16string text;
        int bytes;  // 0: no exact form
    } cases[] = {
        {1252, u"abc", 3},
        {1252, u"caf\u00E9", 4},
        {1252, u"\u3042", 0},
        {1252, u"\u0100", 0},  // would best-fit to "A"
        {932, u"a\u3042", 3},
        {932, u"\u30BD\u30BD", 4},
        {932, u"caf\u00E9", 0},
        {932, u"", 0},
    };
    for (const Case& c : cases) {
        use(c.code_page);
        EXPECT_EQ(AnsiByteCount(c.text.c_str()), c.bytes) << c.code_page;
        // A count of 0 stands for two cases, no exact form and an empty text, and only the first
        // must make the conversion fail. The empty text is therefore left out of the second check.
        if (c.bytes > 0) {
            EXPECT_EQ(ansi(c.text).size(), static_cast<std::size_t>(c.bytes));
        } else if (!c.text.empty()) {
            EXPECT_EQ(ansi(c.text), "(none)");
        }
    }
    use(932);
    EXPECT_EQ(ansi(u"\u30BD"), "\x83\x5C");
}

// The limit counts bytes, while `cut` only says whether something was removed. In 932 three
// two-byte characters with a limit of 3 keep one character, 2 bytes, as the second would end at
// byte 4.
TEST_F(TextRules, TruncationNeverSplitsADoubleByteCharacter)
{
    struct Case {
        UINT code_page;
        std::u16string text;
        int max;
        std::u16string kept;
        int cut;
    } cases[] = {
        {932, u"abcd\u3042", 5, u"abcd", 1},  // bytes 5 and 6 are one character
        {932, u"abc\u3042", 5, u"abc\u3042", 0},
        {932, u"\u3042\u3044\u3046", 3, u"\u3042", 1},
        {932, u"\u3042", 0, u"", 1},
        {1252, u"abcdef", 5, u"abcde", 1},
        {1252, u"abc", 5, u"abc", 0},
    };
    for (const Case& c : cases) {
        use(c.code_page);
        // The call shortens the text in place, so each row works on a copy. The string's own size
        // does not change; reading it through c_str() stops at the new terminator.
        std::u16string text = c.text;
        // Starting from -1 shows that the call writes 0 when nothing was cut.
        int cut = -1;
        ASSERT_EQ(TruncateToAnsiBytes(c.max, text.data(), &cut), 1);
        EXPECT_EQ(std::u16string(text.c_str()), c.kept) << c.code_page << " max " << c.max;
        EXPECT_EQ(cut, c.cut);
    }
    use(1252);
    // A text that cannot be converted exactly has no byte count to cut by, so the call answers 0
    // even though a limit of 5 would be roomy enough for three characters.
    std::u16string wide = u"ab\u3042";
    int cut = -1;
    EXPECT_EQ(TruncateToAnsiBytes(5, wide.data(), &cut), 0);
    EXPECT_EQ(wide, u"ab\u3042") << "left alone";
}

TEST_F(TextRules, RemovedCharactersLeaveDoubleByteCharactersWhole)
{
    const WCHAR kFileNameChars[] = u"\\/:,;*?\"<>|";
    use(932);
    // The text is "a", a real backslash, U+30BD, ":" and "b". In 932 it holds the byte 0x5C twice,
    // once as the backslash and once as a trail byte, and only the first may go.
    std::u16string text = u"a\\\u30BD:b";
    ASSERT_EQ(RemoveCharacters(text.data(), kFileNameChars), 1);
    EXPECT_EQ(std::u16string(text.c_str()), u"a\u30BDb") << "the trail byte 0x5C is no backslash";
    use(1252);
    text = u"x|y?\u00E9";
    ASSERT_EQ(RemoveCharacters(text.data(), kFileNameChars), 1);
    EXPECT_EQ(std::u16string(text.c_str()), u"xy\u00E9");
    // The character to remove is the very one in the text, yet the call succeeds and removes
    // nothing.
    text = u"\u00E9\u00E9";
    ASSERT_EQ(RemoveCharacters(text.data(), u"\u00E9"), 1);
    EXPECT_EQ(std::u16string(text.c_str()), u"\u00E9\u00E9") << "characters above 0x7F never match";
    // U+3042 has no form in 1252, which makes the call fail as a whole.
    text = u"a\u3042";
    EXPECT_EQ(RemoveCharacters(text.data(), kFileNameChars), 0);
}

TEST_F(TextRules, NumbersArePreparedByTheirFlags)
{
    // `length` goes in as the length of the text and comes back without a sign that was taken off,
    // but with the decimal point still counted: "-12.5" goes in as 5, gives the digits "125" and
    // comes back as 4.
    struct Case {
        WORD flags;
        int decimals;
        const char* text;
        int answer;
        const char* digits;
        int length;  // after
    } cases[] = {
        {0x51, 1, "-12.5", 1, "125", 4},
        {0x51, 1, "+12.5", 1, "125", 4},
        {0x51, 1, "1.2.5", 0, nullptr, 5},
        {0x51, 1, "1.25", 0, nullptr, 4},
        {0x251, 1, "1.25", 1, "125", 4},
        {0x21, 0, "-5", 0, nullptr, 2},
        {0x01, 0, "-5", 1, "-5", 2},
        {0x00, 0, "-5", 1, "-5", 2},
        {0x11, 0, "-", 0, nullptr, 0},
        {0x40, 2, ".", 0, nullptr, 1},
        {0x40, 2, "7", 1, "7", 1},
    };
    for (const Case& c : cases) {
        char buffer[16] = {};
        int length = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(PrepareNumberText(c.flags, c.decimals, c.text, &length, buffer), c.answer) << c.text;
        if (c.digits != nullptr) {
            EXPECT_STREQ(buffer, c.digits) << c.text;
        }
        EXPECT_EQ(length, c.length) << c.text;
    }
}

TEST_F(TextRules, CharacterRulesCountBytesAndSpaces)
{
    // Each table is a list of string ids ended by 0, and the strings hold the character codes. A
    // null pointer means that no table is checked, whereas a list with nothing but the 0 is a
    // table that admits no character.
    static const UINT kNumberChars[] = {9219, 0};
    static const UINT kPrintable[] = {9235, 9220, 0};       // 20-7E, A1-DF
    static const UINT kWideSymbols[] = {9233, 0};          // 8140 to 84BE
    static const UINT kNone[] = {0};
    static const UINT kMissing[] = {9999, 0};
    struct Case {
        UINT code_page;
        std::u16string text;
        const UINT* single;
        const UINT* wide;
        WORD flags;
        int decimals;
        int passes;
    } cases[] = {
        {1252, u"   ", nullptr, nullptr, 0x100, 0, 0},
        {1252, u" a ", nullptr, nullptr, 0x100, 0, 1},
        {1252, u"", nullptr, nullptr, 0x100, 0, 0},
        {1252, u"", nullptr, nullptr, 0x200, 0, 1},
        {1252, u"\u3042", nullptr, nullptr, 0, 0, 0},
        {1252, u"12", kNumberChars, nullptr, 0x102, 0, 1},
        {1252, u"1a", kNumberChars, nullptr, 0x102, 0, 0},
        {1252, u"-1.5", kNumberChars, nullptr, 0x51, 1, 1},
        {1252, u"-1.5", kNumberChars, nullptr, 0x61, 1, 0},
        {1252, u"ab", kMissing, nullptr, 0, 0, 0},
        {932, u"\uFF21b", kPrintable, kWideSymbols, 0x102, 0, 1},   // 0x8260 in the range
        {932, u"\u6F22", kPrintable, kWideSymbols, 0x102, 0, 0},    // 0x8ABF outside it
        {932, u"\u6F22", kPrintable, nullptr, 0x102, 0, 1},         // no double-byte table
        {932, u"\u3042", kPrintable, kNone, 0x102, 0, 0},           // an empty one
        {932, u"\u3000\u3000", nullptr, nullptr, 0x100, 0, 0},      // double-byte spaces only
        {932, u"\u3000 a", nullptr, nullptr, 0x100, 0, 1},
        {932, u"\u00E9", nullptr, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        use(c.code_page);
        // The case number in the message is the distance of the row from the start of the array.
        EXPECT_EQ(ValidateTextChars(c.text.c_str(), c.single, c.wide, nullptr, nullptr, c.flags, c.decimals),
                  c.passes)
            << c.code_page << " case " << (&c - cases);
    }
    // Forbidden bytes are listed one by one: "30,39" forbids "0" and "9" only.
    static const UINT kNoZeroNorNine[] = {9221, 0};
    use(1252);
    EXPECT_EQ(ValidateTextChars(u"a0b", nullptr, nullptr, kNoZeroNorNine, nullptr, 0, 0), 0);
    // "5" is 0x35 and lies between 0x30 and 0x39, so this text would fail if the two bytes were
    // read as a range.
    EXPECT_EQ(ValidateTextChars(u"a5b", nullptr, nullptr, kNoZeroNorNine, nullptr, 0, 0), 1);
    // A forbidden double-byte character, given as lead and trail byte.
    static const UINT kNoWideSymbol[] = {9233, 0};  // 0x8140 and 0x84BE
    use(932);
    EXPECT_EQ(ValidateTextChars(u"a\u3000", nullptr, nullptr, nullptr, kNoWideSymbol, 0, 0), 0);
    // U+3042 is 0x82A0, between the two listed characters. The same string 9233 admits it as a
    // range of allowed characters but does not forbid it here.
    EXPECT_EQ(ValidateTextChars(u"a\u3042", nullptr, nullptr, nullptr, kNoWideSymbol, 0, 0), 1);
}

TEST_F(TextRules, DoubleByteTablesReadBothForms)
{
    static const UINT kMarked[] = {9233, 0};  // "8140,DB:84BE"
    BYTE* table = nullptr;
    int count = 0;
    ASSERT_TRUE(BuildDoubleByteTable(kMarked, &table, &count));
    // The count is in bytes: two characters, each with its lead and trail byte. The "DB:" prefix
    // leaves no trace in the table.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(table, "\x81\x40\x84\xBE", 4), 0);
    GlobalFree(table);
    static const UINT kMissing[] = {9999, 0};
    EXPECT_FALSE(BuildDoubleByteTable(kMissing, &table, &count));
}

TEST_F(TextRules, DialogTextsAreLimitedInBytes)
{
    use(932);
    // The text takes 6 bytes in 932. A limit of 5 would split the last character, so 4 bytes
    // remain.
    edit_with(u"ab\u3042\u3044");
    WCHAR* text = nullptr;
    EXPECT_EQ(GetDlgTextLimited(edit_parent, 100, 5, nullptr, &text, DLG_TEXT_EDIT), DLG_TEXT_CUT);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(edit_text(), u"ab\u3042");
    // The first call shortened the control and handed out no text; asking again finds a text that
    // fits and returns it in a buffer the caller frees.
    EXPECT_EQ(GetDlgTextLimited(edit_parent, 100, 5, nullptr, &text, DLG_TEXT_EDIT), DLG_TEXT_FITS);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"ab\u3042");
    GlobalFree(text);
    // The next edit_with() replaces edit_parent, after which TearDown() could no longer reach this
    // window.
    DestroyWindow(edit_parent);

    // A character without an ANSI form: the last change undone, or the fallback shown.
    use(1252);
    HWND edit = edit_with(u"abc");
    SendMessageW(edit, EM_SETSEL, 3, 3);
    // TRUE makes the replacement undoable, which the restore below depends on.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"\u3042"));
    EXPECT_EQ(GetDlgTextLimited(edit_parent, 100, 10, nullptr, &text, DLG_TEXT_EDIT), DLG_TEXT_RESTORED);
    EXPECT_EQ(edit_text(), u"abc");
    // An undo can itself be undone in an edit control, so a buffer left filled would let the user
    // bring the refused character back.
    EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
    // Setting the whole text clears the undo buffer, so there is no last change to take back and
    // the fallback "old" has to serve.
    SetWindowTextW(edit, u"x\u3042");
    EXPECT_EQ(GetDlgTextLimited(edit_parent, 100, 10, u"old", &text, DLG_TEXT_EDIT), DLG_TEXT_RESTORED);
    EXPECT_EQ(edit_text(), u"old");
    EXPECT_EQ(GetDlgTextLimited(edit_parent, 100, 10, nullptr, &text, 2), -1) << "another kind";
    EXPECT_EQ(GetDlgTextLimited(edit_parent, 101, 10, nullptr, &text, DLG_TEXT_EDIT), -1) << "no control";
}

}  // namespace
