// The resource source reader and the container it builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/rescomp/rescomp_source.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/win32/icon_resource.h"
#include "platform/win32/resource_table.h"

namespace {

// Compiles short resource sources with rescomp_parse and compares the items it returns, or the
// exact error text when it must refuse. The icon and bitmap tests first write small files into a
// temporary folder and pass that folder as the place to read from. Dialog bytes are read back with
// the dialog template parser, and finished items go through resource_table_build and
// resource_table_parse, so writer and reader are held to the same layout. The last test builds a
// container directly and damages it in steps. Text data is compared through as_text, which joins
// byte pairs, low byte first.
std::u16string as_text(const std::vector<BYTE>& data)
{
    std::u16string out;
    // The test on i + 1 stops before an odd last byte, so data of 5 bytes gives two characters and
    // reads nothing past the end.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        out.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return out;
}

TEST(RescompSource, ReadsStringsAndBytes)
{
    const RescompResult r = rescomp_parse(
        "# comment\n\nstring 16 \"Custom\"\nstring 0x11 \"a\\\"b\\\\c\\n\\u00e9\\u3042\"\n"
        "binary 260 6 hex \"de ad BE ef\"\n",
        "x.rsrc", ".");
    ASSERT_TRUE(r.ok) << r.error;
    // Five lines give three items, because the comment and the blank line add none.
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(as_text(r.items[0].data), u"Custom");
    // Ids may be written in hexadecimal: 0x11 is 17.
    EXPECT_EQ(r.items[1].name, 17u);
    EXPECT_EQ(as_text(r.items[1].data), u"a\"b\\c\n\u00e9\u3042");
    EXPECT_EQ(r.items[2].type, 260u);
    EXPECT_EQ(r.items[2].data, (std::vector<BYTE>{0xde, 0xad, 0xbe, 0xef}));
}

TEST(RescompSource, ErrorsNameTheLine)
{
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"string 70000 \"x\"\n", "x.rsrc:1: expected a string id from 0 to 65535"},
        {"\nstring 1 \"open\n", "x.rsrc:2: unterminated text"},
        {"string 1 \"a\"\nstring 1 \"b\"\n", "x.rsrc:2: type 6 name 1 is given twice"},
        {"string 1 \"\\q\"\n", "x.rsrc:1: unknown escape \\q"},
        {"binary 6 1 hex \"00\"\n", "x.rsrc:1: type 6 holds strings; use a string line"},
        {"binary 10 1 hex \"0\"\n", "x.rsrc:1: bad hexadecimal bytes"},
        {"binary 10 1 file \"missing.bin\"\n", "x.rsrc:1: cannot read ./missing.bin"},
        {"menu 1\n", "x.rsrc:1: unknown item kind 'menu'"},
        {"string 1 \"a\" extra\n", "x.rsrc:1: unexpected text after the item"},
    };
    for (const Case& c : cases) {
        const RescompResult r = rescomp_parse(c.source, "x.rsrc", ".");
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(RescompSource, DialogsBecomeTemplates)
{
    const RescompResult r = rescomp_parse(
        "dialog 100 -4 0 200 0x40 caption \"Pat's \\\"box\\\"\" class \"PatWndClass\" font 8 \"MS Shell Dlg\" style WS_POPUP|WS_CAPTION|DS_MODALFRAME\n"
        "  control EDIT 1001 \"\" 10 10 120 12 style WS_TABSTOP|ES_AUTOHSCROLL exstyle WS_EX_CLIENTEDGE\n"
        "  # a comment inside\n"
        "  control BUTTON 1 \"&OK\" 40 90 50 14 style BS_DEFPUSHBUTTON|~WS_VISIBLE|0x100000\n"
        "end\n"
        "string 5 \"after\"\n",
        "x.rsrc", ".");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].type, ui::kResourceTypeDialog);
    EXPECT_EQ(r.items[0].name, 100u);
    ui::DialogTemplate t;
    // Reading the bytes with the parser of the UI code checks that both sides agree on the layout,
    // not just that the compiler wrote something.
    ASSERT_TRUE(ui::dialog_template_parse(r.items[0].data.data(), r.items[0].data.size(), t));
    EXPECT_EQ(t.x, -4);
    EXPECT_EQ(t.cy, 0x40);
    EXPECT_EQ(t.caption, u"Pat's \"box\"");
    EXPECT_EQ(t.class_name, u"PatWndClass");
    EXPECT_EQ(t.font, u"MS Shell Dlg");
    EXPECT_EQ(t.point_size, 8);
    // The source never names DS_SETFONT; it comes from the font option, and tells a reader of the
    // template that a size and face name follow.
    EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
    ASSERT_EQ(t.controls.size(), 2u);
    EXPECT_EQ(t.controls[0].class_name, u"EDIT");
    EXPECT_EQ(t.controls[0].id, 1001u);
    // WS_CHILD and WS_VISIBLE are added to a control without being written in its style.
    EXPECT_EQ(t.controls[0].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    EXPECT_EQ(t.controls[0].ex_style, WS_EX_CLIENTEDGE);
    EXPECT_EQ(t.controls[1].text, u"&OK");
    // A leading ~ takes a default flag away, here WS_VISIBLE, and a plain number joins the named
    // flags.
    EXPECT_EQ(t.controls[1].style, WS_CHILD | BS_DEFPUSHBUTTON | 0x100000u);
    EXPECT_EQ(t.controls[1].cx, 50);
}

