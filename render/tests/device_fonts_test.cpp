// Device fonts: the list built from the model's font records (one font a family, none for a
// family installed as TrueType), their IFIMETRICS and widths, the code table with its bounds,
// the glyph sets, and GDI's four font queries.
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/resource.h"
#include "render/frontend/device_font.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/font_families.h"
#include "render/frontend/glyph_set.h"
#include "render/pdev.h"
#include "render/setting_ids.h"
#include "render/tests/model_variant.h"
#include "render/tests/render_core_fixture.h"

namespace {

using render_test::json;

// The metrics hold their names as byte offsets from the start of the structure, so the offset is
// added to a byte pointer before the cast. The text ends at its zero.
std::u16string name_of(const IFIMETRICS* ifi, PTRDIFF offset)
{
    return std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset));
}

// The type is left at its default, which counts as TrueType; a test that wants another kind sets
// it afterwards.
gdi::InstalledFont truetype(const std::u16string& family)
{
    gdi::InstalledFont f;
    f.family = family;
    f.style = u"Regular";
    f.full_name = family;
    return f;
}

// Our model's font records as the source gives them: [0] Courier, [1] Helvetica.
json our_font_records()
{
    return render_test::read_model_source("dvc_base.json")["records"]["11"];
}

// A font record of the source's Helvetica with its name, second text and font data changed.
json font_record(int id, const std::string& face, const std::string& family, const std::string& text2,
                 const std::function<void(json&)>& change = {})
{
    // The copy keeps Helvetica's widths, kerning and code table, so a test changes just what it is
    // about. The change runs last and may override the names set here.
    json r = our_font_records()[1];
    r["id"] = id;
    r["name"] = face;
    r["text2"] = text2;
    r["font_data"]["face"] = face;
    r["font_data"]["family"] = family;
    if (change)
        change(r["font_data"]);
    return r;
}

// Tests replace the model's font records or the installed fonts, build the list with
// fnt_BuildDeviceFonts and read the records from the PDEV.
class DeviceFonts : public render_test::OnOurPrinter {
protected:
    void SetUp() override
    {
        OnOurPrinter::SetUp();
        // A fixed list keeps the fonts of the machine out of the result: an installed family can
        // hide a device font of the model.
        gdi::set_installed_fonts({truetype(u"DejaVu Sans")});
        ASSERT_TRUE(fnt_CreateSharedGlyphSet());
    }
    void TearDown() override
    {
        fnt_DeleteSharedGlyphSet();
        gdi::use_system_fonts();
        // variant_ holds the context that the PDEV no longer uses, so closing it leaves the
        // current model alone.
        if (variant_)
            ddd_CloseContext(variant_);
        OnOurPrinter::TearDown();
    }
    // The PDEV on our model with its font records replaced.
    void use_records(const json& records)
    {
        DddContext* variant = render_test::open_model_variant(driver_, [&](json& m) { m["records"]["11"] = records; });
        ASSERT_NE(variant, nullptr);
        if (variant_)
            ddd_CloseContext(variant_);
        // The contexts change places: the replaced one is kept in variant_ and closed at the next
        // replacement or in TearDown. On the first call that is the fixture's own model, on the
        // second the first variant.
        variant_ = pdev_->model;
        pdev_->model = variant;
        // These two point into the context, so they must move with it; otherwise they would refer
        // to a context that is closed later.
        pdev_->model_primary = &variant->primary;
        pdev_->model_base = &variant->base;
    }
    // The face names in the order of the PDEV's list, so comparing them checks selection and order
    // at once.
    std::vector<std::u16string> faces()
    {
        std::vector<std::u16string> out;
        for (DWORD i = 0; i < pdev_->font_count; ++i) {
            const IFIMETRICS* ifi = fnt_Ifi(pdev_->fonts[i]);
            out.push_back(name_of(ifi, ifi->dpwszFaceName));
        }
        return out;
    }
    DHPDEV dhpdev() const { return reinterpret_cast<DHPDEV>(pdev_); }

    DddContext* variant_ = nullptr;
};

