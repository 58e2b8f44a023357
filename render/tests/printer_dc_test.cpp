// Our printer's device contexts through GDI: the capabilities and the surface the rendering
// module reports for A4 at 600 dpi in both orientations, a reset to the other orientation, and
// DEVMODEs the module refuses, after which nothing of it stays loaded, and a document it refuses.
#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/spooler/job_store.h"
#include "render/tests/render_printer_fixture.h"

namespace {

using render_test::CreateDcDevmode;
using render_test::OurPrinter;

// The setting that the last test sets to 9, so that the device context is created but the
// document's plan cannot be built.
constexpr WORD kSpecialLayout = 321;

// Expected GetDeviceCaps answers that depend on the orientation: dots for the first six, whole
// millimetres for the two sizes. Values that are the same both ways stay in expect_caps.
struct Caps {
    int horz_res, vert_res, phys_width, phys_height, offset_x, offset_y, horz_size, vert_size;
};

// A4 at 600 dpi with the model's 4.2 mm margins: printable 201.6 x 288.6 mm.
constexpr Caps kA4Portrait{4762, 6817, 4960, 7015, 99, 99, 201, 288};
// Width and height trade places and the offsets stay, the margins being equal on all sides. The
// numbers: 210 mm at 600 dpi is 4960.6 dots, cut to 4960; 4.2 mm is 99.2, cut to 99; 4960 - 2 x 99
// = 4762 printable dots. The millimetres are cut too, 201.6 to 201.
constexpr Caps kA4Landscape{6817, 4762, 7015, 4960, 99, 99, 288, 201};

// Compares a device context with its expected numbers, then the surface behind it with the same
// numbers. `what` names the case in a failure, since several tests call this.
void expect_caps(HDC dc, const Caps& want, const char* what)
{
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), want.horz_res) << what;
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), want.vert_res) << what;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), want.phys_width) << what;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), want.phys_height) << what;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), want.offset_x) << what;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), want.offset_y) << what;
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), want.horz_size) << what;
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), want.vert_size) << what;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600) << what;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600) << what;
    // The diagonal of the two resolutions: the root of 600² + 600² is 848.5, cut to 848.
    EXPECT_EQ(GetDeviceCaps(dc, ASPECTXY), 848) << what;
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER) << what;
    EXPECT_EQ(GetDeviceCaps(dc, DRIVERVERSION), 0x400) << what;
    // The surface is frame A's imageable rectangle, as large as the printable area.
    gdi::PrinterSurfaceView surface;
    // A failure here leaves only this helper; the calling test goes on and still deletes its
    // device context.
    ASSERT_TRUE(gdi::view_printer_surface(dc, &surface)) << what;
    EXPECT_EQ(surface.size.cx, want.horz_res) << what;
    EXPECT_EQ(surface.size.cy, want.vert_res) << what;
    EXPECT_EQ(surface.format, 5u) << what << ": 24 bits a pixel";
    // The whole mask is compared, so a hook added to the surface fails here just as a dropped one
    // does.
    EXPECT_EQ(surface.hooks, 0x24EBu) << what;
}

class OurPrinterDc : public OurPrinter {
protected:
    // Looks for the library before the base class takes the printer down, so that it sees what the
    // test itself left loaded. GetModuleHandleW takes no reference of its own. A test that forgets
    // DeleteDC therefore fails here.
    void TearDown() override
    {
        EXPECT_EQ(GetModuleHandleW(u"dorvkkdm.dll"), nullptr) << "every device context gave its binding back";
        OurPrinter::TearDown();
    }
};

TEST_F(OurPrinterDc, A4AtSixHundredDotsInBothOrientations)
{
    const struct {
        const char* what;
        short orientation;
        const Caps& caps;
    } cases[] = {{"portrait", DMORIENT_PORTRAIT, kA4Portrait}, {"landscape", DMORIENT_LANDSCAPE, kA4Landscape}};
    for (const auto& c : cases) {
        DEVMODEW asked = application_devmode(DM_PAPERSIZE | DM_ORIENTATION, c.orientation);
        HDC dc = create(&asked);
        ASSERT_NE(dc, nullptr) << c.what << ": " << GetLastError();
        expect_caps(dc, c.caps, c.what);
        // Deleted inside the loop, so the landscape context is created with no portrait one still
        // holding the module.
        EXPECT_TRUE(DeleteDC(dc));
    }
}

