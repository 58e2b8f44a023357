// The stamp tab on our printer's sheet: the stamp kept in step with the user's stored stamps,
// the name that follows the text, the answers of OK in the stamp dialogs, the preview, and a
// scripted user who makes a text and a bitmap stamp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/common/stamp_palette.h"
#include "driver_ui/common/testing/bmp_writer.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/shared/font_settings.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/pages/stamps/stamp_preview.h"
#include "platform/gdi/draw/text.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/code_page.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// Ids of the settings' values, as dm_WriteText, dm_WriteNumber and their readers take them. The
// control ids of the dialogs, such as kTextEdit, are a separate set for the scripted user.
constexpr WORD kName = 297, kText = 299, kColour = 301, kFrame = 302, kPosition = 303, kRepeat = 1288,
               kScale = 1856, kPath = 1857, kOrientation = 7, kPrintQuality = 20;
// A position holds one step in each of its two bytes: 0x0101 is top left and 0x0303 bottom right
// in the placement test, so 0x0202 is the middle both ways.
constexpr LONG kCentre = 0x0202;
// The bitmap stamp dialog is cancelled with this id too, so the table-driven tests can end either
// dialog with the same step.
constexpr int kTextDialogCancel = 1091;

// An empty part is found in every text, so the tests with optional messages check for an expected
// message before they call this.
bool contains(const std::u16string& text, const std::u16string& part)
{
    return text.find(part) != std::u16string::npos;
}

// The layout fixture supplies page, state, printer and record. The helpers move one stamp between
// three places: the live settings (put_stamp, set_text, text), the user's store (store_current,
// stored) and a raw record whose parts field() decodes.
class StampEditor : public layout_test::LayoutFixture {
protected:
    // The page's font lists go first, while the base fixture still keeps the page. Either pointer
    // can still be null when a test ends before its tab is open, hence the checks.
    void TearDown() override
    {
        if (state != nullptr) {
            if (page != nullptr && IsWindow(page))
                FreeStampFontLists(page);
        }
        // The name test leaves the last code page it tried, 932, in force for the process; without
        // this, later tests would run under it.
        win32::set_ansi_code_page(0);
        LayoutFixture::TearDown();
    }
    void open_stamp_tab() { open_tab(&kTabStamp); }
    // Both accessors go through record on each call, so a test never holds on to an old pointer.
    // They share the type void*, so the compiler does not notice dm() and sb() passed in the wrong
    // order.
    void* dm() { return record->current.devmode; }
    void* sb() { return record->current.settings; }
    // A failed ASSERT inside a helper leaves only the helper. The calling test records the failure
    // and runs on, so later failures in the same test may just be consequences of this one.
    void set_text(WORD id, const std::u16string& text) { ASSERT_TRUE(dm_WriteText(id, dm(), sb(), text.c_str())); }
    std::u16string text(WORD id) { return dm_TextOf(id, dm(), sb()); }
    // A stamp of the settings: the default built-in look with this name, text and path.
    void put_stamp(const std::u16string& name, const std::u16string& text_of, const std::u16string& path = u"")
    {
        // The built-in stamp has to be loaded before the three texts are written, or it would
        // replace them. It also resets the look, so a test that wants its own scale, position or
        // repeat writes them after put_stamp.
        ASSERT_EQ(LoadStampIntoSettings(nullptr, page, STAMP_LOAD_BUILT_IN, context, dm(), sb()), 0);
        set_text(kName, name);
        set_text(kText, text_of);
        set_text(kPath, path);
    }
    // The settings' stamp stored as it is.
    void store_current()
    {
        // Goes through the same record form that the store takes, so a test can set up a stored
        // stamp without opening a dialog or answering a question.
        BYTE stamp[kStampRecordBytes] = {};
        ASSERT_EQ(CollectStampRecord(page, context, dm(), sb(), stamp), 1);
        StampStore store(page);
        ASSERT_EQ(stamp_WriteStamp(store.printer(), stamp, store.model(), store.seed_base()), STAMP_DONE);
    }
    // The stored stamp of the name, or an empty record.
    std::vector<BYTE> stored(const std::u16string& name)
    {
        // A found stamp comes back at its full record size and any other result as an empty
        // vector. Callers can therefore use empty() as "not stored", but an unreachable store
        // looks the same.
        std::vector<BYTE> stamp(kStampRecordBytes, 0);
        StampStore store(page);
        if (stamp_ReadStamp(store.printer(), name.c_str(), stamp.data(), 0, store.model(), store.seed_base()) !=
            STAMP_DONE)
            stamp.clear();
        return stamp;
    }
    // Decodes a fixed-size text field of UTF-16 units, low byte first: the bytes 42 30 give
    // U+3042. The text ends at a zero unit or at the end of the field, and an empty record gives
    // an empty text.
    static std::u16string field(const std::vector<BYTE>& stamp, DWORD offset, DWORD bytes)
    {
        std::u16string out;
        // Both limits test i + 1, so a unit is read only when its two bytes lie inside the field
        // and the record. A field of 4 bytes at offset 10 is read at 10 and 12, and 14 ends the
        // loop.
        for (DWORD i = offset; i + 1 < offset + bytes && i + 1 < stamp.size(); i += 2) {
            const char16_t c = static_cast<char16_t>(stamp[i] | stamp[i + 1] << 8);
            if (c == 0)
                break;
            out.push_back(c);
        }
        return out;
    }
    // The fixture's state directory holds the tree that the code under test sees as drive c:, so
    // name is given without a drive.
    std::string windows_file(const std::string& name)
    {
        return (std::filesystem::path(state_) / "drives/c" / name).string();
    }
    // A picture of one colour at c:\<name>.
    void write_bitmap(const std::string& name, LONG side, BYTE blue, BYTE green, BYTE red, LONG pels_per_metre = 0)
    {
        // With the default of 0 pixels per metre the file states no resolution, which is what the
        // test of the tiny bitmap relies on.
        bmp_testing::BmpSpec spec;
        spec.width = spec.height = side;
        spec.x_pels_per_metre = spec.y_pels_per_metre = pels_per_metre;
        // Rows of a BMP file are padded to a multiple of four bytes. A side of 2 gives 6 bytes of
        // pixels and a stride of 8.
        const DWORD stride = bmp_testing::bmp_stride(side, 24);
        for (LONG y = 0; y < side; ++y) {
            for (LONG x = 0; x < side; ++x)
                spec.pixels.insert(spec.pixels.end(), {blue, green, red});
            // Appends the zero padding of one row. For a side of 10 the row has 30 bytes and the
            // stride is 32, so two bytes are added. The stride is added before the pixel bytes are
            // taken off, which keeps the unsigned sum from wrapping.
            spec.pixels.resize(spec.pixels.size() + stride - static_cast<DWORD>(side) * 3, 0);
        }
        ASSERT_TRUE(bmp_testing::write_file(windows_file(name), bmp_testing::bmp_file_bytes(spec)));
    }
};