TEST_F(DeviceFonts, OurModelsFontsWithTheirMetricsWidthsAndSimulations)
{
    ASSERT_EQ(fnt_BuildDeviceFonts(pdev_), 2u);
    ASSERT_EQ(faces(), (std::vector<std::u16string>{u"Courier", u"Helvetica"}));

    DeviceFontRecord* courier = pdev_->fonts[0];
    const IFIMETRICS& c = *fnt_Ifi(courier);
    EXPECT_EQ(courier->version, 0x10000u);
    EXPECT_EQ(courier->font_id, 0x1A);
    // The whole flag word is compared, so a flag too many fails as well.
    EXPECT_EQ(c.flInfo, FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS |
                            FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH);
    EXPECT_EQ(c.jWinPitchAndFamily, 0x31);
    EXPECT_EQ(c.fwdWinAscender, 805);
    EXPECT_EQ(c.fwdWinDescender, 250) << "55 - 805 + 1000";
    EXPECT_EQ(c.fwdMacDescender, -250);
    EXPECT_EQ(c.fwdTypoLineGap, 0);
    EXPECT_EQ(c.rclFontBox.top, 805);
    EXPECT_EQ(c.rclFontBox.right, 600);
    EXPECT_EQ(c.rclFontBox.bottom, -250);
    EXPECT_EQ(c.panose.bProportion, 9);
    EXPECT_EQ(c.panose.bWeight, 5);
    EXPECT_EQ(c.fwdStrikeoutPosition, 270);
    // All 256 entries have to be filled, including codes for which the font has no character.
    for (int ch = 0; ch < 256; ++ch) ASSERT_EQ(courier->widths[ch], 600) << ch;
    EXPECT_EQ(courier->kerning_count, 0u);

    DeviceFontRecord* helvetica = pdev_->fonts[1];
    const IFIMETRICS& h = *fnt_Ifi(helvetica);
    const json source = our_font_records()[1]["font_data"];
    const std::vector<int> table = source["widths"].get<std::vector<int>>();
    const int sum = std::accumulate(table.begin(), table.end(), 0);
    // Adding 47, half of the 95 widths, before dividing rounds to the nearest unit instead of
    // down.
    EXPECT_EQ(h.fwdAveCharWidth, (sum + 47) / 95) << "the rounded average of the widths from first to last";
    EXPECT_EQ(h.fwdMaxCharInc, 1015);
    EXPECT_EQ(h.flInfo, FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS);
    EXPECT_EQ(h.jWinPitchAndFamily, 0x22);
    EXPECT_EQ(h.fwdTypoLineGap, 33) << "150 - 117";
    EXPECT_EQ(h.fwdUnderscorePosition, -25);
    EXPECT_EQ(h.ptlCaret.x, 0);
    EXPECT_EQ(h.ptlCaret.y, 1);
    EXPECT_EQ(h.chDefaultChar, '?');
    EXPECT_EQ(h.wcLastChar, 0x2122) << "the largest of code page 1252";
    EXPECT_EQ(h.cKerningPairs, 2u);
    EXPECT_EQ(helvetica->widths['A'], 667);
    EXPECT_EQ(helvetica->widths[200], 556) << "outside the table: the default character's width";
    EXPECT_EQ(name_of(&h, h.dpwszFamilyName), u"Helvetica");
    EXPECT_EQ(name_of(&h, h.dpwszStyleName), u"");
    // The unique name shares the offset of the empty style name, so no second empty string is
    // stored.
    EXPECT_EQ(h.dpwszUniqueName, h.dpwszStyleName);

    // The simulations' records lie inside the metrics GDI copies.
    ASSERT_EQ(h.dpFontSim % 8, 0);
    // Two bases are in play: dpFontSim counts from the start of the metrics, while the offsets
    // inside FONTSIM count from the FONTSIM itself, which is why diff adds to sim.
    const auto* sim = reinterpret_cast<const FONTSIM*>(reinterpret_cast<const BYTE*>(&h) + h.dpFontSim);
    EXPECT_LE(static_cast<ULONG>(h.dpFontSim + sim->dpBoldItalic + sizeof(FONTDIFF)), h.cjThis);
    auto diff = [&](PTRDIFF at) {
        return *reinterpret_cast<const FONTDIFF*>(reinterpret_cast<const BYTE*>(sim) + at);
    };
    const FONTDIFF bold = diff(sim->dpBold), italic = diff(sim->dpItalic), both = diff(sim->dpBoldItalic);
    EXPECT_EQ(bold.usWinWeight, 700);
    // The simulated bold is one step heavier and one unit wider than the font itself; the italic
    // keeps the weight of 400 and only leans the caret.
    EXPECT_EQ(bold.bWeight, h.panose.bWeight + 1);
    EXPECT_EQ(bold.fwdAveCharWidth, h.fwdAveCharWidth + 1);
    EXPECT_EQ(bold.fsSelection, FM_SEL_BOLD);
    EXPECT_EQ(italic.fsSelection, FM_SEL_ITALIC);
    EXPECT_EQ(italic.ptlCaret.y, 3);
    EXPECT_EQ(italic.usWinWeight, 400);
    EXPECT_EQ(both.fsSelection, FM_SEL_BOLD | FM_SEL_ITALIC);
}