TEST_F(OurPrinterDc, AResetTurnsThePageAndTheSurface)
{
    DEVMODEW portrait = application_devmode(DM_PAPERSIZE | DM_ORIENTATION, DMORIENT_PORTRAIT);
    HDC dc = create(&portrait);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DEVMODEW landscape = application_devmode(DM_PAPERSIZE | DM_ORIENTATION, DMORIENT_LANDSCAPE);
    // A successful reset answers with the same handle, so the result is compared with `dc` and not
    // merely with null.
    ASSERT_EQ(ResetDCW(dc, &landscape), dc) << GetLastError();
    expect_caps(dc, kA4Landscape, "after the reset");
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(OurPrinterDc, TheHandedDevmodeIsTakenAsItComesWithoutTheEvents)
{
    DEVMODEW asked = application_devmode(DM_PAPERSIZE | DM_ORIENTATION, DMORIENT_PORTRAIT);
    CreateDcDevmode handed = handed_devmode(&asked);
    // The buffer is passed on as a bare DEVMODEW pointer, which carries no length; its size is
    // checked first.
    ASSERT_EQ(handed.size(), 5576u);
    HDC dc = create(reinterpret_cast<DEVMODEW*>(handed.data()), kBarePrinter);
    ASSERT_NE(dc, nullptr) << GetLastError();
    expect_caps(dc, kA4Portrait, "the handed DEVMODE");
    EXPECT_TRUE(DeleteDC(dc));
}

// Each case spoils one thing in a copy of a DEVMODE that is otherwise taken. The refusal must
// leave no module loaded and no GDI object behind, and the untouched original must still work at
// the end.
TEST_F(OurPrinterDc, DevmodesOfAnotherFormAreRefusedAndEverythingReleased)
{
    DEVMODEW asked = application_devmode(DM_PAPERSIZE | DM_ORIENTATION, DMORIENT_PORTRAIT);
    const CreateDcDevmode good = handed_devmode(&asked);
    ASSERT_EQ(good.size(), 5576u);
    // Writes a 16-bit value at a byte offset of the DEVMODE. It is handed to the cases as an
    // argument because they are plain function pointers and cannot capture it.
    auto put16 = [](CreateDcDevmode& dm, std::size_t at, WORD value) { std::memcpy(dm.data() + at, &value, 2); };
    const struct {
        const char* what;
        // The offsets are those of DEVMODEW: 70 is dmDriverExtra, 84 dmScale, 90 dmPrintQuality,
        // where 0xFFFC reads as -4. Those from 220 on lie in the private part behind the 220
        // public bytes; 5552 is 24 bytes before the end of the 5576.
        void (*damage)(CreateDcDevmode&, decltype(put16)&);
    } cases[] = {
        {"a plain private DEVMODE (dmDriverExtra 1356, no trailer)",
         [](CreateDcDevmode& dm, decltype(put16)& put) {
             // 220 public bytes and 1356 private ones make 1576, so the shortened buffer agrees
             // with the dmDriverExtra written next.
             dm.resize(1576);
             put(dm, 70, 1356);
         }},
        {"a trailer of another size", [](CreateDcDevmode& dm, decltype(put16)& put) { put(dm, 5552, 20); }},
        {"another format marker", [](CreateDcDevmode& dm, decltype(put16)& put) { put(dm, 220, 21049); }},
        {"another format version", [](CreateDcDevmode& dm, decltype(put16)& put) { put(dm, 222, 4102); }},
        {"dmScale 0", [](CreateDcDevmode& dm, decltype(put16)& put) { put(dm, 84, 0); }},
        {"dmPrintQuality 0", [](CreateDcDevmode& dm, decltype(put16)& put) { put(dm, 90, 0); }},
        {"a negative dmPrintQuality", [](CreateDcDevmode& dm, decltype(put16)& put) { put(dm, 90, 0xFFFC); }},
    };
    // Counted before the first refusal, so that an object leaked by any case shows in that case's
    // comparison.
    const std::size_t objects = gdi::live_objects();
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the damages from adding up.
        CreateDcDevmode damaged = good;
        c.damage(damaged, put16);
        EXPECT_EQ(create(reinterpret_cast<DEVMODEW*>(damaged.data()), kBarePrinter), nullptr) << c.what;
        EXPECT_EQ(GetModuleHandleW(u"dorvkkdm.dll"), nullptr) << c.what << ": the library is unbound";
        EXPECT_EQ(GetModuleHandleW(u"dorvkzir.xrs"), nullptr) << c.what << ": the resource module is released";
        EXPECT_EQ(GetModuleHandleW(u"dorvkzim.so"), nullptr) << c.what << ": GDI unloaded the module";
        EXPECT_EQ(gdi::live_objects(), objects) << c.what;
    }
    // Without this the refusals above could come from something else than the damage.
    HDC dc = create(reinterpret_cast<const DEVMODEW*>(good.data()), kBarePrinter);
    EXPECT_NE(dc, nullptr) << "the undamaged DEVMODE is taken";
    DeleteDC(dc);
}

// A plan that cannot be built (a layout value beyond booklet) fails the document at its start,
// and GDI deletes the spool job it had begun.
TEST_F(OurPrinterDc, ADocumentTheModuleCannotComposeIsRefusedAndItsJobDeleted)
{
    DEVMODEW asked = application_devmode(DM_PAPERSIZE | DM_ORIENTATION, DMORIENT_PORTRAIT);
    CreateDcDevmode handed = handed_devmode(&asked);
    ASSERT_EQ(handed.size(), 5576u);
    // Written into the buffer in place, before the device context is made from it. Creation still
    // succeeds; the value is not refused until StartDocW.
    ASSERT_TRUE(dm_WriteNumber(kSpecialLayout, handed.data(), nullptr, 9));
    HDC dc = create(reinterpret_cast<DEVMODEW*>(handed.data()), kBarePrinter);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW info{sizeof(DOCINFOW), u"refused", nullptr, nullptr, 0};
    EXPECT_LE(StartDocW(dc, &info), 0);
    EXPECT_TRUE(spooler::store_jobs(kBarePrinter).empty());
    // The refused document leaves the device context alive, and it must be deleted for TearDown's
    // check to hold.
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
