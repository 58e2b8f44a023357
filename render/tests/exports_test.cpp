// The rendering module's exports called directly after LoadLibraryW: its 28 names and function
// table, the driver's level and user-mode answers, the PDEV checks, GDIINFO and DEVINFO, brush
// realisations byte for byte and the copy from a device surface.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_testing.h"
#include "render/tests/render_printer_fixture.h"

namespace {

using render_test::CreateDcDevmode;
using render_test::OurPrinter;

// The first three names are reached by export alone; the other 25 also appear in the function
// table that DrvEnableDriver hands back.
const char* const kExports[] = {
    "DrvEnableDriver",      "DrvDisableDriver",   "DrvQueryDriverInfo",    "DrvEnablePDEV",   "DrvCompletePDEV",
    "DrvDisablePDEV",       "DrvResetPDEV",       "DrvEnableSurface",      "DrvDisableSurface", "DrvStartDoc",
    "DrvEndDoc",            "DrvStartPage",       "DrvSendPage",           "DrvEscape",       "DrvBitBlt",
    "DrvCopyBits",          "DrvStretchBlt",      "DrvStretchBltROP",      "DrvStrokePath",   "DrvFillPath",
    "DrvStrokeAndFillPath", "DrvRealizeBrush",    "DrvTextOut",            "DrvQueryFont",    "DrvQueryFontTree",
    "DrvQueryFontData",     "DrvQueryAdvanceWidths", "DrvGetGlyphMode",
};
// The array takes its size from its list, so without this check a dropped name would go unnoticed.
static_assert(sizeof kExports / sizeof kExports[0] == 28);

// The module loaded and enabled as GDI does it, with one PDEV of our printer.
class Exports : public OurPrinter {
protected:
    // A failed ASSERT leaves this method early and the test body is skipped, but TearDown still
    // runs. That is why TearDown checks each handle before releasing it.
    void SetUp() override
    {
        OurPrinter::SetUp();
        module_ = LoadLibraryW(render_test::bin_file("dorvkzim.so").c_str());
        ASSERT_NE(module_, nullptr);
        DRVENABLEDATA data{};
        ASSERT_TRUE(call<PFN_DrvEnableDriver>("DrvEnableDriver")(DDI_DRIVER_VERSION_NT5, sizeof data, &data));
        // OpenPrinterW takes a writable string, hence the local copy of the name.
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    // Releases in the reverse order of creation: the PDEV before the printer handle it was given,
    // and the module last, since both driver calls here are looked up in it.
    void TearDown() override
    {
        if (pdev_)
            call<PFN_DrvDisablePDEV>("DrvDisablePDEV")(pdev_);
        if (printer_)
            ClosePrinter(printer_);
        if (module_) {
            call<PFN_DrvDisableDriver>("DrvDisableDriver")();
            FreeLibrary(module_);
        }
        OurPrinter::TearDown();
    }
    // Looks the export up by name on each call, so module_ must be loaded. The caller names the
    // function type, and nothing checks it against the export.
    template <typename Function>
    Function call(const char* name)
    {
        return win32::proc_as<Function>(GetProcAddress(module_, name));
    }
    // A PDEV of the DEVMODE the user-interface module hands out for these fields; hdev is a
    // stand-in that GDI's surfaces are never associated with here.
    DHPDEV enable(DWORD fields = DM_PAPERSIZE | DM_ORIENTATION, short orientation = DMORIENT_PORTRAIT)
    {
        DEVMODEW asked = application_devmode(fields, orientation);
        CreateDcDevmode handed = handed_devmode(&asked);
        // Without a DEVMODE the driver is not called and pdev_ stays as it was; callers see the
        // null result.
        if (handed.empty())
            return nullptr;
        HSURF patterns[HS_DDI_MAX];
        // Filled with a value that is not null, so the check after the call proves the driver
        // cleared all the handles itself.
        std::memset(patterns, 0xAB, sizeof patterns);
        // The result goes into pdev_ so that TearDown disables it. There is room for one PDEV: a
        // second call in the same test would overwrite the first pointer, which would then not be
        // released.
        pdev_ = call<PFN_DrvEnablePDEV>("DrvEnablePDEV")(
            reinterpret_cast<DEVMODEW*>(handed.data()), nullptr, HS_DDI_MAX, patterns, sizeof caps_,
            reinterpret_cast<ULONG*>(&caps_), sizeof info_, &info_, kStandInDevice, nullptr, printer_);
        for (HSURF p : patterns)
            EXPECT_EQ(p, nullptr) << "pattern handles are cleared";
        return pdev_;
    }

    // A const and not a constexpr, because a reinterpret_cast is not allowed in a constant
    // expression.
    static inline const HDEV kStandInDevice = reinterpret_cast<HDEV>(0x5000);
    HMODULE module_ = nullptr;
    HANDLE printer_ = nullptr;
    DHPDEV pdev_ = nullptr;
    GDIINFO caps_{};
    DEVINFO info_{};
};

TEST_F(Exports, TheModuleExportsItsTwentyEightDriverFunctions)
{
    for (const char* name : kExports)
        EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
}

TEST_F(Exports, TheFunctionTableHasItsTwentyFiveEntriesInOrder)
{
    DRVENABLEDATA data{};
    // The driver is enabled a second time because the table from SetUp was in a local variable
    // there.
    ASSERT_TRUE(call<PFN_DrvEnableDriver>("DrvEnableDriver")(DDI_DRIVER_VERSION_NT5, sizeof data, &data));
    EXPECT_EQ(data.iDriverVersion, DDI_DRIVER_VERSION_NT5);
    // Fatal on a mismatch, since the loop below reads 25 entries from the table.
    ASSERT_EQ(data.c, 25u);
    // GDI's index numbers of the functions, matched by position with the names below: the second
    // entry is 7, DrvResetPDEV. They do not ascend, so the test fixes the order as well as the
    // contents.
    const ULONG order[25] = {0,  7,  1,  2,  3,  4,  18, 20, 19, 23, 26, 27, 28,
                             53, 32, 14, 15, 16, 12, 33, 35, 24, 34, 37, 69};
    const char* const names[25] = {
        "DrvEnablePDEV", "DrvResetPDEV", "DrvCompletePDEV", "DrvDisablePDEV", "DrvEnableSurface",
        "DrvDisableSurface", "DrvBitBlt", "DrvStretchBlt", "DrvCopyBits", "DrvTextOut", "DrvQueryFont",
        "DrvQueryFontTree", "DrvQueryFontData", "DrvQueryAdvanceWidths", "DrvSendPage", "DrvStrokePath",
        "DrvFillPath", "DrvStrokeAndFillPath", "DrvRealizeBrush", "DrvStartPage", "DrvStartDoc", "DrvEscape",
        "DrvEndDoc", "DrvGetGlyphMode", "DrvStretchBltROP"};
    for (ULONG i = 0; i < 25; ++i) {
        EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]) << i;
        // Each table entry must be the very function exported under that name; both are cast to
        // void* because their declared types differ.
        EXPECT_EQ(reinterpret_cast<void*>(data.pdrvfn[i].pfn),
                  reinterpret_cast<void*>(GetProcAddress(module_, names[i])))
            << names[i];
    }
}