TEST_F(DeviceFonts, RecordsLeftOutOfTheList)
{
    // A record is left out when its family equals that of the record just before it, when its
    // second text names an installed TrueType family, or when its data is too short. Only
    // neighbours are compared: One, Two, One keeps all three fonts.
    struct Case {
        const char* what;
        std::vector<json> records;
        std::vector<std::u16string> installed;
        std::vector<std::u16string> faces;
    };
    // The structured font data is replaced by five raw bytes, fewer than the fixed part needs. The
    // record after it must still be listed.
    const json too_short = [] {
        json r = font_record(9, "Short", "Short", "");
        r.erase("font_data");
        r["payload"] = "0102030405";
        return r;
    }();
    const std::vector<Case> cases = {
        {"two records of one family in a row",
         {font_record(1, "Swiss", "Swiss", ""), font_record(2, "Swiss Bold", "Swiss", "")},
         {},
         {u"Swiss"}},
        {"one family apart",
         {font_record(1, "A", "One", ""), font_record(2, "B", "Two", ""), font_record(3, "C", "One", "")},
         {},
         {u"A", u"B", u"C"}},
        {"a family installed as TrueType",
         {font_record(1, "Courier", "Courier", "Courier New"), font_record(2, "Helvetica", "Helvetica", "Arial")},
         {u"Arial"}, {u"Courier"}},
        {"TrueType names compare without case", {font_record(1, "Helvetica", "Helvetica", "arial")}, {u"Arial"}, {}},
        {"font data too short for its fixed part", {too_short, font_record(2, "Kept", "Kept", "")}, {}, {u"Kept"}},
        {"no font records", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // DejaVu Sans is installed in every case and matches none of the records.
        std::vector<gdi::InstalledFont> installed{truetype(u"DejaVu Sans")};
        for (const std::u16string& f : c.installed) installed.push_back(truetype(f));
        gdi::set_installed_fonts(installed);
        use_records(json(c.records));
        // A failed ASSERT in use_records leaves only that function, so the test has to stop itself
        // before it uses the old model.
        if (HasFatalFailure())
            return;
        EXPECT_EQ(fnt_BuildDeviceFonts(pdev_), c.faces.size()) << c.what;
        EXPECT_EQ(faces(), c.faces) << c.what;
    }
}

TEST_F(DeviceFonts, WeightsOutsideTheScaleAreNormal)
{
    // Both ends are probed: 0 and 1001 fall back to 400, while 1000 is still taken as it is.
    const std::pair<int, USHORT> cases[] = {{0, 400}, {1001, 400}, {700, 700}, {1000, 1000}};
    for (auto [weight, expected] : cases) {
        use_records(json::array({font_record(1, "W", "W", "", [&](json& f) { f["weight"] = weight; })}));
        ASSERT_EQ(fnt_BuildDeviceFonts(pdev_), 1u);
        EXPECT_EQ(fnt_Ifi(pdev_->fonts[0])->usWinWeight, expected) << weight;
        // The PANOSE weight follows from the corrected weight: 400 gives 5, 700 gives 8 and 1000
        // gives 11.
        EXPECT_EQ(fnt_Ifi(pdev_->fonts[0])->panose.bWeight, expected / 100 + 1) << weight;
    }
}

TEST_F(DeviceFonts, AFixedDoubleByteFontHasHalfWidthsAndTheShiftJisSet)
{
    use_records(json::array({font_record(1, "Mincho", "Mincho", "", [](json& f) {
        f["charset"] = 128;
        f["pitch_and_family"] = 0x10;
        f["max_increment"] = 1000;
        f["average_width"] = 500;
        f.erase("widths");
    })}));
    ASSERT_EQ(fnt_BuildDeviceFonts(pdev_), 1u);
    DeviceFontRecord* font = pdev_->fonts[0];
    const IFIMETRICS& ifi = *fnt_Ifi(font);
    // The mask also takes in the constant-width flag, which must be absent: the font is fixed in
    // pitch, but its characters are not all of one width.
    EXPECT_EQ(ifi.flInfo & (FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_DBCS_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH),
              FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_DBCS_FIXED_PITCH);
    // With the width table erased, 'A' gets 500 units, half of the maximum increment of 1000.
    EXPECT_EQ(font->widths['A'], 500);
    EXPECT_EQ(ifi.chBreakChar, 32);
    EXPECT_EQ(ifi.wcDefaultChar, 0xFF65);
    EXPECT_EQ(ifi.wcLastChar, 0xFFE5);

    // The set comes from the resource module; without one the answer is null.
    EXPECT_EQ(fnt_GetGlyphSet(font), nullptr);
    HMODULE resources = render_test::load_resource_texts();
    ASSERT_NE(resources, nullptr);
    HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(260));
    ASSERT_NE(found, nullptr);
    // These bytes belong to the module and stay valid until FreeLibrary, so the library is
    // released only after the last check that reads them.
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(resources, found)));
    const DWORD size = SizeofResource(resources, found);
    FD_GLYPHSET* set = fnt_GlyphSetFromResource(bytes, size);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->cRuns, 3u);
    // The total has to equal the sum over the three runs, 241 glyphs.
    EXPECT_EQ(set->cGlyphsSupported, 95u + 83u + 63u);
    EXPECT_EQ(set->awcrun[1].wcLow, 0x3041);
    EXPECT_EQ(set->awcrun[1].phg[0], 0x829Fu) << "hiragana a in Shift-JIS";
    // Index 62 is the last of the third run's 63 glyphs, so this checks the far end of the
    // handles.
    EXPECT_EQ(set->awcrun[2].phg[62], 0xDFu);
    EngFreeMem(set);
    // Counts that do not add up, or run past the resource, make no set.
    std::vector<BYTE> bad(bytes, bytes + size);
    // The damage is done to a copy. One flipped bit is enough to make the counts disagree.
    bad[8] ^= 1;
    EXPECT_EQ(fnt_GlyphSetFromResource(bad.data(), size), nullptr);
    EXPECT_EQ(fnt_GlyphSetFromResource(bytes, size - 4), nullptr);
    FreeLibrary(resources);
}

