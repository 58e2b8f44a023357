// Font families of the display: one call per family, one per style of a named family, records
// filled as a caller reads them, stops and nested enumerations, and the desktop's own fonts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/gdi/gdi_fonts.h"

namespace {

// What one callback was given, copied into strings and numbers of its own so that the tests can
// read it after the enumeration has returned.
struct Seen {
    std::u16string face, full_name, style;
    DWORD type;
    LONG weight;
    BYTE italic;
    BYTE pitch;
};

// Travels to the callback through the LPARAM, so it must outlive the enumeration call.
struct Collector {
    std::vector<Seen> seen;
    size_t stop_after = 0;  // 0: never stop
};

int collect(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD type, LPARAM data)
{
    auto* c = reinterpret_cast<Collector*>(data);
    // The enumeration passes a LOGFONTW that is the first member of an ENUMLOGFONTW, so the same
    // address also gives the full and style names.
    const auto* record = reinterpret_cast<const ENUMLOGFONTW*>(font);
    c->seen.push_back({font->lfFaceName, record->elfFullName, record->elfStyle, type, font->lfWeight, font->lfItalic,
                       metric->tmPitchAndFamily});
    // The count is tested after the push: a limit of 1 records one font and then answers 0. The
    // enumeration stops at a 0 and returns the callback's last answer.
    return c->stop_after && c->seen.size() >= c->stop_after ? 0 : 1;
}

class GdiFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Four styles in three families: Sans has two, Fixed and Mono one each, and Fixed is the
        // one raster font. The expected counts below all rest on this table.
        gdi::set_installed_fonts({
            {u"Sans", u"Regular", u"Sans", TRUETYPE_FONTTYPE, 400, 0, 0x20},
            {u"Sans", u"Bold Italic", u"Sans Bold Italic", TRUETYPE_FONTTYPE, 700, 1, 0x20},
            {u"Fixed", u"Regular", u"Fixed", RASTER_FONTTYPE, 400, 0, 0x30},
            {u"Mono", u"Book", u"Mono Book", TRUETYPE_FONTTYPE, 400, 0, 0x30},
        });
        dc = GetDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override
    {
        ReleaseDC(nullptr, dc);
        // The font table is shared by the process, so it is put back for whatever runs next.
        gdi::use_system_fonts();
    }
    HDC dc = nullptr;
};

TEST_F(GdiFonts, FamiliesOnceAndTheStylesOfANamedFamily)
{
    Collector families;
    // A null family name asks for one call per family, so Sans appears once for its two styles.
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, collect, reinterpret_cast<LPARAM>(&families)), 1);
    ASSERT_EQ(families.seen.size(), 3u);
    EXPECT_EQ(families.seen[0].face, u"Sans");
    EXPECT_EQ(families.seen[0].style, u"Regular") << "a family is reported by its first style";
    EXPECT_EQ(families.seen[1].type, static_cast<DWORD>(RASTER_FONTTYPE));
    EXPECT_EQ(families.seen[2].face, u"Mono");

    Collector styles;
    EXPECT_EQ(EnumFontFamiliesW(dc, u"sANS", collect, reinterpret_cast<LPARAM>(&styles)), 1);
    ASSERT_EQ(styles.seen.size(), 2u) << "family names compare without regard to case";
    const Seen& bold = styles.seen[1];
    EXPECT_EQ(bold.face, u"Sans");
    EXPECT_EQ(bold.full_name, u"Sans Bold Italic");
    EXPECT_EQ(bold.style, u"Bold Italic");
    EXPECT_EQ(bold.type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
    EXPECT_EQ(bold.weight, 700);
    EXPECT_EQ(bold.italic, 1);
    // The installed pitch of 0x20 does not contain the TMPF_TRUETYPE bit, so the enumeration must
    // add it from the font's type.
    EXPECT_NE(bold.pitch & TMPF_TRUETYPE, 0);

    Collector none;
    // An unknown family makes no callback and still returns 1, so only the empty list shows that
    // nothing matched.
    EXPECT_EQ(EnumFontFamiliesW(dc, u"Nowhere", collect, reinterpret_cast<LPARAM>(&none)), 1);
    EXPECT_TRUE(none.seen.empty());
}

TEST_F(GdiFonts, ACallbackStopsTheEnumerationAndMayEnumerateAgain)
{
    Collector first{{}, 1};
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, collect, reinterpret_cast<LPARAM>(&first)), 0);
    EXPECT_EQ(first.seen.size(), 1u);

    // The stamp editor's way: for each family, the fonts of that family.
    struct Nested {
        // The callback is a plain function pointer and can capture nothing, so the DC for the
        // inner enumeration travels with the collector.
        HDC dc;
        Collector fonts;
    } nested{dc, {}};
    auto per_family = [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) -> int {
        auto* n = reinterpret_cast<Nested*>(data);
        // The inner result becomes the outer callback's answer, so an inner enumeration that was
        // stopped would stop the outer one too.
        return EnumFontFamiliesW(n->dc, font->lfFaceName, collect, reinterpret_cast<LPARAM>(&n->fonts));
    };
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, per_family, reinterpret_cast<LPARAM>(&nested)), 1);
    // Two styles of Sans, one of Fixed and one of Mono, gathered over three inner enumerations.
    EXPECT_EQ(nested.fonts.seen.size(), 4u);

    // A missing DC or callback gives 0, the same value as a stopped enumeration.
    EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&first)), 0);
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, nullptr, 0), 0);
}

TEST_F(GdiFonts, TheDesktopsFontsAreListedOncePerFamily)
{
    // Replaces the table from SetUp. What is installed varies by machine, so the checks below hold
    // for any list, an empty one included.
    gdi::use_system_fonts();
    Collector families;
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, collect, reinterpret_cast<LPARAM>(&families)), 1);
    std::set<std::u16string> faces;
    for (const Seen& s : families.seen) {
        EXPECT_FALSE(s.face.empty());
        // The second member of the insert result is false when the name was already in the set.
        EXPECT_TRUE(faces.insert(s.face).second) << "each family once";
        // The flag and the type must agree in both directions: set for TrueType fonts and clear
        // for the rest.
        EXPECT_EQ((s.pitch & TMPF_TRUETYPE) != 0, s.type == TRUETYPE_FONTTYPE);
    }
}

}  // namespace