TEST(RescompSource, DialogErrorsNameTheLine)
{
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"control EDIT 1 \"\" 0 0 1 1\n", "x.rsrc:1: a control outside a dialog"},
        {"end\n", "x.rsrc:1: an end outside a dialog or an accelerator table"},
        {"\ndialog 7 0 0 10 10\ncontrol EDIT 1 \"\" 0 0 1 1\n", "x.rsrc:2: dialog 7 has no end"},
        {"dialog 7 0 0 10 10\nstring 1 \"x\"\n", "x.rsrc:2: expected a control or the end of dialog 7"},
        {"dialog 7 0 0 10\n", "x.rsrc:1: expected the dialog's x, y, width and height"},
        {"dialog 7 0 0 10 10 style WS_CHILD|WS_NOPE\nend\n", "x.rsrc:1: unknown flag 'WS_NOPE'"},
        {"dialog 7 0 0 10 10 colour 3\nend\n", "x.rsrc:1: unknown dialog option 'colour'"},
        {"dialog 7 0 0 10 10 class \"\"\nend\n", "x.rsrc:1: a dialog class needs a name"},
        {"dialog 7 0 0 10 10\ncontrol EDIT 1 \"\" 0 0 40000 1\nend\n",
         "x.rsrc:2: expected the control's x, y, width and height"},
        {"dialog 7 0 0 10 10\nend\ndialog 7 0 0 5 5\nend\n", "x.rsrc:4: type 5 name 7 is given twice"},
        {"binary 5 1 hex \"00\"\n", "x.rsrc:1: type 5 holds dialogs; use a dialog block"},
    };
    for (const Case& c : cases) {
        const RescompResult r = rescomp_parse(c.source, "x.rsrc", ".");
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.error, c.error);
    }
}

// An icon file of two pictures, each `picture_size` bytes of the value of its number.
std::vector<BYTE> icon_file(DWORD picture_size)
{
    std::vector<BYTE> file;
    // Copies the value's bytes as they lie in memory, so the file's layout is that of the
    // structures themselves.
    auto put = [&](const auto& value) {
        const auto* bytes = reinterpret_cast<const BYTE*>(&value);
        file.insert(file.end(), bytes, bytes + sizeof value);
    };
    put(ICONDIR{0, 1, 2});
    // The pictures start after the 6-byte head and two 16-byte entries, at 38. With pictures of 40
    // bytes the second starts at 78 and the file ends at 118.
    const DWORD first = sizeof(ICONDIR) + 2 * sizeof(ICONDIRENTRY);
    put(ICONDIRENTRY{16, 16, 0, 0, 1, 32, picture_size, first});
    put(ICONDIRENTRY{32, 32, 0, 0, 1, 32, picture_size, first + picture_size});
    file.insert(file.end(), picture_size, 1);
    file.insert(file.end(), picture_size, 2);
    return file;
}