TEST_F(DeviceFonts, TheCodeTableAnswersWithinItsData)
{
    ASSERT_EQ(fnt_BuildDeviceFonts(pdev_), 2u);
    DeviceFontRecord* helvetica = pdev_->fonts[1];
    ASSERT_EQ(helvetica->code_table_open, 1u);
    EXPECT_EQ(helvetica->font_id, 0x2B);
    // The cases go through each kind of table that can hold a width, then codes that lie in none
    // of them; those answer -1, not a default width.
    const std::pair<WORD, LONG> cases[] = {
        {'A', 667}, {' ', 278}, {'~', 584},   // the width table
        {8364, 556}, {8482, 1000},            // pairs
        {200, 556}, {255, 556},               // a single-width range
        {8217, 222}, {8221, 333},             // indexed ranges
        {9000, -1}, {31, -1}, {159, -1},      // none
    };
    for (auto [code, width] : cases) EXPECT_EQ(fnt_MapCode(fnt_CodeTable(helvetica), code), width) << code;

    // A copy cut before its extended tables: in-range codes still answer, the first read past
    // the end answers nothing and leaves the table unusable.
    std::vector<BYTE> data(reinterpret_cast<BYTE*>(helvetica) + helvetica->data_offset,
                           reinterpret_cast<BYTE*>(helvetica) + helvetica->data_offset + helvetica->data_length);
    DWORD extended = 0;
    // The fixed part holds a four-byte offset at byte 83. It counts from byte 6 of the data, hence
    // the 6 added below.
    std::memcpy(&extended, data.data() + 83, 4);
    FontCodeTable cut;
    // Only eight bytes of the extended tables are left. Opening still succeeds, since the fixed
    // part is whole.
    ASSERT_TRUE(fnt_OpenCodeTable(data.data(), 6 + extended + 8, &cut));
    EXPECT_EQ(fnt_MapCode(&cut, 'A'), 667);
    EXPECT_EQ(fnt_MapCode(&cut, 8364), -1);
    EXPECT_EQ(cut.usable, 0);
    // The same code answered 667 three lines earlier. Once a read has run past the end, the table
    // refuses every code, so the order of these checks matters.
    EXPECT_EQ(fnt_MapCode(&cut, 'A'), -1);
    // 86 bytes cut off the last byte of the offset at 83, which ends at 87.
    EXPECT_FALSE(fnt_OpenCodeTable(data.data(), 86, &cut)) << "shorter than the fixed part";

    // One bad character spoils the whole id: the result is -1, not the 0x12 read before it.
    use_records(json::array({font_record(1, "Id", "Id", "", [](json& f) { f["font_id"] = "12G"; })}));
    ASSERT_EQ(fnt_BuildDeviceFonts(pdev_), 1u);
    EXPECT_EQ(pdev_->fonts[0]->font_id, -1) << "a character that is not hexadecimal";
}