// ---- The name a text gives ----------------------------------------------------------------------

TEST_F(StampEditor, ANewStampsNameIsItsTextCutToThirtyTwoBytesWithoutSplittingACharacter)
{
    // The limit counts bytes of the code page, not characters. In 932 the text of 31 letters and
    // U+3042 would need 33 bytes, so the whole character goes and 31 remain; 30 letters and U+3042
    // make exactly 32 and stay.
    struct Case {
        const char* what;
        UINT code_page;
        std::u16string text;
        std::u16string name;
    } const cases[] = {
        {"a short text", 1252, u"DRAFT", u"DRAFT"},
        {"40 characters", 1252, std::u16string(40, u'x'), std::u16string(32, u'x')},
        // 31 single bytes then a character of two bytes: its lead byte would be byte 31.
        {"a lead byte at byte 31", 932, std::u16string(31, u'a') + u"\u3042" + u"b",
         std::u16string(31, u'a')},
        {"a double-byte character ending at byte 31", 932, std::u16string(30, u'a') + u"\u3042" + u"bc",
         std::u16string(30, u'a') + u"\u3042"},
    };
    for (const Case& c : cases) {
        // Set anew for each case because the same character can take one byte or two depending on
        // the code page.
        ASSERT_TRUE(win32::set_ansi_code_page(c.code_page)) << c.code_page;
        EXPECT_EQ(StampNameFromText(c.text), c.name) << c.what;
    }
}