TEST(RescompSource, IconFilesBecomeADirectoryAndItsPictures)
{
    const std::string folder = ::testing::TempDir() + "rescomp_icons";
    const std::string found = folder + "/made";
    // One call makes both folders, and -p lets it succeed when an earlier run has left them
    // behind.
    ASSERT_EQ(std::system(("mkdir -p " + found).c_str()), 0);
    auto write = [](const std::string& path, const std::vector<BYTE>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Each file lies in only one of the two folders, so finding b.ico proves that the extra folder
    // list is searched. The sizes 40 and 44 show which file a directory entry came from.
    write(folder + "/a.ico", icon_file(40));
    write(found + "/b.ico", icon_file(44));
    const RescompResult r =
        rescomp_parse("icon 252 \"a.ico\"\nicon 253 \"b.ico\"\n", "x.rsrc", folder, {found});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.items.size(), 6u);
    // The pictures of 252, its directory, then those of 253 numbered on, and its directory.
    EXPECT_EQ(r.items[0].type, win32::kResourceTypeIcon);
    // Pictures take ids of their own in order of appearance, starting at 1.
    EXPECT_EQ(r.items[1].name, 2u);
    EXPECT_EQ(r.items[1].data, std::vector<BYTE>(40, 2));
    const win32::ResourceItem& group = r.items[5];
    EXPECT_EQ(group.type, win32::kResourceTypeGroupIcon);
    EXPECT_EQ(group.name, 253u);
    ASSERT_EQ(group.data.size(), sizeof(ICONDIR) + 2 * sizeof(GRPICONDIRENTRY));
    GRPICONDIRENTRY second{};
    // Skips the 6-byte head and the first 14-byte entry to reach offset 20. The entry is copied
    // out because a byte vector promises no alignment for the structure.
    std::memcpy(&second, group.data.data() + sizeof(ICONDIR) + sizeof second, sizeof second);
    EXPECT_EQ(second.bWidth, 32);
    EXPECT_EQ(second.dwBytesInRes, 44u);
    // Icon 252 used picture ids 1 and 2, so the pictures of 253 are 3 and 4. Starting again at 1
    // for each icon would make two pictures share an id.
    EXPECT_EQ(second.nId, 4u);

    std::vector<BYTE> outside = icon_file(40);
    // One byte less leaves 117, while picture 2 needs 78 + 40 = 118.
    outside.resize(outside.size() - 1);
    write(folder + "/short.ico", outside);
    // Seven bytes are enough for the 6-byte head, so this is refused for its content and not for
    // being short.
    write(folder + "/text.ico", {'h', 'e', 'l', 'l', 'o', '!', '!'});
    struct Case {
        const char* source;
        std::string error;
    };
    const Case cases[] = {
        {"icon 1 \"short.ico\"\n", "x.rsrc:1: picture 2 of the icon file lies outside it"},
        {"icon 1 \"text.ico\"\n", "x.rsrc:1: not an icon file: another head"},
        {"icon 1 \"none.ico\"\n", "x.rsrc:1: cannot read " + folder + "/none.ico"},
        {"icon 1 \"a.ico\"\nicon 1 \"a.ico\"\n", "x.rsrc:2: type 14 name 1 is given twice"},
        {"binary 3 3 hex \"00\"\nicon 1 \"a.ico\"\nicon 2 \"a.ico\"\n", "x.rsrc:3: icon picture 3 is given twice"},
    };
    for (const Case& c : cases) {
        // No extra folder is passed here, so the message for none.ico names the path in the
        // source's own folder.
        const RescompResult bad = rescomp_parse(c.source, "x.rsrc", folder);
        EXPECT_FALSE(bad.ok) << c.source;
        EXPECT_EQ(bad.error, c.error);
    }
}