TEST_F(DeviceFonts, AKerningCountPastTheDataKeepsOnlyThePairsInside)
{
    json r = font_record(1, "Kern", "Kern", "");
    ddd_writer::Bytes data = ddd_writer::font_data::bytes(r["font_data"]);
    DWORD at = 0;
    // The offset of the kerning table is stored at byte 71 and, like the other one, counts from
    // byte 6.
    std::memcpy(&at, data.data() + 71, 4);
    // A count of 1000 over the data's two pairs, which end the data.
    data[6 + at] = 0xE8;
    // The count is two bytes with the low one first: E8 03 is 1000.
    data[6 + at + 1] = 0x03;
    // Keeps the two bytes of the count and two pairs of four bytes each. The 1000 pairs claimed
    // would need 4000 bytes, so reading has to stop at the end of the data.
    data.resize(6 + at + 2 + 2 * 4);
    std::string hex;
    // The damaged bytes go into the model as a raw payload, two digits a byte with the high half
    // first, in place of the structured font data.
    for (BYTE b : data) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
    r.erase("font_data");
    r["payload"] = hex;
    use_records(json::array({r}));
    ASSERT_EQ(fnt_BuildDeviceFonts(pdev_), 1u);
    DeviceFontRecord* font = pdev_->fonts[0];
    ASSERT_EQ(font->kerning_count, 2u);
    EXPECT_EQ(fnt_Ifi(font)->cKerningPairs, 2u);
    const FD_KERNINGPAIR* pairs = fnt_KerningPairs(font);
    EXPECT_EQ(pairs[1].wcFirst, u'T');
    EXPECT_EQ(pairs[1].fwdKern, -80);
    // The zero pair that ends the list follows the pairs kept, not the count claimed.
    EXPECT_EQ(pairs[2].wcFirst | pairs[2].wcSecond | pairs[2].fwdKern, 0);
    EXPECT_EQ(font->font_id, -1) << "its id lay past the cut";
}

TEST_F(DeviceFonts, TrueTypeFamiliesAreCopiedWithinTheRoomCounted)
{
    gdi::InstalledFont raster = truetype(u"Terminal");
    // A raster font stands between the two TrueType ones to show that it is skipped without
    // leaving a gap.
    raster.type = RASTER_FONTTYPE;
    gdi::set_installed_fonts({truetype(u"Arial"), raster, truetype(u"DejaVu Sans")});
    WCHAR* list = fnt_ListTrueTypeFamilies();
    ASSERT_NE(list, nullptr);
    // Each name ends in a zero and one more zero ends the list: 5 + 1 + 11 + 1 + 1 makes 19
    // characters. The caller owns the list and frees it with GlobalFree.
    EXPECT_EQ(std::u16string(list, 19), std::u16string(u"Arial\0DejaVu Sans\0\0", 19));
    GlobalFree(list);

    // Fonts installed between the count and the copy find the room of the count.
    HDC dc = GetDC(nullptr);
    // The buffer is larger than the 8 characters announced, so anything written past them would
    // overwrite a '#'.
    std::vector<WCHAR> room(16, u'#');
    // The answer is the room that the whole list needs, 19, even though only Arial fits. The names
    // copied are whole ones, and the list is still closed by its second zero.
    EXPECT_EQ(fnt_CopyTrueTypeFamilies(dc, room.data(), 8), 19u);
    EXPECT_EQ(std::u16string(room.data(), 7), std::u16string(u"Arial\0\0", 7));
    for (int i = 8; i < 16; ++i) EXPECT_EQ(room[i], u'#') << i;
    ReleaseDC(nullptr, dc);
}

