// The status model as the window shows it: the state's texts with the printer's error code and
// paper, the state table the host reads, the printer picture and gauges as drawn, the paper
// source and the red consumables warning.
#include <cairo.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "status_window/psw_status_table.h"
#include "status_window/tests/host_fixture.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/ui_script.h"

namespace {

using psw_test::find_control;
using Words = std::array<DWORD, 6>;

// Publishes a printer's raw status values, creates the status window and compares what it then
// shows: control texts, visibility, icons and the bitmaps drawn into a picture. Tests that walk a
// table of cases publish first and then reopen the window, so it is built from the new values. The
// fixture's helpers carry the state between steps: window_ is the window under test and png_ the
// picture drawn last. Two tests go round the window and use the library's exported status table
// and dialog procedure directly.
constexpr DWORD kWord4Watched = 0x8;
constexpr UINT kGetIcon = 0x0171;  // STM_GETICON

// Packs the two parts into the high and low 16 bits: 92 and 910 (0x5C and 0x38E) give 0x005C038E,
// which the window shows as 092-910.
DWORD error_code(DWORD major, DWORD minor)
{
    return major << 16 | minor;
}

// "ErrNoPaper2": tray, paper size, paper type, feed flags.
std::vector<BYTE> no_paper(WORD tray, WORD size, BYTE type, WORD flags)
{
    // Byte 5 stays zero, as the type takes byte 4 alone and the flags begin at byte 6. With tray
    // 2001 and size 9 the bytes are D1 07 09 00 00 00 00 00.
    std::vector<BYTE> bytes(8, 0);
    std::memcpy(bytes.data(), &tray, 2);
    std::memcpy(bytes.data() + 2, &size, 2);
    bytes[4] = type;
    std::memcpy(bytes.data() + 6, &flags, 2);
    return bytes;
}

// A picture's pixels as 0xRRGGBB, rows top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // Returns false, leaving the picture empty, when the PNG can't be loaded; at() must not be
    // called then.
    bool read(const std::string& path)
    {
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        // Cairo reports a failed load through the surface's status and not by a null pointer, so
        // the status is what has to be tested, and the surface is destroyed in both cases.
        const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            width = cairo_image_surface_get_width(s);
            height = cairo_image_surface_get_height(s);
            const int stride = cairo_image_surface_get_stride(s);
            const unsigned char* data = cairo_image_surface_get_data(s);
            pixels.resize(static_cast<std::size_t>(width * height));
            // Copied row by row because cairo's stride may be larger than width * 4; one copy of
            // the whole block would then shift the later rows.
            for (int y = 0; y < height; ++y)
                std::memcpy(&pixels[static_cast<std::size_t>(y * width)], data + y * stride,
                            static_cast<std::size_t>(width) * 4);
        }
        cairo_surface_destroy(s);
        return ok;
    }
    // The mask drops the top byte, which holds alpha or is unused, so colours compare as plain
    // RGB. There is no range check: the caller keeps x and y inside the picture.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF; }
};