TEST(RescompSource, BitmapFilesBecomePackedDibs)
{
    const std::string folder = ::testing::TempDir() + "rescomp_bitmaps";
    ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
    // 2 x 1 pixels of 24 bits, the rows 2 bytes after the header as some writers leave them.
    std::vector<BYTE> header = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
    header.resize(40, 0);
    // Two pixels of three bytes make 6, and a bitmap row is padded to a multiple of 4, so it takes
    // 8. Each pixel is stored blue, green, red.
    const std::vector<BYTE> row = {0, 0, 255, 255, 255, 255, 0, 0};
    // The 14-byte file header gives the offset of the rows at byte 10: 14 + 40 + 2 = 56. Its size
    // field stays 0, and the file must still be accepted.
    std::vector<BYTE> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 2, 0, 0, 0};
    file.insert(file.end(), header.begin(), header.end());
    // Filler that must not reach the item; the rows have to be found through the offset and not
    // assumed to follow the header.
    file.insert(file.end(), {0xEE, 0xEE});
    file.insert(file.end(), row.begin(), row.end());
    auto write = [](const std::string& path, const std::vector<BYTE>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write(folder + "/a.bmp", file);
    const RescompResult r = rescomp_parse("bitmap 5350 \"a.bmp\"\n", "x.rsrc", folder);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].type, 2u);
    EXPECT_EQ(r.items[0].name, 5350u);
    // The item drops the 14-byte file header and the two filler bytes, leaving 40 + 8 = 48 bytes.
    std::vector<BYTE> packed = header;
    packed.insert(packed.end(), row.begin(), row.end());
    EXPECT_EQ(r.items[0].data, packed) << "the header, then the rows";

    std::vector<BYTE> past = file;
    // Byte 10 is the low byte of the row offset, and 200 lies past the end of this 64-byte file.
    past[10] = 200;  // rows beyond the end
    write(folder + "/past.bmp", past);
    std::vector<BYTE> eight = file;
    // The bit count stands at byte 14 of the info header. With the colour count left 0, 8 bits
    // mean a full table of 256 entries of 4 bytes, 1024 bytes from offset 54, but the rows begin
    // at 56.
    eight[14 + 14] = 8;  // 256 colours would lie over the rows
    write(folder + "/eight.bmp", eight);
    write(folder + "/text.bmp", {'h', 'e', 'l', 'l', 'o'});
    for (const char* bad : {"past.bmp", "eight.bmp"}) {
        const RescompResult e = rescomp_parse(std::string("bitmap 1 \"") + bad + "\"\n", "x.rsrc", folder);
        EXPECT_EQ(e.error, "x.rsrc:1: the bitmap file's header, colours or rows lie outside it") << bad;
    }
    // These sources are compiled only by the loop at the end of the test, after r5.bmp to r7.bmp
    // have been written. That is why the run from 5 to 8 fails at r8.bmp, and why the last two
    // cases reach the id already taken, once inside the run and once at its last id.
    const struct {
        std::string source;
        std::string error;
    } cases[] = {
        {"bitmap 1 \"text.bmp\"\n", "x.rsrc:1: not a bitmap file"},
        {"bitmap 1 \"missing.bmp\"\n", "x.rsrc:1: cannot read " + folder + "/missing.bmp"},
        {"bitmap 70000 \"a.bmp\"\n", "x.rsrc:1: expected a bitmap id from 0 to 65535"},
        {"bitmap 1 \"a.bmp\"\nbitmap 1 \"a.bmp\"\n", "x.rsrc:2: type 2 name 1 is given twice"},
        {"bitmaps 7 5 \"r%d.bmp\"\n", "x.rsrc:1: expected a first and a last bitmap id from 0 to 65535"},
        {"bitmaps 5 7 \"r.bmp\"\n", "x.rsrc:1: the path of a run of bitmaps has no %d"},
        {"bitmaps 5 8 \"r%d.bmp\"\n", "x.rsrc:1: cannot read " + folder + "/r8.bmp"},
        {"bitmap 6 \"a.bmp\"\nbitmaps 5 7 \"r%d.bmp\"\n", "x.rsrc:2: type 2 name 6 is given twice"},
        {"bitmap 7 \"a.bmp\"\nbitmaps 5 7 \"r%d.bmp\"\n", "x.rsrc:2: type 2 name 7 is given twice"},
    };
    for (const int id : {5, 6, 7}) {
        std::vector<BYTE> numbered = file;
        // Byte 56 of the file is byte 40 of the packed item, the first one after the header, which
        // is where the check below looks for the id.
        numbered[14 + 40 + 2] = static_cast<BYTE>(id);  // the first pixel's blue tells them apart
        write(folder + "/r" + std::to_string(id) + ".bmp", numbered);
    }
    const RescompResult run = rescomp_parse("bitmaps 5 7 \"r%d.bmp\"\n", "x.rsrc", folder);
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.items.size(), 3u);
    for (std::size_t i = 0; i < run.items.size(); ++i) {
        EXPECT_EQ(run.items[i].type, 2u);
        EXPECT_EQ(run.items[i].name, 5 + i);
        ASSERT_EQ(run.items[i].data.size(), packed.size());
        EXPECT_EQ(run.items[i].data[40], 5 + i) << "each id reads its own file";
    }
    for (const auto& c : cases)
        EXPECT_EQ(rescomp_parse(c.source, "x.rsrc", folder).error, c.error) << c.source;
}