// The queries of GDI on a realised device font: 50 pixels to the em, y up in design units.
class DeviceFontQueries : public DeviceFonts {
protected:
    void SetUp() override
    {
        DeviceFonts::SetUp();
        if (HasFatalFailure())
            return;
        set(FUNC_DM_Y_RESOLUTION, 600);
        ASSERT_EQ(fnt_BuildDeviceFonts(pdev_), 2u);
        // A factor of 0.05 turns the em of 1000 units into 50 pixels; the negative y factor is
        // there because device rows count downwards. Face 2 is the second font of the list,
        // Helvetica.
        helvetica_.xform(XFORML{0.05f, 0, 0, -0.05f, 0, 0}).face(2, FO_TYPE_DEVICE, 7);
    }
    gdi::testing::TestFont helvetica_;
};

TEST_F(DeviceFontQueries, FontsAndTreesByFaceIndex)
{
    // Starts at a value the query must replace, so the zero below is known to come from the call.
    ULONG_PTR id = 99;
    EXPECT_EQ(DrvQueryFont(dhpdev(), 0, 2, &id), fnt_Ifi(pdev_->fonts[1]));
    EXPECT_EQ(id, 0u);
    // Faces count from 1, so with two fonts 0 and 3 are the nearest invalid ones on either side.
    for (ULONG face : {0u, 3u}) {
        // The last error is cleared before each call, so the code read afterwards belongs to that
        // call.
        SetLastError(0);
        EXPECT_EQ(DrvQueryFont(dhpdev(), 0, face, &id), nullptr) << face;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << face;
    }
    SetLastError(0);
    EXPECT_EQ(DrvQueryFontTree(dhpdev(), 0, 1, QFT_LIGATURES, &id), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const auto* pairs = static_cast<const FD_KERNINGPAIR*>(DrvQueryFontTree(dhpdev(), 0, 2, QFT_KERNPAIRS, &id));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].wcFirst, u'A');
    EXPECT_EQ(pairs[0].wcSecond, u'V');
    EXPECT_EQ(pairs[0].fwdKern, -70);
    EXPECT_EQ(pairs[1].fwdKern, -80);
    EXPECT_EQ(pairs[2].wcFirst | pairs[2].wcSecond | pairs[2].fwdKern, 0) << "an all-zero pair ends the list";
    EXPECT_EQ(DrvQueryFontTree(dhpdev(), 0, 1, QFT_KERNPAIRS, &id), nullptr) << "Courier has none";
    EXPECT_EQ(DrvQueryFontTree(dhpdev(), 0, 1, QFT_GLYPHSET, &id), fnt_SharedGlyphSet());
}