TEST_F(StampEditor, TheNameFollowsTheTextOfANewStampUntilTheUserTypesOne)
{
    // The script is written before the button is pressed and plays while the dialog is up, so the
    // strings it reads into are only filled once press has returned.
    open_stamp_tab();
    std::u16string name_after_text, name_after_own;
    ui::Script user;
    // Each click on the name edit takes the focus out of the text edit, so both reads see the name
    // after the text has been left. The second text is typed after the user's own name, to show
    // that it no longer changes the name.
    user.expect_dialog(kTextStampTemplate)
        .type(kTextEdit, std::u16string(40, u'Q'))
        .click(kTextNameEdit)
        .read(kTextNameEdit, &name_after_text)
        .type(kTextNameEdit, u"Mine")
        .type(kTextEdit, u"Other text")
        .click(kTextNameEdit)
        .read(kTextNameEdit, &name_after_own)
        .click(kTextDialogCancel);
    press(kNewTextStampButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(name_after_text, std::u16string(32, u'Q'));
    EXPECT_EQ(name_after_own, u"Mine") << "a name the user typed stays";
}

// ---- In step with the store ----------------------------------------------------------------------

TEST_F(StampEditor, AStampThatIsNotStoredIsStoredAndOneThatDiffersAsksFirst)
{
    open_stamp_tab();
    // Not stored, with room left: told (430) and stored.
    put_stamp(u"Unstored", u"hello");
    {
        ui::Script user;
        std::u16string told;
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &told).ok();
        // The result is 1 whenever the stamp and the store end in step, whether by storing, by
        // finding them equal or by taking the stored stamp back. The test of the unreachable store
        // gets 0.
        EXPECT_EQ(SyncStampWithStore(page), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_TRUE(contains(told, u"not stored yet")) << win32::wide_to_utf8(told);
    }
    EXPECT_EQ(field(stored(u"Unstored"), kStampTextOffset, kStampTextBytes), u"hello");
    // The same as stored: nothing asked.
    {
        // This script expects nothing, so a message box shown here would have no step to answer
        // it.
        ui::Script user;
        EXPECT_EQ(SyncStampWithStore(page), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // The cases build on each other. The first stores "changed"; the second writes "again" into
    // the settings and cancels, so store and settings must both be back at "changed". Reordering
    // them changes the expected texts.
    struct Case {
        const char* what;
        std::u16string text, path;
        LONG scale;
        int answer;
        std::u16string stored_text, settings_text;
    } const cases[] = {
        {"a changed text, stored on OK", u"changed", u"", -1, IDOK, u"changed", u"changed"},
        {"a changed text, Cancel takes the stored one", u"again", u"", -1, IDCANCEL, u"changed", u"changed"},
    };
    // After either answer the store and the settings have to agree; only the direction of the copy
    // differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_text(kText, c.text);
        ui::Script user;
        std::u16string asked;
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &asked).click(c.answer);
        EXPECT_EQ(SyncStampWithStore(page), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_TRUE(contains(asked, u"differs")) << win32::wide_to_utf8(asked);
        EXPECT_EQ(field(stored(u"Unstored"), kStampTextOffset, kStampTextBytes), c.stored_text);
        EXPECT_EQ(text(kText), c.settings_text);
    }
}

TEST_F(StampEditor, ABitmapStampWhosePathOrScaleChangedDiffersFromTheStoredOne)
{
    open_stamp_tab();
    put_stamp(u"Logo", u"", u"c:\\logo.bmp");
    ASSERT_TRUE(dm_WriteNumber(kScale, dm(), sb(), 1000));
    // Stored with the scale already at 1000, so that each change below differs from the stored
    // stamp in one value only.
    store_current();
    const struct {
        const char* what;
        std::u16string path;
        LONG scale;
    } changes[] = {{"the path", u"c:\\other.bmp", 1000}, {"the scale", u"c:\\logo.bmp", 500}};
    // Cancel brings the stored path and scale back, so the second round starts from the stored
    // stamp. There the path written equals the stored one and the scale of 500 alone has to raise
    // the question.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        set_text(kPath, c.path);
        ASSERT_TRUE(dm_WriteNumber(kScale, dm(), sb(), c.scale));
        ui::Script user;
        std::u16string asked;
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &asked).click(IDCANCEL);
        EXPECT_EQ(SyncStampWithStore(page), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_TRUE(contains(asked, u"differs")) << win32::wide_to_utf8(asked);
        EXPECT_EQ(text(kPath), u"c:\\logo.bmp") << "Cancel takes the stored stamp";
        EXPECT_EQ(dm_NumberOf(kScale, dm(), sb()), 1000);
    }
}

TEST_F(StampEditor, AStoreThatCannotBeReachedIsToldAndTheSynchronisationFails)
{
    open_stamp_tab();
    put_stamp(u"Unreachable", u"text");
    // Without the printer the user's store has no key.
    state->printer = nullptr;
    ui::Script user;
    std::u16string told;
    user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &told).ok();
    // An EXPECT and not an ASSERT: the test must run on to put the printer back, whatever the
    // result.
    EXPECT_EQ(SyncStampWithStore(page), 0);
    // Put back before the last checks, so that teardown meets the state as the fixture set it up.
    state->printer = printer;
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_TRUE(contains(told, u"could not be saved")) << win32::wide_to_utf8(told);
    EXPECT_EQ(text(kName), u"Unreachable") << "the settings keep their stamp";
}

// ---- OK in the stamp dialogs ---------------------------------------------------------------------