TEST(RescompSource, LanguagesKeepOneIdApartPerLanguage)
{
    // A language line holds for the items after it until the next one; items before the first are
    // neutral, language 0. The id may be hexadecimal: 0x411 is 1041.
    const RescompResult r = rescomp_parse(
        "string 1 \"neutral\"\nlanguage 1033\nstring 1 \"English\"\ndialog 151 0 0 10 10\nend\n"
        "language 0x411\nstring 1 \"Japanese\"\ndialog 151 0 0 10 10\nend\n",
        "x.rsrc", ".");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.items.size(), 5u);
    EXPECT_EQ(r.items[0].language, 0u);
    EXPECT_EQ(r.items[1].language, 1033u);
    EXPECT_EQ(r.items[2].language, 1033u) << "a dialog takes the language too";
    EXPECT_EQ(r.items[3].language, 1041u);

    const std::string bytes = win32::resource_table_build(r.items);
    // The DWORD vector gives the container 4-byte alignment, which the bytes of a std::string do
    // not promise. Adding 3 rounds up, so 13 bytes would get four DWORDs.
    std::vector<DWORD> aligned((bytes.size() + 3) / 4);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    win32::ResourceTable table;
    ASSERT_TRUE(win32::resource_table_parse(reinterpret_cast<const BYTE*>(aligned.data()), bytes.size(), table));
    EXPECT_EQ(table.count, 5u) << "the same id in three languages is three entries";
    const ResourceTableEntry* ja = win32::resource_table_find_language(table, 6, 1, 1041);
    ASSERT_NE(ja, nullptr);
    // Eight characters of two bytes each, so the stored text has no terminator.
    EXPECT_EQ(ja->size, 16u);
    // A lookup by language does not fall back: string 1 exists as neutral, yet asking for 1036
    // finds nothing.
    EXPECT_EQ(win32::resource_table_find_language(table, 6, 1, 1036), nullptr);
    EXPECT_EQ(win32::resource_table_find(table, 6, 1)->language, 0u) << "any language: the neutral one first";
    // Dialog 151 has no neutral entry, so the lookup without a language settles on one of the
    // others, here 1033 and not 1041.
    EXPECT_EQ(win32::resource_table_find(table, 5, 151)->language, 1033u);

    struct Case {
        const char* source;
        const char* error;
    };
    // The message for a duplicate names the language only when one is set; the neutral duplicates
    // in the other tests are reported without it.
    const Case cases[] = {
        {"language 1033\nstring 1 \"a\"\nstring 1 \"b\"\n", "x.rsrc:3: type 6 name 1 language 1033 is given twice"},
        {"language\n", "x.rsrc:1: expected a language id from 0 to 65535"},
        {"language 70000\n", "x.rsrc:1: expected a language id from 0 to 65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rescomp_parse(c.source, "x.rsrc", ".").error, c.error) << c.source;
}

TEST(RescompSource, AcceleratorTablesAreEightByteEntriesWithTheLastMarked)
{
    const RescompResult r = rescomp_parse(
        "accelerator 111\n  key VK_F5 301 VIRTKEY\n  key \"A\" 0x200 VIRTKEY|CONTROL|SHIFT\n  key 27 2\nend\n", "x.rsrc",
        ".");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].type, 9u);
    EXPECT_EQ(r.items[0].name, 111u);
    // Each entry is four words, low byte first: flags, key, command and padding. Command 301 is
    // 0x012D, stored as 2D 01. The flags 0x0D are VIRTKEY 1, SHIFT 4 and CONTROL 8 together, and
    // 0x80 marks the last entry, whose own flags are empty.
    EXPECT_EQ(r.items[0].data, (std::vector<BYTE>{0x01, 0, 0x74, 0, 0x2D, 0x01, 0, 0,  //
                                                  0x0D, 0, 'A', 0, 0x00, 0x02, 0, 0,   //
                                                  0x80, 0, 27, 0, 2, 0, 0, 0}));

    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"accelerator 1\nend\n", "x.rsrc:2: accelerator table 1 has no key"},
        {"accelerator 1\n key VK_F5 301\n", "x.rsrc:1: accelerator table 1 has no end"},
        {"accelerator 1\n key VK_F5 301 WINKEY\nend\n", "x.rsrc:2: unknown accelerator flag 'WINKEY'"},
        {"accelerator 1\n key \"ab\" 301\nend\n", "x.rsrc:2: a quoted key is one character"},
        {"accelerator 1\n key VK_F5\nend\n", "x.rsrc:2: expected a command id from 0 to 65535"},
        {"accelerator 1\nstring 1 \"a\"\nend\n", "x.rsrc:2: expected a key or the end of accelerator table 1"},
        {"key VK_F5 301\n", "x.rsrc:1: a key outside an accelerator table"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rescomp_parse(c.source, "x.rsrc", ".").error, c.error) << c.source;
}