TEST_F(DeviceFontQueries, GlyphMetricsAndMaximumExtents)
{
    // 4096 design units are 204.8 pixels: 3277 in 28.4.
    GLYPHDATA glyph{};
    EXPECT_EQ(DrvQueryFontData(dhpdev(), helvetica_.get(), QFD_GLYPHANDBITMAP, 'A', &glyph, nullptr, 0), 0);
    EXPECT_EQ(glyph.hg, static_cast<HGLYPH>('A'));
    // 667 * 3277 >> 12 is 533, in sixteenths of a pixel. Adding 8 and clearing the low four bits
    // gives 528, which is 33 whole pixels.
    EXPECT_EQ(glyph.fxD, 528) << "((667 x 3277) >> 12) rounded to whole pixels";
    EXPECT_EQ(glyph.fxAB, 528);
    EXPECT_EQ(glyph.fxInkTop, 720) << "905 units, 45.25 pixels";
    // The same rounding below the baseline: -212 units give -170, plus 8 is -162, and clearing the
    // low bits goes down to -176, or -11 pixels.
    EXPECT_EQ(glyph.fxInkBottom, -176) << "-212 units";
    // The advance vector has 32 fraction bits, so its upper half holds the value compared with
    // fxD.
    EXPECT_EQ(glyph.ptqD.x >> 32, 528);

    FD_DEVICEMETRICS extents{};
    EXPECT_EQ(DrvQueryFontData(dhpdev(), helvetica_.get(), QFD_MAXEXTENTS, 0, nullptr, &extents, sizeof extents), 124);
    EXPECT_FLOAT_EQ(extents.pteBase.x, 1.0f);
    EXPECT_FLOAT_EQ(extents.pteSide.y, 1.0f) << "the side points down the device";
    // The widest advance of 1015 units is 50.75 pixels, rounded to 51.
    EXPECT_EQ(extents.cxMax, 51u);
    EXPECT_EQ(extents.lD, 0) << "not constant width";
    EXPECT_EQ(extents.fxMaxAscender, 720);
    // Helvetica is swiss: 50 pixels are 6 points, 2 points of leading; its box is 117 units
    // taller than its em, 5 pixels of internal leading.
    EXPECT_EQ(extents.lNonLinearIntLeading, 5 * 16);
    // Two points at 600 dots per inch are 1200 / 72, or 16 whole pixels. Less the 5 pixels of
    // internal leading that leaves 11, stored as 176 sixteenths. This relies on the vertical
    // resolution set in SetUp.
    EXPECT_EQ(extents.lNonLinearExtLeading, (2 * 600 / 72 - 5) * 16);

    // The structure takes 124 bytes, so a buffer of 100 is refused rather than filled in part.
    EXPECT_EQ(DrvQueryFontData(dhpdev(), helvetica_.get(), QFD_MAXEXTENTS, 0, nullptr, &extents, 100), FD_ERROR);
    EXPECT_EQ(DrvQueryFontData(dhpdev(), helvetica_.get(), QFD_GLYPHANDOUTLINE, 'A', &glyph, nullptr, 0), FD_ERROR);
    SetLastError(0);
    // A missing font object answers 0 with a last error, while a face that is not in the list, as
    // below, answers FD_ERROR.
    EXPECT_EQ(DrvQueryFontData(dhpdev(), nullptr, QFD_MAXEXTENTS, 0, nullptr, &extents, sizeof extents), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    gdi::testing::TestFont stranger;
    stranger.xform(XFORML{0.05f, 0, 0, -0.05f, 0, 0}).face(5, FO_TYPE_DEVICE, 8);
    EXPECT_EQ(DrvQueryFontData(dhpdev(), stranger.get(), QFD_MAXEXTENTS, 0, nullptr, &extents, sizeof extents),
              FD_ERROR);
}

TEST_F(DeviceFontQueries, AdvanceWidthsAreScaledAndRoundedTo28Point4)
{
    // The glyph handles of device fonts are the character codes themselves. 9000 is a code that
    // the font has no width for.
    HGLYPH glyphs[] = {'A', ' ', 8364, 9000};
    USHORT widths[4] = {};
    ASSERT_TRUE(DrvQueryAdvanceWidths(dhpdev(), helvetica_.get(), QAW_GETWIDTHS, glyphs, widths, 4));
    const LONG average = fnt_Ifi(pdev_->fonts[1])->fwdAveCharWidth;
    // The blank's 278 units give 222 and round to 224; the 556 of code 8364 give 444 and round to
    // 448. The unknown code gets the font's average width, scaled and rounded in the same way,
    // instead of failing the call.
    const USHORT expected[] = {528, 224, 448, static_cast<USHORT>((((3277 * average) >> 12) + 8) & 0xFFF0)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(widths[i], expected[i]) << glyphs[i];
    // A count of zero succeeds without a width to fill in.
    EXPECT_TRUE(DrvQueryAdvanceWidths(dhpdev(), helvetica_.get(), QAW_GETEASYWIDTHS, glyphs, widths, 0));
    SetLastError(0);
    EXPECT_FALSE(DrvQueryAdvanceWidths(dhpdev(), helvetica_.get(), 7, glyphs, widths, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DrvQueryAdvanceWidths(dhpdev(), helvetica_.get(), QAW_GETWIDTHS, nullptr, widths, 4));
}

}  // namespace
