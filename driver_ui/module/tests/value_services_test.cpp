// The pages' small services: number texts and parsing, byte tables, formatted resource texts
// and message boxes, display units, margin quads, font faces, paths and the machine-key check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/common/path_services.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/value_formats.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/registry.h"

namespace {

using namespace shell_test;

// The calls under test hand out buffers from global memory. The two helpers here turn such a
// buffer into a string and release it, so a table of cases can compare plain texts.
class ValueServices : public ShellServices {
protected:
    // Takes over the buffer: the pointer must not be used after the call. A null pointer reads as
    // "(none)".
    static std::u16string take(WCHAR* text)
    {
        std::u16string out = text != nullptr ? text : u"(none)";
        GlobalFree(text);
        return out;
    }
    // A refused number reads as "(failed)", which lets failures stand in the same table as texts;
    // the pointer is not touched in that case.
    static std::u16string fixed(int decimals, BOOL is_signed, DWORD flags, LONG value)
    {
        WCHAR* text = nullptr;
        return FormatFixedPoint(&text, decimals, is_signed, flags, value) ? take(text) : u"(failed)";
    }
};

TEST_F(ValueServices, FixedPointTexts)
{
    struct Case {
        int decimals;
        BOOL is_signed;
        DWORD flags;
        LONG value;
        const char16_t* text;
    };
    // The value is the number without its point, so 105 with two decimals is 1 and a remainder of
    // 5, padded to "05". Flag 0x40 is required, and 0x100 added to it drops a fraction of zero but
    // leaves "1.05" alone. INT_MIN is here because its magnitude, 2147483648, does not fit a LONG
    // and a plain negation would overflow. Decimals run from 1 to 9; both 0 and 10 are refused.
    const Case cases[] = {
        {1, TRUE, 0x140, -50, u"-5"},       // a whole number without its zero fraction
        {1, TRUE, 0x40, -50, u"-5.0"},
        {2, TRUE, 0x40, 105, u"1.05"},      // the fraction keeps its leading zero
        {2, TRUE, 0x140, 105, u"1.05"},
        {1, FALSE, 0x40, -1, u"429496729.5"},  // unsigned: the bits as they are
        {3, TRUE, 0x40, INT_MIN, u"-2147483.648"},
        {9, FALSE, 0x40, 7, u"0.000000007"},
        {1, TRUE, 0x100, 46, u"(failed)"},  // not a fixed-point number
        {0, TRUE, 0x40, 46, u"(failed)"},
        {10, TRUE, 0x40, 46, u"(failed)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixed(c.decimals, c.is_signed, c.flags, c.value), c.text) << c.value << " flags " << c.flags;
}

TEST_F(ValueServices, SettingListsSkipLeadingZerosAndEndAtTheNextZero)
{
    std::vector<BYTE> devmode, settings;
    load_settings(printer, context, devmode, settings);
    // Six settings with consecutive ids, 1834 to 1839, serve as the list.
    WORD ids[6];
    for (WORD i = 0; i < 6; ++i)
        ids[i] = static_cast<WORD>(1834 + i);
    // In the first row the two zeros in front are skipped, 3 and 5 are taken, the next zero ends
    // the list and the 7 is never reached. With nothing but zeros the text is empty.
    const struct {
        LONG values[6];
        const char16_t* text;
    } cases[] = {
        {{0, 0, 3, 5, 0, 7}, u"3,5"},
        {{0, 0, 0, 0, 0, 0}, u""},
        {{12, 0, 0, 0, 0, 9}, u"12"},
        {{1, 2, 3, 4, 5, 6}, u"1,2,3,4,5,6"},
        {{0, 0, 0, 0, 0, 250}, u"250"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(dm_WriteNumber(ids[i], devmode.data(), settings.data(), c.values[i]));
        // The "#" makes sure that an empty result was written by the call and was not there
        // before.
        WCHAR text[32] = {u'#'};
        ASSERT_EQ(FormatSettingList(text, 32, devmode.data(), settings.data(), ids, 6), 1);
        EXPECT_EQ(std::u16string(text), c.text);
    }
    // "1,2,3,4,5,6" needs 12 characters with its end.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(dm_WriteNumber(ids[i], devmode.data(), settings.data(), i + 1));
    WCHAR text[12] = {};
    // Six digits and five commas make 11 characters, so room for 11 leaves none for the
    // terminator.
    EXPECT_EQ(FormatSettingList(text, 11, devmode.data(), settings.data(), ids, 6), 0) << "does not fit";
    EXPECT_EQ(FormatSettingList(text, 12, devmode.data(), settings.data(), ids, 6), 1);
    // One setting that cannot be read fails the whole list, although 1834 before it is readable.
    const WORD unreadable[] = {1834, 0xFFFE};
    EXPECT_EQ(FormatSettingList(text, 12, devmode.data(), settings.data(), unreadable, 2), 0);
    // No ids at all is a success with an empty text, not an error.
    EXPECT_EQ(FormatSettingList(text, 12, devmode.data(), settings.data(), ids, 0), 1);
    EXPECT_EQ(std::u16string(text), u"");
}

TEST_F(ValueServices, Int32TextsAreCheckedBeforeTheyAreRead)
{
    struct Case {
        const char* text;
        int result;
        DWORD value;
    };
    // The range joins the signed and the unsigned one, from -2147483648 to 4294967295, and the
    // result keeps the 32 bits: "-5" gives 0xFFFFFFFB. One step past either end must fail, since
    // 4294967296 would wrap to 0 and -2147483649 to 0x7FFFFFFF. Spaces on either side are refused
    // as well.
    const Case cases[] = {
        {"4294967295", 1, 0xFFFFFFFFu}, {"+4294967295", 1, 0xFFFFFFFFu}, {"-2147483648", 1, 0x80000000u},
        {"0000000001", 1, 1},            {"-5", 1, 0xFFFFFFFBu},           {"42", 1, 42},
        {"4294967296", 0, 0},            {"+4294967296", 0, 0},            {"-2147483649", 0, 0},
        {"12345678901", 0, 0},           {"12a4", 0, 0},                   {"", 0, 0},
        {"-", 0, 0},                     {" 12", 0, 0},                    {"12 ", 0, 0},
    };
    for (const Case& c : cases) {
        LONG value = 77;
        EXPECT_EQ(ParseInt32(c.text, &value), c.result) << c.text;
        // Compared as a DWORD, because the values above 2147483647 come back as negative LONGs.
        if (c.result)
            EXPECT_EQ(static_cast<DWORD>(value), c.value) << c.text;
    }
}

TEST_F(ValueServices, HexByteListsAndTablesOfResourceTexts)
{
    BYTE bytes[8] = {};
    // Blanks and tabs around a number, either letter case and an optional "0x" are all accepted.
    EXPECT_EQ(ParseHexByteList(u"41,5a , 0x7F\t,ff", bytes), 4);
    EXPECT_EQ(bytes[0], 0x41);
    EXPECT_EQ(bytes[1], 0x5A);
    EXPECT_EQ(bytes[2], 0x7F);
    EXPECT_EQ(bytes[3], 0xFF);
    // Without an output the call only counts, which lets a caller size its buffer first.
    EXPECT_EQ(ParseHexByteList(u"1,2,", nullptr), 2) << "a comma that ends the text ends the list";
    EXPECT_EQ(ParseHexByteList(u"", nullptr), 0);
    // 0x100 does not fit a byte, and its low byte 0x00 is what gets stored.
    EXPECT_EQ(ParseHexByteList(u"100", bytes), 1);
    EXPECT_EQ(bytes[0], 0x00) << "one byte of each number";

    // Tables joined from resource texts, four zeros after them; a missing text fails.
    const UINT ids[] = {17, 18, 0};  // "1033" and "0"
    int count = 0;
    BYTE* table = BuildByteTable(ids, &count);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(table[0], 0x33);
    for (int i = 1; i < count; ++i)
        EXPECT_EQ(table[i], 0) << i;
    GlobalFree(table);
    // The first id exists and the second does not: a table begun is given up entirely, with a null
    // pointer and a count of 0.
    const UINT missing[] = {466, 60000, 0};
    EXPECT_EQ(BuildByteTable(missing, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ValueServices, FormattedTextsThatMayHaveBeenCutFail)
{
    WCHAR* text = nullptr;
    // String 711: "These settings were changed as well:\n%1s".
    ASSERT_EQ(LoadFormatString(nullptr, &text, 0, 711, u"Orientation"), 1);
    EXPECT_EQ(take(text), u"These settings were changed as well:\nOrientation");
    const int length = 48;  // the text above
    // The text has 48 characters. Room for 49 would hold it with its terminator, but a result that
    // fills its room cannot be told from one that was cut, so one more character is demanded: 50
    // succeeds and 49 fails.
    ASSERT_EQ(LoadFormatString(nullptr, &text, length + 2, 711, u"Orientation"), 1);
    GlobalFree(text);
    EXPECT_EQ(LoadFormatString(nullptr, &text, length + 1, 711, u"Orientation"), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(LoadFormatString(nullptr, &text, 0, 60000), 0) << "no such string";
    // An argument that would not fit is not left out unseen: the text fails as a whole.
    const std::u16string long_name(40, u'n');
    // The fixed part has 37 characters and the name 40, so 77 characters meet a room of 60.
    EXPECT_EQ(LoadFormatString(nullptr, &text, 60, 711, long_name.c_str()), 0);
    EXPECT_EQ(text, nullptr);
}

TEST_F(ValueServices, MessageBoxesTakeTheirTextsFromTheResourcesOrTheCaller)
{
    // Boxes recorded earlier are thrown away first, so that the count below covers this test
    // alone. The script then supplies the two answers in the order of the calls.
    win32::message_box_take();
    win32::message_box_script({IDOK, IDNO});
    EXPECT_EQ(ShowResourceMessage(nullptr, 265, nullptr, MB_OK, 466, nullptr), IDOK);
    // TEXT_GIVEN in place of a string id makes the call use the pointer behind it; with a real id
    // the pointer may be null.
    EXPECT_EQ(ShowResourceMessage(nullptr, TEXT_GIVEN, u"Caption", MB_YESNO, TEXT_GIVEN, u"Given"), IDNO);
    EXPECT_EQ(ShowResourceMessage(nullptr, 60000, nullptr, MB_OK, 466, nullptr), -1) << "no caption";
    EXPECT_EQ(ShowResourceMessage(nullptr, 265, nullptr, MB_OK, 60000, nullptr), -1) << "no text";
    EXPECT_EQ(ShowResourceMessage(nullptr, 265, nullptr, MB_OK, TEXT_GIVEN, nullptr), -1);
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    // Five calls but two records: the three that lacked a caption or a text answered -1 without
    // showing a box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, resource_string(265));
    EXPECT_EQ(boxes[0].text, u":");
    EXPECT_EQ(boxes[1].caption, u"Caption");
    EXPECT_EQ(boxes[1].text, u"Given");

    char* ansi = nullptr;
    int bytes = 0;
    ASSERT_EQ(WideToAnsi(u"caf\u00e9", &ansi, &bytes), 1);
    // The count leaves out the terminator, and U+00E9 takes a single byte here.
    EXPECT_EQ(bytes, 4);
    WCHAR* wide = nullptr;
    int chars = 0;
    ASSERT_EQ(AnsiToWide(ansi, &wide, &chars), 1);
    EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
    GlobalFree(ansi);
    GlobalFree(wide);
}

TEST_F(ValueServices, UnitsDecimalsAndQuads)
{
    // Our model's measure byte (2) is a U.S. model's: inches, whatever the settings say.
    EXPECT_EQ(GetModelUnitKind(context), UNIT_INCH);
    EXPECT_EQ(GetModelUnitKind(nullptr), -1);
    // The DEVMODE is all zeros, so the inches come from the model and not from a setting in it.
    std::vector<BYTE> devmode(5552, 0);
    EXPECT_EQ(GetUnitKind(devmode.data(), context), UNIT_INCH);
    EXPECT_EQ(UnitKindOfSheetUnit(1), UNIT_INCH);
    EXPECT_EQ(UnitKindOfSheetUnit(0), UNIT_MM);

    struct Case {
        WORD func_id;
        int inch, mm;  // -1: shown without decimal places
    };
    // The first group has one decimal place in inches and none in millimetres, the second two and
    // one. Note that 0 places is a valid answer and differs from -1, where the call itself returns
    // 0.
    const Case cases[] = {{268, 1, 0}, {324, 1, 0}, {460, 2, 1}, {1827, 2, 1}, {1864, 2, 1},
                          {5889, 2, 1}, {5928, 2, 1}, {5929, -1, -1}, {270, -1, -1}};
    for (const Case& c : cases) {
        // 9 is no answer in the table, so a call that succeeds without writing its result is
        // noticed.
        int places = 9;
        EXPECT_EQ(GetDecimalPlaces(c.func_id, UNIT_INCH, &places), c.inch >= 0 ? 1 : 0) << c.func_id;
        if (c.inch >= 0)
            EXPECT_EQ(places, c.inch) << c.func_id;
        EXPECT_EQ(GetDecimalPlaces(c.func_id, UNIT_MM, &places), c.mm >= 0 ? 1 : 0) << c.func_id;
        if (c.mm >= 0)
            EXPECT_EQ(places, c.mm) << c.func_id;
    }
    int places = 0;
    EXPECT_EQ(GetDecimalPlaces(268, 0, &places), 0) << "no such unit kind";

    LONG quad[4] = {1, 2, 3, 4};
    // All four values are passed even for one side; index 2 picks the third, 30, and the other
    // three are ignored.
    ASSERT_EQ(SetQuadValue(quad, 2, 10, 20, 30, 40), 1);
    EXPECT_EQ(quad[2], 30);
    EXPECT_EQ(quad[0], 1) << "one side alone";
    ASSERT_EQ(SetQuadValue(quad, QUAD_ALL_SIDES, 46, 47, 48, 49), 1);
    LONG a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(GetQuadValue(quad, QUAD_ALL_SIDES, &a, &b, &c, &d), 1);
    EXPECT_EQ(a + b + c + d, 46 + 47 + 48 + 49);
    // An index that is neither a side nor QUAD_ALL_SIDES is refused.
    EXPECT_EQ(SetQuadValue(quad, 5, 0, 0, 0, 0), 0);
}

TEST_F(ValueServices, TrueTypeFacesAndModelFontFaces)
{
    // The installed fonts are replaced by a known list for the enumeration, with one raster font
    // that the callback has to leave out.
    gdi::set_installed_fonts({{u"DejaVu Sans", u"Book", u"DejaVu Sans", TRUETYPE_FONTTYPE},
                              {u"Fixed", u"Regular", u"Fixed", RASTER_FONTTYPE},
                              {u"DejaVu Serif", u"Book", u"DejaVu Serif", TRUETYPE_FONTTYPE}});
    // GPTR zeroes the memory, so the list starts with a count of 0 and no first face. The callback
    // receives it through the LPARAM and adds to it on each call.
    auto* list = static_cast<FontNameList*>(GlobalAlloc(GPTR, sizeof(FontNameList)));
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesW(dc, nullptr, CollectTrueTypeFace, reinterpret_cast<LPARAM>(list));
    ReleaseDC(nullptr, dc);
    // The system's fonts come back before the first assertion, since a failed ASSERT leaves the
    // test at once and the made-up list would stay in force for later tests.
    gdi::use_system_fonts();
    ASSERT_EQ(list->face_count, 2);
    ASSERT_NE(list->faces, nullptr);
    EXPECT_EQ(std::u16string(list->faces->face_name), u"DejaVu Sans") << "in the enumeration's order";
    EXPECT_EQ(list->faces->font->lfWidth, 0);
    ASSERT_NE(list->faces->next, nullptr);
    EXPECT_EQ(std::u16string(list->faces->next->face_name), u"DejaVu Serif");
    FreeFontNameList(list);

    WCHAR face[LF_FACESIZE];
    struct Case {
        const char16_t* font;
        const char16_t* override_face;
        const char16_t* face;
    };
    // A model font name maps to a Windows face, unless an override is given, which wins even for a
    // known name such as "Courier". The face has to fit LF_FACESIZE, 32 characters, so a longer
    // one is cut.
    const Case cases[] = {
        {u"Courier", nullptr, u"Courier New"},
        {u"Letter Gothic", nullptr, u"Lucida Console"},
        {u"Univers", nullptr, u"Arial"},
        {u"Courier", u"A face of the model data that runs past the face limit", u"A face of the model data that r"},  // 31 and the terminator
    };
    for (const Case& c : cases) {
        ASSERT_EQ(MapModelFontFace(GetResourceInstance(), face, c.font, c.override_face), 1);
        EXPECT_EQ(std::u16string(face), c.face);
    }
}

TEST_F(ValueServices, PathsAndTexts)
{
    char before[512];
    // A directory can be tested by changing into it, which would move the whole process; the
    // comparison after the three calls rules that out.
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_EQ(IsExistingDirectory(u"c:\\driver"), 1);
    EXPECT_EQ(IsExistingDirectory(u"c:\\driver\\dorvkzir.xrs"), 0) << "a file";
    EXPECT_EQ(IsExistingDirectory(u"c:\\no such folder"), 0);
    char after[512];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after) << "the process's current directory is left alone";

    EXPECT_EQ(std::u16string(PathFileNamePart(u"c:\\a\\b\\file.txt")), u"file.txt");
    EXPECT_EQ(std::u16string(PathFileNamePart(u"file.txt")), u"file.txt");
    // One call has to create the nested folders, not just the last one.
    CreateDirectoryPath(u"c:\\made\\deeper\\deepest");
    EXPECT_EQ(IsExistingDirectory(u"c:\\made\\deeper\\deepest"), 1);

    WCHAR out[64];
    int length = -1;
    ASSERT_EQ(TextBetween(out, &length, u"A4 (Plain paper)", u'(', u')'), 1);
    EXPECT_EQ(std::u16string(out), u"Plain paper");
    EXPECT_EQ(length, 11);
    // Nothing between the brackets is still a find: the call succeeds with length 0, unlike a text
    // without brackets, where it answers 0.
    ASSERT_EQ(TextBetween(out, &length, u"A4 ()", u'(', u')'), 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(std::u16string(out), u"");
    // Input and output are the same array here, so the characters move down by three places within
    // it and the call must cope with the overlap.
    WCHAR same[] = u"x (a (b) c) y";
    ASSERT_EQ(TextBetween(same, &length, same, u'(', u')'), 1);
    EXPECT_EQ(std::u16string(same), u"a (b) c") << "the first open to the last close, in place";
    EXPECT_EQ(TextBetween(out, &length, u"no brackets", u'(', u')'), 0);
    // Both brackets are present but in the wrong order, so the close is looked for only behind the
    // open.
    EXPECT_EQ(TextBetween(out, &length, u"x) (", u'(', u')'), 0) << "no close after the open";
    EXPECT_EQ(TextBetween(out, &length, u"(", u'(', u')'), 0);
}

TEST_F(ValueServices, TheMachineKeyCheckWritesNothing)
{
    HKEY software = nullptr;
    // The key is created if it does not exist yet, so that the check has a key to try and the
    // count of values at the end can be read.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(software);
    EXPECT_EQ(CanWriteMachineKey(), 1);
    // The registry is made read-only for the machine's side to see the check fail. It must be made
    // writable again right away, as the switch would otherwise affect whatever runs next.
    win32::registry_set_machine_writable(false);
    EXPECT_EQ(CanWriteMachineKey(), 0);
    win32::registry_set_machine_writable(true);
    // No probe value was left anywhere on the machine's side.
    for (HKEY key : {HKEY_LOCAL_MACHINE}) {
        DWORD type = 0, size = 0;
        // Only the presence of the value is asked for, with no data buffer; success would mean
        // that a probe was left behind.
        EXPECT_NE(RegQueryValueExW(key, u"WriteCheck", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    }
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(software, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Counting the values of the key catches a leftover under whatever name it was written.
    EXPECT_EQ(values, 0u);
    RegCloseKey(software);
}

}  // namespace