TEST(ResourceTable, BuiltContainerParsesAndDamageIsRefused)
{
    const std::string bytes = win32::resource_table_build({{6, 1, {'a', 0}}, {10, 2, {1, 2, 3}}});
    alignas(4) BYTE buf[256];
    // Guards the copy below, which does not check the size of the buffer itself.
    ASSERT_LE(bytes.size(), sizeof buf);
    std::copy(bytes.begin(), bytes.end(), buf);
    win32::ResourceTable table;
    ASSERT_TRUE(win32::resource_table_parse(buf, bytes.size(), table));
    const ResourceTableEntry* e = win32::resource_table_find(table, 10, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 3u);
    // Offsets count from the start of the container, so the entry can be used directly as an index
    // into the buffer.
    EXPECT_EQ(buf[e->offset + 2], 3);
    EXPECT_EQ(win32::resource_table_find(table, 10, 3), nullptr);

    // This length stops one byte before the end of the 3-byte item, so the entry no longer fits.
    EXPECT_FALSE(win32::resource_table_parse(buf, e->offset + 2, table)) << "cut short";
    buf[0] = 'Y';
    EXPECT_FALSE(win32::resource_table_parse(buf, bytes.size(), table)) << "wrong marker";
    // Puts the right marker back, so that the next refusal can come only from the damaged entry.
    buf[0] = 'X';
    ResourceTableEntry* entry = reinterpret_cast<ResourceTableEntry*>(buf + sizeof(ResourceTableHeader));
    // A size this large also tests the sum: added to an offset of 0x40 in 32 bits it would wrap to
    // 0x30 and seem to fit.
    entry->size = 0xFFFFFFF0;
    EXPECT_FALSE(win32::resource_table_parse(buf, bytes.size(), table)) << "entry past the end";
}

}  // namespace