TEST_F(StampEditor, OkStoresTheStampOrTellsWhyNot)
{
    // The bitmap dialog is given this file so that its path can be loaded and only the name raises
    // a message.
    write_bitmap("new.bmp", 2, 0, 0, 0);
    open_stamp_tab();
    put_stamp(u"Text One", u"one");
    store_current();
    // No file c:\one.bmp is written: a stamp is collected and stored from its path alone.
    put_stamp(u"Picture One", u"", u"c:\\one.bmp");
    store_current();
    // The answer goes to the message box, not to the stamp dialog. That is why the two cases of a
    // stamp of the other kind pair IDOK with stored = false: OK there only closes the message.
    struct Case {
        const char* what;
        int button, template_id, name_edit, ok_button;
        std::u16string name;
        std::u16string message;  // part of the message shown; empty: none
        int answer;
        bool stored;
    } const cases[] = {
        {"a new text stamp", kNewTextStampButton, kTextStampTemplate, kTextNameEdit, kTextOkButton, u"Fresh", u"",
         0, true},
        {"a text stamp over a text stamp, replaced", kNewTextStampButton, kTextStampTemplate, kTextNameEdit,
         kTextOkButton, u"Text One", u"already exists", IDOK, true},
        {"a text stamp over a bitmap stamp", kNewTextStampButton, kTextStampTemplate, kTextNameEdit, kTextOkButton,
         u"Picture One", u"is the name of a bitmap stamp", IDOK, false},
        {"a bitmap stamp over a text stamp", kNewBitmapStampButton, kBitmapStampTemplate, kBitmapNameEdit,
         kBitmapOkButton, u"Text One", u"is the name of a text stamp", IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the dialog opens, so a refused stamp can be compared byte for byte with what
        // the store held.
        const std::vector<BYTE> before = stored(c.name);
        ui::Script user;
        std::u16string told;
        // The name is typed before the text. A name the user typed stays, so the text typed later
        // cannot replace it.
        auto& dialog = user.expect_dialog(c.template_id).type(c.name_edit, c.name);
        if (c.template_id == kBitmapStampTemplate)
            dialog.type(kBitmapPathEdit, u"c:\\new.bmp");
        else
            dialog.type(kTextEdit, u"typed");
        dialog.click(c.ok_button);
        // The box is a window of its own with its own steps. The stamp dialog's remaining steps
        // wait until it has been answered.
        if (!c.message.empty())
            user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &told).click(c.answer);
        // A refused stamp leaves the dialog open, and press would not return without this Cancel.
        // A stored one has closed the dialog already, so the step would have no window to act on.
        if (!c.stored)
            dialog.click(kTextDialogCancel);
        press(c.button);
        EXPECT_THAT(user.faults(), IsEmpty());
        if (!c.message.empty()) {
            EXPECT_TRUE(contains(told, c.message)) << win32::wide_to_utf8(told);
        }
        const std::vector<BYTE> after = stored(c.name);
        // Both cases that store are text stamps, so the text typed above is enough to tell the new
        // stamp from the old.
        if (c.stored) {
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(field(after, kStampTextOffset, kStampTextBytes), u"typed");
        } else {
            EXPECT_EQ(after, before) << "the stored stamp stays";
        }
    }
}

TEST_F(StampEditor, TheEditedStampKeepsItsNameSilentlyAndNewNamesMeetTheQuestionsAndAFullStore)
{
    open_stamp_tab();
    put_stamp(u"Text One", u"one");
    store_current();
    // The stamp being edited is stored again under its own name without a question.
    {
        ui::Script user;
        // The name is left alone: the settings hold "Text One" from put_stamp, and the edit button
        // opens the dialog on that stamp.
        user.expect_dialog(kTextStampTemplate).type(kTextEdit, u"edited").click(kTextOkButton);
        press(kEditTextStampButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_EQ(field(stored(u"Text One"), kStampTextOffset, kStampTextBytes), u"edited");
    }
    // A new stamp of that name: Cancel of the question keeps the dialog, the name edit focused.
    {
        ui::Script user;
        bool name_focused = false;
        user.expect_dialog(kTextStampTemplate)
            .type(kTextNameEdit, u"Text One")
            .type(kTextEdit, u"other")
            .click(kTextOkButton)
            .run([&](HWND dialog) {
                // GetFocus answers for the calling thread and the present moment, so it has to be
                // asked inside the dialog, after the question has closed and before Cancel.
                name_focused = GetFocus() == GetDlgItem(dialog, kTextNameEdit);
                // An empty string means the step went well; a text would be reported among the
                // script's faults.
                return std::string();
            })
            .click(kTextDialogCancel);
        user.expect_caption(u"Printer Settings").click(IDCANCEL);
        press(kNewTextStampButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_TRUE(name_focused);
        EXPECT_EQ(field(stored(u"Text One"), kStampTextOffset, kStampTextBytes), u"edited");
    }
    // A store of 32 stamps takes no new name.
    StampStore store(page);
    // The store already holds stamps at this point, so the loop starts at their count and adds
    // just enough to reach the limit.
    int count = 0;
    ASSERT_EQ(stamp_CountStamps(store.printer(), &count, store.model(), store.seed_base()), STAMP_DONE);
    for (int i = count; i < kStampMaxCount; ++i) {
        // Each index gives its own letter or sign. The last one, 31, gives 'A' + 31 = 96, the
        // character just before 'a', so no two filler names differ only in case.
        put_stamp(u"Filler " + std::u16string(1, static_cast<char16_t>(u'A' + i)), u"x");
        store_current();
    }
    ui::Script user;
    std::u16string told;
    // Only the name is typed, and it is a new one, so neither a replacement nor a stamp of the
    // other kind can be the reason for the message.
    user.expect_dialog(kTextStampTemplate)
        .type(kTextNameEdit, u"One Too Many")
        .click(kTextOkButton)
        .click(kTextDialogCancel);
    user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &told).ok();
    press(kNewTextStampButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_TRUE(contains(told, u"No more stamps")) << win32::wide_to_utf8(told);
    EXPECT_TRUE(stored(u"One Too Many").empty());
}

TEST_F(StampEditor, ABitmapStampNeedsAFileAndAStoreErrorKeepsTheDialogOpen)
{
    write_bitmap("pic.bmp", 2, 0, 0, 0);
    open_stamp_tab();
    struct Case {
        const char* what;
        std::u16string path;
        bool failing_store;
        std::u16string message;
        bool unreadable;  // the preview cannot load the path and says so once
    } const cases[] = {
        {"a path of blanks", u"   ", false, u"Choose the bitmap file", true},
        {"a store that cannot be reached", u"c:\\pic.bmp", true, u"could not be saved", false},
    };
    // Both cases follow the same path: OK is refused with a message, the dialog stays open, and
    // Cancel ends it without a stamp being stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Script user;
        std::u16string told;
        auto& dialog = user.expect_dialog(kBitmapStampTemplate).type(kBitmapNameEdit, u"Pic").type(kBitmapPathEdit, c.path);
        // The printer is taken away inside the dialog, just before OK, so the dialog itself still
        // opens with a working store.
        dialog.run([&, this](HWND) {
            if (c.failing_store)
                state->printer = nullptr;
            return std::string();
        });
        dialog.click(kBitmapOkButton);
        // For the blank path two boxes appear, told apart by their captions: the preview's
        // "Bitmap" and the refusal of OK.
        if (c.unreadable)
            user.expect_caption(u"Bitmap").ok();
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &told).ok();
        // Runs after the message has closed. With the printer back, the later look into the store
        // can show that "Pic" is absent and not merely out of reach.
        dialog.run([this](HWND) {
            state->printer = printer;
            return std::string();
        });
        dialog.click(kTextDialogCancel);
        press(kNewBitmapStampButton);
        EXPECT_THAT(user.faults(), IsEmpty()) << "the dialog stayed open for Cancel";
        EXPECT_TRUE(contains(told, c.message)) << win32::wide_to_utf8(told);
        EXPECT_TRUE(stored(u"Pic").empty());
    }
}