TEST_F(Exports, AnOlderEngineOrAShortTableIsTheWrongDriverLevel)
{
    auto enable_driver = call<PFN_DrvEnableDriver>("DrvEnableDriver");
    DRVENABLEDATA data{};
    // The last error is cleared before each call, so a code left by an earlier one cannot satisfy
    // the check.
    SetLastError(0);
    EXPECT_FALSE(enable_driver(0x1FFFF, sizeof data, &data));
    EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
    SetLastError(0);
    // 15 is one byte short of the structure's 16: two ULONGs and a pointer of 8 bytes.
    EXPECT_FALSE(enable_driver(DDI_DRIVER_VERSION_NT5, 15, &data));
    EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
    EXPECT_EQ(data.c, 0u) << "nothing is filled in";
}

TEST_F(Exports, TheModuleSaysItIsAUserModeDriver)
{
    using QueryInfo = BOOL (*)(DWORD, PVOID, DWORD, PDWORD);
    auto query = call<QueryInfo>("DrvQueryDriverInfo");
    // One byte less than the DWORD answer. The call fails but still reports the 4 bytes needed, so
    // a caller can ask for the size first.
    BYTE small[3] = {};
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(query(1, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, 4u);
    DWORD answer = 0;
    EXPECT_TRUE(query(1, &answer, sizeof answer, &needed));
    EXPECT_EQ(answer, 1u);
    SetLastError(0);
    // Query 1 is answered above; 2 is refused as a wrong parameter, not as a short buffer.
    EXPECT_FALSE(query(2, &answer, sizeof answer, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    using GlyphMode = ULONG (*)(DHPDEV, void*);
    EXPECT_EQ(call<GlyphMode>("DrvGetGlyphMode")(nullptr, nullptr), 1u);
}

TEST_F(Exports, CapabilitiesAtSixHundredDots)
{
    ASSERT_NE(enable(), nullptr) << GetLastError();
    EXPECT_EQ(caps_.ulVersion, 0x400u);
    EXPECT_EQ(caps_.ulLogPixelsX, 600u);
    EXPECT_EQ(caps_.ulHTPatternSize, 7u);
    // The diagonal of 600 by 600 dots: the root of 720000 is 848.5, cut to 848.
    EXPECT_EQ(caps_.ulAspectXY, 848u);
    EXPECT_EQ(caps_.denStyleStep, 24);
    EXPECT_EQ(caps_.xStyleStep, 1);
    EXPECT_EQ(caps_.flTextCaps, 0x19F7u);
    EXPECT_EQ(caps_.flHTFlags, 2u);
    // GDI holds these colour values in ten-thousandths, so 6380 is 0.6380 and the 10000 below is
    // 1.
    EXPECT_EQ(caps_.ciDevice.Red.x, 6380);
    EXPECT_EQ(caps_.ciDevice.AlignmentWhite.y, 3290);
    EXPECT_EQ(caps_.ciDevice.MagentaInCyanDye, 585);
    EXPECT_EQ(caps_.ciDevice.MagentaInYellowDye, 10000);
    EXPECT_EQ(caps_.ulDevicePelsDPI, 0u);
    EXPECT_EQ(info_.iDitherFormat, BMF_24BPP);
    EXPECT_EQ(info_.cFonts, 0u);
    EXPECT_NE(info_.hpalDefault, nullptr);
    // A negative height is a character height in device units. 83 agrees with 10 points at 600
    // dots: 600 * 10 / 72 = 83.3.
    EXPECT_EQ(info_.lfDefaultFont.lfHeight, -83);
    EXPECT_EQ(std::u16string(info_.lfAnsiVarFont.lfFaceName), u"Helvetica");
    EXPECT_EQ(std::u16string(info_.lfAnsiFixFont.lfFaceName), u"Courier");
}

TEST_F(Exports, CallsWithoutAPdevAreRefused)
{
    // A readable block of 16 bytes with a foreign signature, so the calls below must refuse it by
    // its content and not for being null.
    const struct {
        DWORD signature[4];
    } not_a_pdev{{0x12345678, 0, 0, 0}};
    auto bad = reinterpret_cast<DHPDEV>(const_cast<void*>(static_cast<const void*>(&not_a_pdev)));
    SetLastError(0);
    call<PFN_DrvCompletePDEV>("DrvCompletePDEV")(nullptr, kStandInDevice);
    // DrvCompletePDEV returns nothing, so the last error is the one sign of the refusal.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(call<PFN_DrvEnableSurface>("DrvEnableSurface")(bad), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    call<PFN_DrvDisableSurface>("DrvDisableSurface")(bad);
    EXPECT_EQ(GetLastError(), 0u) << "disabling the surface of no PDEV is silent";
    ASSERT_NE(enable(), nullptr);
    // The old PDEV is a real one here, so the refusal must come from the new one.
    EXPECT_FALSE(call<PFN_DrvResetPDEV>("DrvResetPDEV")(pdev_, bad));
    SURFOBJ surface{};
    // DrvStartDoc finds its PDEV through the surface, so a surface with a bad pointer fails just
    // as no surface does.
    surface.dhpdev = bad;
    EXPECT_FALSE(call<PFN_DrvStartDoc>("DrvStartDoc")(&surface, nullptr, 1));
    EXPECT_FALSE(call<PFN_DrvStartDoc>("DrvStartDoc")(nullptr, nullptr, 1));
}

TEST_F(Exports, DisablingSomethingThatIsNoPdevReleasesNothingOfTheLiveOnes)
{
    ASSERT_NE(enable(), nullptr);
    SetLastError(0);
    call<PFN_DrvDisablePDEV>("DrvDisablePDEV")(nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The two modules stay loaded as long as the live PDEV holds them, so their handles show
    // whether a refused call released something.
    EXPECT_NE(GetModuleHandleW(u"dorvkkdm.dll"), nullptr) << "the live PDEV keeps its binding";
    EXPECT_NE(GetModuleHandleW(u"dorvkzir.xrs"), nullptr) << "and its resource module";
    // Memory that is no PDEV (no signature at either end) is refused the same way, twice over.
    std::vector<BYTE> not_a_pdev(4096, 0x5A);
    for (int i = 0; i < 2; ++i) {
        SetLastError(0);
        call<PFN_DrvDisablePDEV>("DrvDisablePDEV")(reinterpret_cast<DHPDEV>(not_a_pdev.data()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The fill is compared whole, so a release that cleared fields before noticing the mistake
    // would show.
    EXPECT_EQ(not_a_pdev, std::vector<BYTE>(4096, 0x5A)) << "nothing written into it";
    EXPECT_NE(GetModuleHandleW(u"dorvkkdm.dll"), nullptr);
    EXPECT_NE(GetModuleHandleW(u"dorvkzir.xrs"), nullptr);
    call<PFN_DrvDisablePDEV>("DrvDisablePDEV")(pdev_);
    // Keeps TearDown from disabling the same PDEV again. The modules now being gone also shows
    // that nothing else was holding them during the checks above.
    pdev_ = nullptr;
    EXPECT_EQ(GetModuleHandleW(u"dorvkkdm.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"dorvkzir.xrs"), nullptr);
}

// A pattern surface of GDI's with the given rows (top-down unless asked).
struct Pattern {
    HBITMAP bitmap;
    SURFOBJ* surface;
    // `rows` lists the scan lines from the top and needs at least cy of them. Each is copied at
    // its own length, so the padding up to the stride is not set here.
    Pattern(LONG cx, LONG cy, ULONG format, const std::vector<std::vector<BYTE>>& rows, bool top_down = true)
    {
        bitmap = EngCreateBitmap(SIZEL{cx, cy}, 0, format, top_down ? BMF_TOPDOWN : 0, nullptr);
        surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
        // pvScan0 is the top line and lDelta is negative in a bottom-up bitmap, so the same sum
        // finds line y in both directions.
        for (LONG y = 0; y < cy; ++y)
            std::memcpy(static_cast<BYTE*>(surface->pvScan0) + surface->lDelta * y, rows[y].data(), rows[y].size());
    }
    ~Pattern() { EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)); }
};

// Builds the expected 28-byte start of a realisation. The flags take 2 bytes at 12 and the 2 after
// them stay 0. Rows follow at 28, and palette_offset counts from the start of the record.
std::vector<BYTE> header(LONG cx, LONG cy, LONG format, USHORT flags, ULONG palette_count, ULONG palette_offset,
                         ULONG hatch)
{
    std::vector<BYTE> out(28, 0);
    std::memcpy(&out[0], &cx, 4);
    std::memcpy(&out[4], &cy, 4);
    std::memcpy(&out[8], &format, 4);
    std::memcpy(&out[12], &flags, 2);
    std::memcpy(&out[16], &palette_count, 4);
    std::memcpy(&out[20], &palette_offset, 4);
    std::memcpy(&out[24], &hatch, 4);
    return out;
}

// The first `n` bytes of the realisation the driver left with a brush.
std::vector<BYTE> realized(gdi::testing::TestBrush& brush, std::size_t n)
{
    // Reads what the brush already holds and does not cause a realisation. A brush without one
    // gives an empty vector, which fails the comparison; otherwise `n` must not exceed the
    // record's length.
    const BYTE* bytes = gdi::engine_brush(brush.get())->realization.get();
    return bytes ? std::vector<BYTE>(bytes, bytes + n) : std::vector<BYTE>();
}

std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Exports, BrushRealisationsAreByteExact)
{
    ASSERT_NE(enable(), nullptr);
    auto realize = call<PFN_DrvRealizeBrush>("DrvRealizeBrush");
    SURFOBJ target{};
    target.dhpdev = pdev_;
    using gdi::testing::TestBrush;
    using gdi::testing::TestXlate;

    // A 1-bit pattern of 10 x 2 pixels in a bottom-up bitmap and its two colours.
    Pattern one(10, 2, BMF_1BPP, {{0xA5, 0xC0}, {0x5A, 0x40}}, false);
    // The colours come out as little-endian DWORDs: 0x0000FF is stored as FF 00 00 00.
    TestXlate two_colours({0xFFFFFF, 0x0000FF});
    TestBrush b1 = TestBrush::solid(0);
    ASSERT_TRUE(realize(b1.get(), &target, one.surface, nullptr, two_colours.get(), 6));
    // Ten pixels take 2 bytes, padded to 4, so two rows fill 8 and the palette starts at 28 + 8 =
    // 36. The source is bottom-up, yet the record is marked top-down with the top row first.
    const std::vector<BYTE> want1 = header(10, 2, BMF_1BPP, BMF_TOPDOWN, 2, 36, 6) +
                                    std::vector<BYTE>{0xA5, 0xC0, 0, 0, 0x5A, 0x40, 0, 0} +
                                    std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0};
    EXPECT_EQ(realized(b1, 44), want1);

    // A 4-bit pattern of 3 x 1 pixels and a palette of four entries.
    Pattern four(3, 1, BMF_4BPP, {{0x12, 0x30}});
    TestXlate palette({1, 2, 3, 4});
    TestBrush b4 = TestBrush::solid(0);
    ASSERT_TRUE(realize(b4.get(), &target, four.surface, nullptr, palette.get(), 7));
    // Three 4-bit pixels take 2 bytes, padded to 4: the palette starts at 32, and its four entries
    // end at 48.
    const std::vector<BYTE> want4 = header(3, 1, BMF_4BPP, BMF_TOPDOWN, 4, 32, 7) +
                                    std::vector<BYTE>{0x12, 0x30, 0, 0} +
                                    std::vector<BYTE>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(realized(b4, 48), want4);

    // 16-bit pixels go through the translation and become triplets, rows padded to 4 bytes.
    Pattern sixteen(2, 1, BMF_16BPP, {{0x01, 0x00, 0x02, 0x00}});
    TestXlate table({0x000000, 0x112233, 0x445566});
    TestBrush b16 = TestBrush::solid(0);
    ASSERT_TRUE(realize(b16.get(), &target, sixteen.surface, nullptr, table.get(), 8));
    // Pixel 1 selects 0x112233, written as 33 22 11. The two triplets take 6 bytes, padded to 8,
    // so the palette starts at 36. The record carries the new format, not the 16-bit one of the
    // source.
    const std::vector<BYTE> want16 = header(2, 1, BMF_24BPP, BMF_TOPDOWN, 3, 36, 8) +
                                     std::vector<BYTE>{0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0} +
                                     std::vector<BYTE>{0, 0, 0, 0, 0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0};
    EXPECT_EQ(realized(b16, 48), want16);

    // 24-bit pixels are copied as they are; a trivial translation has no palette.
    Pattern triplets(1, 2, BMF_24BPP, {{1, 2, 3}, {4, 5, 6}});
    TestXlate trivial;
    TestBrush b24 = TestBrush::solid(0);
    ASSERT_TRUE(realize(b24.get(), &target, triplets.surface, nullptr, trivial.get(), 9));
    // With no palette entries the offset still points behind the rows: 28 + 2 * 4 = 36.
    const std::vector<BYTE> want24 =
        header(1, 2, BMF_24BPP, BMF_TOPDOWN, 0, 36, 9) + std::vector<BYTE>{1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(realized(b24, 36), want24);

    // A hatch GDI realises through the driver carries its two colours and no rows.
    TestBrush bh = TestBrush::hatch(4, 0xFFFFFF, 0x0000FF, realize, &target);
    // Asking for the realisation is what makes GDI call `realize`; the test does not call it
    // itself here. With no rows the palette follows the header at 28 and ends at 36.
    const auto* record = static_cast<const BYTE*>(BRUSHOBJ_pvGetRbrush(bh.get()));
    ASSERT_NE(record, nullptr);
    const std::vector<BYTE> wanth =
        header(8, 8, BMF_1BPP, BMF_TOPDOWN, 2, 28, 4) + std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(record, record + 36), wanth);

    // Formats that cannot be realised, and missing arguments.
    Pattern rle(2, 2, BMF_8BPP, {{0, 0}, {0, 0}});
    // The bitmap is made as plain 8-bit and then relabelled, so the format is the one thing wrong
    // with it.
    rle.surface->iBitmapFormat = BMF_8RLE;
    TestBrush bad = TestBrush::solid(0);
    EXPECT_FALSE(realize(bad.get(), &target, rle.surface, nullptr, trivial.get(), 6));
    EXPECT_FALSE(realize(bad.get(), &target, one.surface, nullptr, nullptr, 6));
    // A surface with no PDEV behind it; the pattern is the one accepted above.
    SURFOBJ stranger{};
    EXPECT_FALSE(realize(bad.get(), &stranger, one.surface, nullptr, trivial.get(), 6));
}

TEST_F(Exports, CopyingFromTheDeviceErasesTheBitmapToWhite)
{
    ASSERT_NE(enable(), nullptr);
    Pattern bitmap(4, 2, BMF_24BPP, {std::vector<BYTE>(12, 0x10), std::vector<BYTE>(12, 0x10)});
    SURFOBJ device{};
    device.iType = STYPE_DEVICE;
    device.dhpdev = pdev_;
    // The right edge is exclusive: columns 1 and 2 are erased, bytes 3 to 8 of the row. Columns 0
    // and 3 must keep their 0x10.
    RECTL area{1, 0, 3, 2};
    POINTL origin{0, 0};
    auto copy_bits = call<PFN_DrvCopyBits>("DrvCopyBits");
    EXPECT_TRUE(copy_bits(bitmap.surface, &device, nullptr, nullptr, &area, &origin));
    const BYTE* row = static_cast<const BYTE*>(bitmap.surface->pvScan0);
    const std::vector<BYTE> want{0x10, 0x10, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x10, 0x10};
    EXPECT_EQ(std::vector<BYTE>(row, row + 12), want);
    EXPECT_FALSE(copy_bits(nullptr, &device, nullptr, nullptr, &area, &origin));
}

}  // namespace
