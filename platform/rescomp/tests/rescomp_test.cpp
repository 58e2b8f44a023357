// The resource source reader and the container it builds.
#include <gtest/gtest.h>

#include <string>

#include "platform/rescomp/rescomp_source.h"
#include "platform/win32/resource_table.h"

namespace {

std::u16string as_text(const std::vector<BYTE>& data)
{
    std::u16string out;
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
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(as_text(r.items[0].data), u"Custom");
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
        {"dialog 1\n", "x.rsrc:1: unknown item kind 'dialog'"},
        {"string 1 \"a\" extra\n", "x.rsrc:1: unexpected text after the item"},
    };
    for (const Case& c : cases) {
        const RescompResult r = rescomp_parse(c.source, "x.rsrc", ".");
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(ResourceTable, BuiltContainerParsesAndDamageIsRefused)
{
    const std::string bytes = win32::resource_table_build({{6, 1, {'a', 0}}, {10, 2, {1, 2, 3}}});
    alignas(4) BYTE buf[256];
    ASSERT_LE(bytes.size(), sizeof buf);
    std::copy(bytes.begin(), bytes.end(), buf);
    win32::ResourceTable table;
    ASSERT_TRUE(win32::resource_table_parse(buf, bytes.size(), table));
    const ResourceTableEntry* e = win32::resource_table_find(table, 10, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 3u);
    EXPECT_EQ(buf[e->offset + 2], 3);
    EXPECT_EQ(win32::resource_table_find(table, 10, 3), nullptr);

    EXPECT_FALSE(win32::resource_table_parse(buf, e->offset + 2, table)) << "cut short";
    buf[0] = 'Y';
    EXPECT_FALSE(win32::resource_table_parse(buf, bytes.size(), table)) << "wrong marker";
    buf[0] = 'X';
    ResourceTableEntry* entry = reinterpret_cast<ResourceTableEntry*>(buf + sizeof(ResourceTableHeader));
    entry->size = 0xFFFFFFF0;
    EXPECT_FALSE(win32::resource_table_parse(buf, bytes.size(), table)) << "entry past the end";
}

}  // namespace