// Adds publishing in the shapes these tests need, lookups of a control by its id, and a record of
// the bitmaps drawn. window_ has to exist before text_of, shown or pictures_drawn is used.
class StatusModel : public psw_test::HostFixture {
protected:
    // Takes a copy so that it can add the 0x8 bit to the fourth word. The tables can therefore
    // leave that word at 0, and even the case with no word set is published with this bit.
    void publish_words(Words words)
    {
        words[3] |= kWord4Watched;
        publish(u"CurrentStatus", words.data(), sizeof words);
    }
    void publish_bytes(const char16_t* name, const std::vector<BYTE>& bytes)
    {
        publish(name, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    // The buffer holds 399 characters and the terminator; a longer text would be cut.
    std::u16string text_of(int id)
    {
        WCHAR text[400] = {};
        GetWindowTextW(find_control(window_, id), text, 400);
        return text;
    }
    // Looks at the control's own style bit. IsWindowVisible would also ask about the parents and
    // so be false for each control of a window that is still hidden, as it is after reopen().
    bool shown(int id) { return (GetWindowLongW(find_control(window_, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    // Also serves for the first opening, when there is no window to destroy. The drain handles
    // what the destruction left in the message queue before the next window is made.
    void reopen()
    {
        if (window_ != nullptr && IsWindow(window_))
            exports_.destroy(window_);
        drain();
        ASSERT_EQ(create(), 0);
    }
    // The pictures drawn from the library's bitmaps while the window is drawn as a PNG.
    std::vector<gdi::ResourceBlit> pictures_drawn(const std::string& name)
    {
        // Recording is switched on just for this drawing and off again after the list is taken, so
        // blits from other painting don't get into the counts.
        gdi::record_resource_blits(true);
        // With PSW_PICTURE_DIR set, the picture is written to that folder under its name,
        // otherwise to the test's own folder. A test that draws several cases under one name
        // overwrites the file and leaves the last one.
        const char* keep = std::getenv("PSW_PICTURE_DIR");
        png_ = (keep != nullptr ? std::string(keep) : dir_) + "/" + name + ".png";
        EXPECT_TRUE(ui::draw_png(window_, png_));
        std::vector<gdi::ResourceBlit> all = gdi::resource_blits_take();
        gdi::record_resource_blits(false);
        // Blits into monochrome bitmaps are left out, so that an intermediate step in drawing a
        // picture doesn't count as one more picture.
        std::vector<gdi::ResourceBlit> onto_window;
        for (const gdi::ResourceBlit& b : all)
            if (!b.into_monochrome)
                onto_window.push_back(b);
        return onto_window;
    }
    static int count(const std::vector<gdi::ResourceBlit>& drawn, DWORD id, LONG x, LONG y)
    {
        int n = 0;
        // The comparison adds 1 or 0. Bitmap and position must both match, so a picture drawn at
        // the wrong place counts as not drawn.
        for (const gdi::ResourceBlit& b : drawn)
            n += b.resource == id && b.x == x && b.y == y;
        return n;
    }
    // Path of the picture drawn last, kept so that a test can read its pixels back.
    std::string png_;
};

TEST_F(StatusModel, TheStatusAndRecoveryTextsOfAState)
{
    struct Case {
        const char* what;
        Words words;
        // Published as ErrHWError and ErrHWErrorDetail. A detail of 0 adds nothing to the text;
        // otherwise its form depends on the code: 0x1A after a listed code gives "-1a", 0xAB after
        // an unlisted hardware error gives "-0x000000AB".
        DWORD error, detail;
        std::vector<BYTE> paper;
        std::u16string status, recovery;  // no recovery: the text is hidden
    };
    const std::u16string load = u"Load the specified paper.\rPaper Size: ";
    // The words choose the row and the code refines it. With 0x20 in the first word, 092-910 is in
    // the row's list and brings its number and a recovery text, while 092-911 is not, so the row's
    // text stands alone and the recovery is hidden. For paper, size 9 gives A4, and size 37 with
    // flags 2 gives the Monarch name with "_LEF" added.
    const Case cases[] = {
        {"no word set: no status", {}, 0, 0, {}, u"Cannot get printer status.", u""},
        {"a listed code", {0x20, 0, 0, 0, 0, 0}, error_code(92, 910), 0, {},
         u"The CTD sensor is dirty.\n092-910", u"Clean CTD sensor."},
        {"a listed code with a detail", {0x20, 0, 0, 0, 0, 0}, error_code(92, 910), 0x1A, {},
         u"The CTD sensor is dirty.\n092-910-1a", u"Clean CTD sensor."},
        {"the paper asked for", {0, 0, 0x4000000, 0, 0, 0}, error_code(24, 963), 0, no_paper(2001, 9, 0, 0),
         u"The specified paper is not available.\n024-963", load + u"A4 (210 x 297mm)\rPaper Type: Plain"},
        {"the paper asked for, fed long edge first", {0, 0, 0x4000000, 0, 0, 0}, error_code(24, 963), 0,
         no_paper(2001, 37, 23, 2), u"The specified paper is not available.\n024-963",
         load + u"Monarch (3.875 x 7.5\")_LEF\rPaper Type: Bond"},
        {"an unlisted paper size and type", {0, 0, 0x4000000, 0, 0, 0}, error_code(24, 963), 0,
         no_paper(2001, 2, 99, 0), u"The specified paper is not available.\n024-963",
         load + u"Unknown\rPaper Type: Unknown"},
        {"an unlisted code of a row with a list", {0x20, 0, 0, 0, 0, 0}, error_code(92, 911), 0, {},
         u"The CTD sensor is dirty.", u""},
        {"a hardware error not listed with no real code", {0, 0x80, 0, 0, 0, 0}, error_code(255, 1), 0, {},
         u"Printer error.", u""},
        {"a hardware error not listed with a real code", {0, 0x80, 0, 0, 0, 0}, error_code(16, 5), 0xAB, {},
         u"Printer error.\n016-005-0x000000AB",
         u"Turn off the printer, and turn it on again.\rContact customer support if this failure is repeated."},
        {"a row without a list ignores the code", {0, 0, 0x1, 0, 0, 0}, error_code(92, 910), 0, {},
         u"Ready to print.", u""},
    };
    publish_watched();
    for (const Case& c : cases) {
        // Each pass writes all four values, so nothing of the case before can show through.
        publish_words(c.words);
        publish_dword(u"ErrHWError", c.error);
        publish_dword(u"ErrHWErrorDetail", c.detail);
        // A case without paper still publishes eight zero bytes, to replace the tray and size an
        // earlier case left.
        publish_bytes(u"ErrNoPaper2", c.paper.empty() ? std::vector<BYTE>(8, 0) : c.paper);
        reopen();
        EXPECT_EQ(text_of(201), c.status) << c.what;
        // Visibility is checked for each case, but the recovery text just where one is expected,
        // because the content of a hidden control doesn't matter here.
        EXPECT_EQ(shown(211), !c.recovery.empty()) << c.what;
        if (!c.recovery.empty())
            EXPECT_EQ(text_of(211), c.recovery) << c.what;
    }
}

TEST_F(StatusModel, DeletingJobsIsTheStateOnlyWhileTheUserHasAJob)
{
    publish_watched();
    publish_dword(u"LMStatus", 1);
    // The owner in capitals is expected to count as the user, so the comparison of names has to
    // ignore case; bob stands for somebody else's job.
    for (const std::u16string owner : {u"bob", u"ALICE"}) {
        publish_queue(u"PrinterQueue", {owner});
        // Clears the deleting bit of the pass before, so that both owners start from the ready
        // state.
        publish_words({0, 0, 0x1, 0, 0, 0});
        reopen();
        ASSERT_TRUE(pump_until([&] { return text_of(201) == u"Ready to print."; }));
        // The ready bit in the third word stays set; 0x4 in the last word is the one change, so a
        // new text can come from nothing else.
        publish_words({0, 0, 0x1, 0, 0, 0x4});
        const std::u16string expected = owner == u"bob" ? u"Ready to print." : u"Deleting print jobs.";
        // The result is ignored on purpose. For bob the wait has to run its full 300 ms to show
        // that the text doesn't change, for the user it ends as soon as it does, and the next line
        // judges both.
        pump_until([&] { return text_of(201) == u"Deleting print jobs."; }, 300);
        EXPECT_EQ(text_of(201), expected) << "a job of " << std::string(owner.begin(), owner.end());
    }
}

TEST_F(StatusModel, AStatusLineWithoutATextForTheSecondConfigurationKeepsItsText)
{
    publish_watched();
    publish_words({0, 0, 0x1, 0, 0, 0});
    ASSERT_EQ(create(), 0);
    // Fixes the text before the configuration changes; without this the last check couldn't tell a
    // text that was kept from one set afresh.
    ASSERT_EQ(text_of(201), u"Ready to print.");
    publish_dword(u"PrinterExtConfig", 2);
    drain();
    EXPECT_EQ(text_of(201), u"Ready to print.");
}

TEST_F(StatusModel, TheHostReadsThirtyFourRowsWithTheirListsAndOverlays)
{
    using GetTable = int (*)(HMODULE*, const PSWStatusRow**, int*, int*);
    // Looked up by its exported name, as a host would do it, so a renamed or missing export fails
    // at the next line and not in a call through null.
    auto get = win32::proc_as<GetTable>(GetProcAddress(exports_.module, "GetPSWStatusTable"));
    ASSERT_NE(get, nullptr);
    HMODULE module = nullptr;
    const PSWStatusRow* table = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int count = 0, fourth = -1;
    ASSERT_EQ(get(&module, &table, &count, &fourth), 0);
    EXPECT_EQ(module, exports_.module);
    // Fatal, because the rows are indexed up to 33 below.
    ASSERT_EQ(count, 34);
    EXPECT_EQ(fourth, 0);
    // A row's code equals its index, so a row can be fetched by its code directly.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(table[i].code, static_cast<DWORD>(i));
    // This is the row of the dirty sensor in the other tests: entry 1 of its list is the code
    // 092-910, and its overlay 10302 at 138, 52 is the mark the picture test looks for. The sizes
    // are asserted before the arrays are indexed.
    const PSWStatusRow& dirty = table[11];
    ASSERT_EQ(dirty.has_sub_table, 1u);
    EXPECT_EQ(std::u16string(dirty.sub_table[1].code), u"092-910");
    EXPECT_EQ(dirty.sub_table[1].status_text, 2161u);
    EXPECT_EQ(dirty.sub_table[1].recovery_text, 2162u);
    ASSERT_EQ(dirty.overlay_count, 1);
    EXPECT_EQ(dirty.overlays[0].bitmap, 10302);
    EXPECT_EQ(dirty.overlays[0].x, 138);
    EXPECT_EQ(dirty.overlays[0].y, 52);
    EXPECT_EQ(table[33].mask, 0u) << "the fallback row never matches";
    WCHAR text[64] = {};
    // The table holds string ids, not texts, so the module returned beside it is needed to load
    // them.
    EXPECT_GT(LoadStringW(module, table[31].text, text, 64), 0);
    EXPECT_EQ(std::u16string(text), u"Ready to print.");
}

TEST_F(StatusModel, TheGaugesShowTheLevelsAndUnknownAboveAHundred)
{
    publish_watched();
    publish_words({0, 0, 0x1, 0, 0, 0});
    // Yellow, magenta, cyan, black.
    publish_bytes(u"TonerRemain", {255, 101, 100, 0});
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(exports_.display(window_, 1), 0);
    drain();
    // From the bytes above, 0 gives the empty gauge and 100 the full one, while 101 and 255 are
    // both past the range and give the unknown gauge, hence its count of 2.
    const std::vector<gdi::ResourceBlit> drawn = pictures_drawn("status_window_gauges");
    EXPECT_EQ(count(drawn, 10121, 0, 0), 1) << "black empty";
    EXPECT_EQ(count(drawn, 10131, 0, 0), 1) << "cyan full";
    EXPECT_EQ(count(drawn, 10191, 0, 0), 2) << "magenta and yellow unknown";
    EXPECT_EQ(count(drawn, 10011, 0, 0), 1) << "the logo";
    EXPECT_EQ(count(drawn, 10200, 0, 0), 0) << "no printer picture in the normal layout";
}

TEST_F(StatusModel, ThePrinterPicturePointsAtTheFault)
{
    struct Case {
        const char* what;
        Words words;
        const char16_t* value;
        std::vector<BYTE> bytes;
        // A count of 0 requires that the picture is absent at that place, so a case can also rule
        // out the mark of a neighbouring fault.
        std::vector<std::array<LONG, 4>> drawn;  // bitmap, x, y, how often
    };
    // The value picks the mark within the row the words chose. Jam bits 0x80 alone draw 10256 at
    // the rear; 0x81 has two bits set, so neither single mark is drawn but 10254 instead. Tray
    // 2001 has a mark and 2002 has none, though the base pictures remain. The last case's bytes
    // are 0x005C038E with the low byte first, the code 092-910.
    const Case cases[] = {
        {"a cover open: only key 0x1 is hit", {0, 0, 0x8000, 0, 0, 0}, u"ErrCoverOpen", {3, 0, 0, 0},
         {{10200, 0, 0, 2}, {10001, 10, 21, 1}, {10221, 8, 83, 1}, {10001, 32, 32, 1}, {10205, 8, 53, 1}}},
        {"a jam with two keys hit: the unknown group", {0, 0, 0x10000, 0, 0, 0}, u"ErrPaperJam", {0x81, 0, 0, 0},
         {{10254, 154, 7, 1}, {10256, 69, 96, 0}, {10257, 34, 12, 0}}},
        {"a jam at the rear", {0, 0, 0x10000, 0, 0, 0}, u"ErrPaperJam", {0x80, 0, 0, 0},
         {{10256, 69, 96, 1}, {10254, 154, 7, 0}}},
        {"no paper in the multipurpose tray", {0, 0, 0x800000, 0, 0, 0}, u"ErrNoPaper2", no_paper(2001, 9, 0, 0),
         {{10252, 127, 73, 1}, {10202, 119, 93, 1}}},
        {"no paper in a tray not listed", {0, 0, 0x800000, 0, 0, 0}, u"ErrNoPaper2", no_paper(2002, 9, 0, 0),
         {{10252, 127, 73, 0}, {10202, 119, 93, 0}, {10001, 10, 21, 1}}},
        {"a missing cartridge", {0, 0, 0x2000, 0, 0, 0}, u"ErrSupplies", {0, 1, 0, 0},
         {{10231, 178, 15, 1}, {10201, 142, 23, 1}, {10234, 178, 15, 0}}},
        {"the row's own mark", {0x20, 0, 0, 0, 0, 0}, u"ErrHWError", {0x8E, 0x03, 0x5C, 0}, {{10302, 138, 52, 1}}},
    };
    publish_watched();
    for (const Case& c : cases) {
        // Values of earlier cases stay published. Cases with the same words use the same value
        // name, so the old bytes are replaced where they would matter.
        publish_bytes(c.value, c.bytes);
        publish_words(c.words);
        reopen();
        ASSERT_EQ(exports_.display(window_, 1), 0);
        drain();
        const std::vector<gdi::ResourceBlit> drawn = pictures_drawn("status_window_picture");
        for (const auto& p : c.drawn)
            EXPECT_EQ(count(drawn, static_cast<DWORD>(p[0]), p[1], p[2]), p[3]) << c.what << ": " << p[0];
        EXPECT_FALSE(shown(203)) << c.what << ": the error layout hides the gauges";
    }
}

TEST_F(StatusModel, ThePaperSourceShowsTheMultipurposeTrayOrNone)
{
    struct Case {
        const char* what;
        std::vector<std::array<BYTE, 2>> trays;  // id - 2000, paper state
        std::u16string state;
        bool icon;
    };
    // The limits lie between neighbouring values: 0 is no paper, 25 still low, 26 already enough,
    // and 253 and 255 are states and not levels. Tray 2002 alone counts as no multipurpose tray,
    // and in the second case it comes first, so the search must go past it.
    const Case cases[] = {
        {"no multipurpose tray", {{2, 50}}, u"None", false},
        {"the tray open", {{2, 50}, {1, 253}}, u"Tray Open", true},
        {"no paper", {{1, 0}}, u"No Paper", false},
        {"paper low", {{1, 25}}, u"Paper Low", true},
        {"paper enough", {{1, 26}}, u"OK", true},
        {"a state not known", {{1, 255}}, u"Unknown", true},
    };
    publish_watched();
    for (const Case& c : cases) {
        // Four bytes of header with the count in the first, then 12 bytes for each tray: the id at
        // offset 0 and the state at offset 6. Two trays make 28 bytes, with the second id at 16
        // and its state at 22.
        std::vector<BYTE> config(4 + 12 * c.trays.size(), 0);
        config[0] = static_cast<BYTE>(c.trays.size());
        for (std::size_t i = 0; i < c.trays.size(); ++i) {
            const WORD id = static_cast<WORD>(2000 + c.trays[i][0]);
            std::memcpy(config.data() + 4 + 12 * i, &id, 2);
            config[4 + 12 * i + 6] = c.trays[i][1];
        }
        publish_bytes(u"PrinterBinConfig", config);
        reopen();
        EXPECT_EQ(text_of(420), c.state) << c.what;
        EXPECT_EQ(text_of(253), u"Multipurpose Feeder\r(Priority Sheet Inserter):") << c.what;
        EXPECT_EQ(SendMessageW(find_control(window_, 410), kGetIcon, 0, 0) != 0, c.icon) << c.what;
    }
}

TEST_F(StatusModel, TheConsumablesWarningIsRedAndTheStatusTextBlack)
{
    publish_watched();
    publish_words({0, 0, 0x1, 0, 0, 0});
    publish_bytes(u"ErrSupplies", {0, 0, 3, 0});  // cyan low
    // The third byte is cyan here as in ErrSupplies above, so the low level and the low warning
    // speak of the same colour.
    publish_bytes(u"TonerRemain", {80, 80, 10, 80});
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(exports_.display(window_, 1), 0);
    drain();
    EXPECT_EQ(text_of(131), u"Your consumables are getting low.");
    EXPECT_EQ(text_of(441), u"Low");
    // Called for the PNG it writes to png_; the list of bitmaps isn't needed.
    pictures_drawn("status_window_warning");
    Picture picture;
    ASSERT_TRUE(picture.read(png_));
    RECT frame{};
    GetWindowRect(window_, &frame);
    // Counts red and dark pixels inside a control. Its screen rectangle is moved by the window's
    // top-left corner, as the picture starts there, and is cut off at the picture's right and
    // bottom edges.
    const auto inks = [&](int id) {
        RECT r{};
        GetWindowRect(find_control(window_, id), &r);
        int red = 0, dark = 0;
        for (int y = r.top - frame.top; y < r.bottom - frame.top && y < picture.height; ++y)
            for (int x = r.left - frame.left; x < r.right - frame.left && x < picture.width; ++x) {
                const std::uint32_t p = picture.at(x, y);
                const int rr = p >> 16, gg = (p >> 8) & 0xFF, bb = p & 0xFF;
                // The limits leave a gap for the blended pixels at the edges of letters: (192, 16,
                // 16) counts as red and (32, 32, 32) as dark, while (128, 100, 100) counts as
                // neither.
                red += rr > 160 && gg < 90 && bb < 90;
                dark += rr < 90 && gg < 90 && bb < 90;
            }
        return std::pair<int, int>{red, dark};
    };
    // More than 20 pixels shows that a text was really drawn in that colour, and the 0 for the
    // other colour that none of it was missed; the status text below is the reverse.
    const auto warning = inks(131);
    EXPECT_GT(warning.first, 20);
    EXPECT_EQ(warning.second, 0);
    const auto status = inks(201);
    EXPECT_EQ(status.first, 0);
    EXPECT_GT(status.second, 20);
}

TEST_F(StatusModel, OnAPaletteDisplayOnePaletteServesEveryWindow)
{
    add_printer(u"Second Laser");
    HANDLE provider = nullptr;
    // The second printer needs a manager connection of its own, which is kept open until its
    // window is gone.
    ASSERT_EQ(open_(u"Second Laser", u"\\\\.\\wjlmon", SM_MODE_PROVIDER, &provider), SM_OK);
    publish_watched();
    publish_words({0, 0, 0x8000, 0, 0, 0});  // a cover open: the printer picture
    publish_dword(u"ErrCoverOpen", 1);
    ASSERT_EQ(create(), 0);
    HWND first = window_;
    ASSERT_EQ(exports_.display(first, 1), 0);
    HWND second = nullptr, done = nullptr;
    HACCEL keys = nullptr;
    int unused = 0;
    // Called directly and with its own handle, so window_ keeps the first window and both exist at
    // once.
    ASSERT_EQ(exports_.initialize("Second Laser", 0, 1, &second, &done, &keys, &unused), 0);
    drain();
    gdi::set_palette_display(true);
    // Taken when both windows exist and the palette display is on, so the differences below come
    // from the drawing alone.
    const std::size_t before = gdi::palettes_created();
    EXPECT_TRUE(ui::draw_png(first, dir_ + "/first.png"));
    EXPECT_TRUE(ui::draw_png(second, dir_ + "/second.png"));
    EXPECT_EQ(gdi::palettes_created(), before + 1);
    // A display change lets it go; the next picture makes it again.
    SendMessageW(first, WM_DISPLAYCHANGE, 8, 0);
    EXPECT_TRUE(ui::draw_png(second, dir_ + "/second.png"));
    // The display change went to the first window, yet drawing the second makes a new palette: the
    // one that was let go was shared. A palette for each window would not have been made again
    // here.
    EXPECT_EQ(gdi::palettes_created(), before + 2);
    // Switched back because the setting belongs to the drawing layer and not to this window, and
    // would carry over into later tests.
    gdi::set_palette_display(false);
    exports_.destroy(second);
    drain();
    close_manager_(provider);
}

}  // namespace

namespace {

TEST_F(StatusModel, TheUsersGuideWarningShowsItsIconAndEndsWithOk)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    using DialogProc = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
    auto procedure = win32::proc_as<DialogProc>(GetProcAddress(exports_.module, "UGNotInstWarDlgProc"));
    ASSERT_NE(procedure, nullptr);
    std::u16string message;
    bool icon = false;
    ui::Script user;
    // The script has to be ready before the dialog opens, since DialogBoxParamW doesn't return
    // until the dialog has ended.
    user.expect_dialog(520)
        .run([&](HWND dialog) {
            WCHAR text[200] = {};
            GetDlgItemTextW(dialog, 521, text, 200);
            message = text;
            // Text and icon are taken while the dialog is open, as its controls are gone
            // afterwards, and are checked once it has closed.
            icon = SendDlgItemMessageW(dialog, 522, kGetIcon, 0, 0) != 0;
            return std::string();
        })
        .ok();
    // The host shows it with the window's context as its parameter.
    const LPARAM context = GetWindowLongPtrW(window_, GWLP_USERDATA);
    EXPECT_EQ(DialogBoxParamW(exports_.module, MAKEINTRESOURCEW(520), window_, procedure, context), IDOK);
    // The script plays inside the modal call, so what went wrong in it is collected and asked for
    // here.
    EXPECT_TRUE(user.faults().empty());
    EXPECT_EQ(message, u"The User's Guide is not installed.\rTo use this function, Please install the User's Guide. ");
    EXPECT_TRUE(icon);
}

}  // namespace