// ---- The preview -----------------------------------------------------------------------------

// A memory DC of the size with a white bitmap and the preview's palette.
struct PreviewCanvas {
    // The constructor body relies on this handle being there already; member initialisers run
    // before it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    HPALETTE palette;
    HPALETTE old_palette;
    PreviewCanvas(int width, int height, const void* devmode, const void* settings)
    {
        // The bitmap is made from the screen's DC because a new memory DC holds a monochrome
        // bitmap of one pixel, and a bitmap compatible with that would have no colours.
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        // GDI will not delete a bitmap while it is selected, so the previous one is kept for the
        // destructor to select back.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        palette = CreateStampPalette(devmode, settings, false);
        // Selecting the palette does not yet make its colours current in the DC; RealizePalette
        // does, so it has to follow and come before any drawing.
        old_palette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    ~PreviewCanvas()
    {
        // The former palette and bitmap go back into the DC first. Only then are the canvas's own
        // free to be deleted, and the DC goes last because the selecting needs it.
        SelectPalette(dc, old_palette, FALSE);
        SelectObject(dc, old);
        DeleteObject(palette);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Pixels of the stamp's blue, whole or blended with the white page.
    int count_bluish(const RECT& in) const
    {
        int n = 0;
        for (LONG y = in.top; y < in.bottom; ++y)
            for (LONG x = in.left; x < in.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                // Blue must lead red and green by more than 40. For the stamp colour RGB(0, 0,
                // 200) over white the lead is 200 times the coverage: half covered gives about
                // 127, 127, 227 and counts, while a fifth gives a lead of 40 and does not. White
                // has no lead at all.
                n += GetBValue(c) > GetRValue(c) + 40 && GetBValue(c) > GetGValue(c) + 40;
            }
        return n;
    }
    // Counts exact matches, with right and bottom exclusive, so an empty rectangle gives 0.
    // GetPixel returns CLR_INVALID outside the bitmap, which the mask turns into white, so a count
    // of white needs a rectangle inside the canvas.
    int count(const RECT& in, COLORREF colour) const
    {
        int n = 0;
        for (LONG y = in.top; y < in.bottom; ++y)
            for (LONG x = in.left; x < in.right; ++x)
                n += (GetPixel(dc, x, y) & 0xFFFFFF) == colour;
        return n;
    }
};

TEST_F(StampEditor, ThePreviewPageTurnsWithTheOrientation)
{
    open_stamp_tab();
    // Portrait (1) and landscape (2) swap the same two sides. The square client of 200 pixels has
    // room for both, so the turn alone changes the size.
    const struct {
        LONG orientation;
        LONG width, height;
    } cases[] = {{1, 106, 151}, {2, 151, 106}};
    for (const auto& c : cases) {
        PreviewCanvas canvas(200, 200, dm(), sb());
        const RECT client{0, 0, 200, 200};
        RECT area{};
        LONG picture_width = 0;
        ASSERT_TRUE(DrawPreviewPage(canvas.dc, &client, c.orientation, kNoBackground, &area, &picture_width));
        EXPECT_EQ(area.right - area.left, c.width) << c.orientation;
        EXPECT_EQ(area.bottom - area.top, c.height) << c.orientation;
        // The picture is four pixels wider than the page area: 110 for the upright page of 106.
        // The tests of PaintStampPreview pass this 110 together with an area of 106 x 151.
        EXPECT_EQ(picture_width, c.width + 4);
    }
}

TEST_F(StampEditor, ABitmapStampIsPlacedByItsPositionUnlessItRepeats)
{
    open_stamp_tab();
    // A 10 x 10 red picture of 1000 pixels per metre: 10 mm, on a page picture 110 pixels wide
    // for 210 mm 5 pixels.
    write_bitmap("red.bmp", 10, 0, 0, 255, 1000);
    put_stamp(u"Red", u"", u"c:\\red.bmp");
    // The scale counts tenths of a per cent, so 1000 paints the picture at its own size of 10 mm.
    ASSERT_TRUE(dm_WriteNumber(kScale, dm(), sb(), 1000));
    ASSERT_TRUE(dm_WriteNumber(kOrientation, dm(), sb(), 1));
    // The upright page of the orientation test, 106 x 151, moved to (10, 10).
    const RECT area{10, 10, 116, 161};
    // At bottom right the picture starts at 10 + 99 = 109 and 10 + 144 = 154 and ends at 114 and
    // 159. At top left a square of 4 x 4 is checked, which lies within the 5 x 5 picture. The
    // empty rectangle of the repeated case always counts 0.
    const struct {
        const char* what;
        LONG position, repeat;
        RECT where;  // holds red
        RECT not_there;
    } cases[] = {
        {"top left", 0x0101, 0, {10, 10, 14, 14}, {100, 140, 116, 161}},
        // 5 x 5 at 106 - 5 - 2 and 151 - 5 - 2 from the area's corner.
        {"bottom right", 0x0303, 0, {109, 154, 114, 159}, {10, 10, 30, 30}},
        {"repeated: the position has no effect", 0x0303, 1, {10, 10, 14, 14}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dm_WriteNumber(kPosition, dm(), sb(), c.position));
        ASSERT_TRUE(dm_WriteNumber(kRepeat, dm(), sb(), c.repeat));
        // A new white canvas for each case, or red left by the case before would be counted.
        PreviewCanvas canvas(130, 170, dm(), sb());
        ASSERT_EQ(PaintStampPreview(canvas.dc, page, &area, 110, dm(), sb(), false), 1);
        // Every pixel of the rectangle must be pure red: 16 for the 4 x 4 squares and 25 for the 5
        // x 5 one.
        EXPECT_EQ(canvas.count(c.where, RGB(255, 0, 0)), (c.where.right - c.where.left) * (c.where.bottom - c.where.top));
        EXPECT_EQ(canvas.count(c.not_there, RGB(255, 0, 0)), 0);
        if (c.repeat) {
            // The strip covers the last 31 rows of the page, far below the first tile, so red here
            // can only come from repeating.
            EXPECT_GT(canvas.count(RECT{10, 130, 116, 161}, RGB(255, 0, 0)), 100) << "tiles reach the page's foot";
        }
    }
}

TEST_F(StampEditor, ATinyBitmapAtTheSmallestScaleWithoutAResolutionPaintsAndEnds)
{
    open_stamp_tab();
    write_bitmap("dot.bmp", 1, 0, 0, 255);
    put_stamp(u"Dot", u"", u"c:\\dot.bmp");
    // A scale of 1 is a tenth of a per cent, which leaves far less than a pixel of a picture one
    // pixel wide. With repeat on, a tile step rounded down to 0 would never cross the page; the
    // call has to return.
    ASSERT_TRUE(dm_WriteNumber(kScale, dm(), sb(), 1));
    ASSERT_TRUE(dm_WriteNumber(kRepeat, dm(), sb(), 1));
    // Together with a file that states no resolution, this leaves the painting no resolution to
    // divide by.
    ASSERT_TRUE(dm_WriteNumber(kPrintQuality, dm(), sb(), 0));
    PreviewCanvas canvas(130, 170, dm(), sb());
    const RECT area{10, 10, 116, 161};
    EXPECT_EQ(PaintStampPreview(canvas.dc, page, &area, 110, dm(), sb(), false), 1);
    // A text stamp at print quality 0 is scaled as at a real resolution.
    put_stamp(u"Words", u"WORDS");
    EXPECT_EQ(PaintStampPreview(canvas.dc, page, &area, 110, dm(), sb(), false), 1);
    // Some white must remain, so the text did not grow until it covered the whole page.
    EXPECT_GT(canvas.count(area, RGB(255, 255, 255)), 0);
}

// ---- A user makes stamps ---------------------------------------------------------------------------

// The colour list offers the stamp's colours (the samples, then the custom colour) with the
// built-in stamp's red chosen, the size list shows the stamp's size, and a chosen colour is the
// stored stamp's.
TEST_F(StampEditor, TheColourListOffersStampColoursAndTheSizeListShowsTheSize)
{
    constexpr int kColourList = 1372, kSizeList = 1390;
    open_stamp_tab();
    std::vector<std::u16string> colours, sizes;
    int colour = -1, size = -1;
    {
        ui::Script user;
        // The lists are read before anything is chosen, so colour and size are the entries
        // selected as the dialog opened. The click on the name edit leaves the text edit, which
        // gives the stamp the name "Memo" it is looked up by below.
        user.expect_dialog(kTextStampTemplate)
            .read_entries(kColourList, &colours, &colour)
            .read_entries(kSizeList, &sizes, &size)
            .type(kTextEdit, u"Memo")
            .click(kTextNameEdit)
            .choose(kColourList, u"Blue")
            .click(kTextOkButton);
        press(kNewTextStampButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_THAT(colours, ::testing::ElementsAre(u"Red", u"Orange", u"Yellow", u"Green", u"Blue", u"Purple", u"Black",
                                                u"Custom Color"));
    EXPECT_EQ(colour, 0) << "the built-in stamps are red";
    // Stops the test when nothing is selected: an index of -1 would turn into a huge number in the
    // cast below.
    ASSERT_GE(size, 0) << "the stamp's size is one of the list's";
    EXPECT_EQ(sizes[static_cast<std::size_t>(size)], u"72");
    const std::vector<BYTE> memo = stored(u"Memo");
    ASSERT_FALSE(memo.empty());
    // The choice is counted from one in the order of the list: Red is 1 and Blue, the fifth entry,
    // is 5.
    EXPECT_EQ(load16(memo.data() + kStampChoiceOffset), 5);
    // A COLORREF keeps blue in its high byte, so 0xCC6633 is red 0x33, green 0x66 and blue 0xCC.
    EXPECT_EQ(load32(memo.data() + kStampColourOffset), 0xCC6633u) << "the blue sample";
}

// The style boxes show their names as samples, bold and bold italic, and whole: in the dialog's
// picture no ink of a name reaches its box's right edge, where the box cuts what does not fit.
TEST_F(StampEditor, TheBoldAndItalicBoxesShowTheirWholeNamesInTheirSampleFonts)
{
    constexpr int kBoldBox = 1435, kItalicBox = 1436;
    // faces and places use the same index as this array: 0 is the bold box and 1 the bold italic
    // one.
    const int boxes[2] = {kBoldBox, kItalicBox};
    const std::string pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    const std::string path = pictures + "/stamp_styles.png";
    open_stamp_tab();
    LOGFONTW faces[2] = {};
    RECT places[2] = {};  // in the picture's pixels
    ui::Script user;
    user.expect_dialog(kTextStampTemplate)
        .run([&](HWND dialog) {
            // Fonts, places and picture are all taken while the dialog is open, since its windows
            // are gone after Cancel.
            RECT frame{};
            GetWindowRect(dialog, &frame);
            for (int i = 0; i < 2; ++i) {
                HWND box = GetDlgItem(dialog, boxes[i]);
                // WM_GETFONT gives null for a control that uses the system font, which counts here
                // as having no sample font.
                auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
                if (font == nullptr || GetObjectW(font, sizeof faces[i], &faces[i]) == 0)
                    return std::string("no sample font");
                RECT r{};
                GetWindowRect(box, &r);
                // Window rectangles are in screen coordinates and the picture starts at the
                // dialog's corner. A box at 340 in a dialog at 300 lies at 40 in the picture.
                places[i] = RECT{r.left - frame.left, r.top - frame.top, r.right - frame.left, r.bottom - frame.top};
            }
            return ui::draw_png(dialog, path) ? std::string() : std::string("no picture");
        })
        .cancel();
    press(kNewTextStampButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(faces[0].lfWeight, FW_BOLD);
    EXPECT_EQ(faces[1].lfWeight, FW_BOLD);
    EXPECT_NE(faces[1].lfItalic, 0);
    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    // cairo reports a file it cannot read through the surface's status and never through a null
    // pointer, so the status is checked before the pixels are used.
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    // cairo asks for a flush before the pixels of a surface are read directly.
    cairo_surface_flush(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int i = 0; i < 2; ++i) {
        const RECT& r = places[i];
        // The two limits keep the reads below inside the picture's data.
        ASSERT_LE(r.right, cairo_image_surface_get_width(picture));
        ASSERT_LE(r.bottom, cairo_image_surface_get_height(picture));
        int inked = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.right - 2; x < r.right; ++x) {
                // A pixel is one 32-bit number in the machine's byte order, with blue in the low
                // byte and red in bits 16 to 23. Copying it avoids a read through a pointer of
                // another type.
                std::uint32_t p = 0;
                std::memcpy(&p, data + y * stride + x * 4, 4);
                const int dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                // Dark means a channel sum below 432. Black gives 0 and counts; white gives 765,
                // and a grey of 0x90 in each channel gives exactly 432 and does not.
                inked += dark < 3 * 0x90 ? 1 : 0;
            }
        EXPECT_EQ(inked, 0) << "the name of box " << boxes[i] << " is cut at its right edge";
    }
    cairo_surface_destroy(picture);
}

// The scale is kept in tenths of a per cent; the bitmap dialog shows and takes it as a per cent,
// as its range labels read, and its up-down steps a tenth.
TEST_F(StampEditor, TheBitmapScaleIsShownAndTypedAsAPerCent)
{
    constexpr int kScaleEdit = 1484, kScaleUpDown = 1485;
    write_bitmap("scale.bmp", 2, 0, 0, 255);
    open_stamp_tab();
    std::u16string shown, stepped, low, high;
    {
        ui::Script user;
        // The first value is read before the up-down is used, and one step up takes 100.0 to
        // 100.1. The click on the name edit after typing leaves the scale edit before OK is
        // pressed.
        user.expect_dialog(kBitmapStampTemplate)
            .read(kScaleEdit, &shown)
            .read(1479, &low)
            .read(1480, &high)
            .spin(kScaleUpDown, true)
            .read(kScaleEdit, &stepped)
            .type(kBitmapNameEdit, u"Scaled")
            .type(kBitmapPathEdit, u"c:\\scale.bmp")
            .type(kScaleEdit, u"250.5")
            .click(kBitmapNameEdit)
            .click(kBitmapOkButton);
        press(kNewBitmapStampButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(low, u"0%");
    EXPECT_EQ(high, u"1000%");
    EXPECT_EQ(shown, u"100.0") << "the model's default of 1000 tenths";
    EXPECT_EQ(stepped, u"100.1");
    // OK puts the new stamp into the tab's settings as well as the store, so the number is read
    // from there: 250.5 times 10 is 2505.
    EXPECT_EQ(dm_NumberOf(kScale, dm(), sb()), 2505) << "the typed per cent in tenths";
}

TEST_F(StampEditor, AUserMakesACircledTextStampInACustomColourAndABitmapStamp)
{
    open_stamp_tab();
    // Calls recorded by earlier tests of the same process are not this user's.
    ui::colour_dialog_calls_take();
    ui::file_dialog_calls_take();
    const std::string pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    {
        ui::Script user;
        // The click on the custom colour button opens the colour dialog, which the next
        // expectation answers; the steps after it wait for that. The picture is taken before OK,
        // while the dialog still shows the finished stamp.
        user.expect_dialog(kTextStampTemplate)
            .type(kTextEdit, u"DRAFT")
            .click(kTextNameEdit)
            .click(kCustomColourButton)
            .click(1392)
            .click(1441)
            .png(pictures + "/stamp_dialog18.png")
            .click(kTextOkButton);
        user.expect_caption(u"Color")
            .type(kColourRedEditId, u"0")
            .type(kColourGreenEditId, u"0")
            .type(kColourBlueEditId, u"200")
            .ok();
        // "Draft" is a built-in stamp: the user replaces it.
        user.expect_caption(u"Printer Settings").click(IDOK);
        press(kNewTextStampButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    const std::vector<ui::ColourDialogCall> colours = ui::colour_dialog_calls_take();
    ASSERT_EQ(colours.size(), 1u);
    // The dialog must start from the stamp's present colour and open with its custom part
    // unfolded, where the red, green and blue edits are. Other flags may be set too, since only
    // these two are compared.
    EXPECT_EQ(colours[0].flags & (CC_RGBINIT | CC_FULLOPEN), CC_RGBINIT | CC_FULLOPEN);
    // ChooseColor requires an array of 16 custom colours from its caller.
    EXPECT_EQ(colours[0].custom_colours.size(), 16u);
    // The replaced built-in stamp keeps the store's spelling of its name.
    const std::vector<BYTE> draft = stored(u"Draft");
    ASSERT_FALSE(draft.empty());
    EXPECT_EQ(load32(draft.data() + kStampColourOffset), RGB(0, 0, 200));
    EXPECT_EQ(load16(draft.data() + kStampFrameOffset), 2);
    EXPECT_EQ(load16(draft.data() + kStampPositionOffset), kCentre);
    EXPECT_EQ(field(draft, kStampTextOffset, kStampTextBytes), u"DRAFT");
    EXPECT_EQ(text(kName), u"Draft") << "the tab's settings hold the new stamp";
    ASSERT_TRUE(ui::draw_png(page, pictures + "/stamp_tab17.png"));
    // The circled text in the preview: the stamp's colour inside the page area.
    {
        PreviewCanvas canvas(130, 170, dm(), sb());
        const RECT area{10, 10, 116, 161};
        ASSERT_EQ(PaintStampPreview(canvas.dc, page, &area, 110, dm(), sb(), false), 1);
        // The edges of the text can be blended with the page, so bluish pixels are counted and not
        // exact matches of the stamp's colour.
        EXPECT_GT(canvas.count_bluish(area), 20);
    }
    // A bitmap stamp from a file the browse dialog chooses.
    write_bitmap("green.bmp", 2, 0, 255, 0);
    {
        ui::Script user;
        // The path edit is never typed into: the path that OK stores can only have come from the
        // browse dialog.
        user.expect_dialog(kBitmapStampTemplate)
            .type(kBitmapNameEdit, u"Green")
            .click(kBrowseButton)
            .png(pictures + "/stamp_dialog50.png")
            .click(kBitmapOkButton);
        user.expect_caption(u"Open").type(kFileNameEditId, u"c:\\green.bmp").ok();
        press(kNewBitmapStampButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    const std::vector<ui::FileDialogCall> files = ui::file_dialog_calls_take();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].capacity, 262u);
    EXPECT_EQ(files[0].initial_dir, u"C:");
    // Compared as a whole, unlike the colour dialog's flags, so an added flag fails the test as
    // well. OFN_FILEMUSTEXIST is why green.bmp is written first.
    EXPECT_EQ(files[0].flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN | OFN_NONETWORKBUTTON);
    ASSERT_FALSE(files[0].filter.empty());
    EXPECT_EQ(files[0].filter[0].first, u"Bitmap File (*.Bmp)");
    const std::vector<BYTE> green = stored(u"Green");
    ASSERT_FALSE(green.empty());
    EXPECT_EQ(field(green, kStampPathOffset, kStampPathBytes), u"c:\\green.bmp");
}

}  // namespace
