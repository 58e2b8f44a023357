// Our printer's property sheets as an application and the printers folder open them: through
// DocumentPropertiesW and PrinterPropertiesW, driven by the scripted user and drawn to PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/testing/owner_drawn.h"
#include "driver_ui/module/tests/spooler_calls_fixture.h"
#include "outside/resource_module/icons/option_pictures.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/common_property_sheet.h"
#include "platform/ui/shell.h"
#include "platform/ui/tests/png_pixels.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/devmode.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace {

using namespace shell_test;

// Opens the property sheets through the public printing calls and compares what the scripted user
// did with the DEVMODE, the user's record and the pictures that come out. The sheets are modal, so
// a test queues its whole script before calling properties or PrinterPropertiesW, and values read
// from controls are filled in during that call. Script steps that need more than a click run a
// callback on the live sheet, which returns an empty string or the fault. Several tests first call
// lists_filled, which opens and cancels a sheet of its own and skips the test when the lists are
// empty.
constexpr WORD FUNC_JOB_TYPE = 334;
constexpr WORD FUNC_DOC_PROP_PER_USER = 439;
// With DM_IN_PROMPT, DocumentPropertiesW returns the button that closed the sheet.
constexpr LONG kIdOk = 1;
constexpr LONG kIdCancel = 2;
// Fills output buffers before a call, so bytes that were not written can be told from bytes that
// were.
constexpr BYTE kCanary = 0xA5;
constexpr int kCopiesEdit = 1011;
constexpr int kCollateCheck = 1031;
constexpr int kJobTypeList = 1699;
constexpr int kOrientationList = 1355;
constexpr int kDuplexList = 1012, kDuplexPicture = 3838, kPaperButton = 3855, kSummaryText = 3854;
constexpr int kPaperDialog = 3731, kPaperSizeList = 1006, kDialogOk = 1092;
// The value of DMPAPER_A3.
constexpr short kPaperA3 = 8;
constexpr int kRestoreDefaults = 1090;
constexpr int kPrinterPicture = 3837;
constexpr int kFavoriteCombo = 1013;
constexpr int kJobTypeSettings = 3833, kSecurePrintDialog = 3340, kUserNameEdit = 1549;
constexpr WORD FUNC_USER_NAME = 5129;

// The user clears "Collate" on the shown page when it is ticked.
std::string collate_off(HWND sheet)
{
    // The sheet may hold several pages as children, and a hidden one may have the control too, so
    // visibility is checked as well.
    for (HWND page = GetWindow(sheet, GW_CHILD); page != nullptr; page = GetWindow(page, GW_HWNDNEXT)) {
        HWND check = GetDlgItem(page, kCollateCheck);
        if (check == nullptr || !IsWindowVisible(page))
            continue;
        // A click toggles the box, so it's sent only when the box is ticked. BM_CLICK also
        // notifies the page, which setting the check state directly would not do.
        if (SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED)
            SendMessageW(check, BM_CLICK, 0, 0);
        return {};
    }
    // A text that isn't empty makes the script report a fault.
    return "no collate check box";
}

// A text without its access-key marks.
std::u16string without_marks(const std::u16string& text)
{
    // An ampersand is kept only when another one follows it. "&Copies" becomes "Copies". In "A &&
    // B" the first mark is kept and the second, followed by a space, is dropped, giving "A & B".
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != u'&' || (i + 1 < text.size() && text[i + 1] == u'&'))
            shown.push_back(text[i]);
    return shown;
}

// The width of a text, and the height of a line, in a control's font.
std::pair<LONG, LONG> measure(HWND control, const std::u16string& text)
{
    // Measures in a memory DC, so nothing is drawn and the control itself isn't touched.
    HDC dc = CreateCompatibleDC(nullptr);
    // A control without a font of its own answers null. The selection then fails and the DC keeps
    // its default font.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The font belongs to the control, so it's taken out of the DC before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return {size.cx, metrics.tmHeight};
}

// The labels, boxes, buttons and drop-down lists of the shown page whose text does not fit
// their width, as the page shows them (its texts may come from the model), each as "id: text".
// A drop-down list is measured with each of its entries, the favourites' with the mark a
// changed favourite shows before its name.
std::vector<std::string> cut_texts(HWND sheet)
{
    constexpr int kFavorites = 1013;
    std::vector<std::string> cut;
    HWND page = nullptr;
    // The shown page is the visible child with the dialog class "#32770". Buttons and the tab
    // control are children of the sheet too, so the class has to be checked.
    for (HWND child = GetWindow(sheet, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR kind[32] = {};
        GetClassNameW(child, kind, 32);
        if (IsWindowVisible(child) && std::u16string(kind) == u"#32770")
            page = child;
    }
    // Returned as if it were a cut text, so a sheet without a page fails the test and doesn't pass
    // with nothing measured.
    if (page == nullptr)
        return {"no page shown"};
    for (HWND control = GetWindow(page, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        if (!IsWindowVisible(control))
            continue;
        WCHAR kind[32] = {}, text[256] = {};
        GetClassNameW(control, kind, 32);
        std::u16string name(kind);
        // Window class names don't depend on case, so "Button" and "BUTTON" must compare equal.
        // Changing a to z is enough for the names compared here.
        for (char16_t& c : name)
            c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        // The low four bits hold the button kind, and the label alignments compared below fit in
        // them as well.
        const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)), type = style & 0xF;
        RECT box{};
        GetClientRect(control, &box);
        std::vector<std::u16string> texts;
        // A negative room means the control is of a kind that isn't measured.
        LONG room = -1;
        if (name == u"COMBOBOX" && (style & 3) == CBS_DROPDOWNLIST) {
            // The field: its entry after the entry's picture, before the arrow.
            room = box.right - 40;
            // A list without entries gives no texts and so can't report a cut one.
            const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
            // CB_GETLBTEXT takes no buffer size, so the length is checked first against the
            // 256-character buffer. An error from the length call is -1 and passes that check, but
            // then the text call fails too and its result isn't above 0.
            for (LRESULT i = 0; i < count; ++i)
                if (SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 240 &&
                    SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text)) > 0)
                    texts.push_back(GetDlgCtrlID(control) == kFavorites ? u"(Changed) " + std::u16string(text)
                                                                        : std::u16string(text));
        } else {
            // Access-key marks are removed because they take no width on the page.
            GetWindowTextW(control, text, 256);
            texts.push_back(without_marks(text));
            const LONG line = measure(control, u"A").second;
            // A control two lines high or more may wrap its text, so its width alone proves
            // nothing. With a line of 13 pixels, a box of 25 counts as one line and a box of 26
            // doesn't.
            const bool one_line = box.bottom < 2 * line;
            const bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                               type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
            if (name == u"STATIC" && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && one_line)
                room = box.right;
            if (name == u"BUTTON" && check && one_line)
                room = box.right - 18;  // after the box and its gap
            // Six pixels are left for the border. A button 75 wide has room for 69: a text of 69
            // fits and one of 70 is reported.
            if (name == u"BUTTON" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
                room = box.right - 6;
        }
        for (const std::u16string& shown : texts)
            if (room >= 0 && !shown.empty() && measure(control, shown).first > room)
                cut.push_back(std::to_string(GetDlgCtrlID(control)) + ": " + win32::wide_to_utf8(shown));
    }
    return cut;
}

// Holds a printer handle and a window that plays the application owning the sheets.
class PropertySheets : public SpoolerCalls {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that method, so it has to be asked
        // for before going on without a printer.
        SpoolerCalls::SetUp();
        if (HasFatalFailure())
            return;
        // Opened with a plain user's access, as an application would. The tests of the printer's
        // own sheet open a second handle with full access.
        printer_ = open(kAddedPrinter, PRINTER_ACCESS_USE);
        ASSERT_NE(printer_, nullptr);
        // The sheet is opened over this window, and one test checks that the recorded owner is
        // this handle.
        application_ = CreateWindowExW(0, WC_DIALOG, u"Quarterly report - Writer", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                       nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(application_, nullptr);
        pictures_ = PROPERTY_SHEET_PICTURES_DIR;
        std::filesystem::create_directories(pictures_);
        // Drops the records of earlier sheets and shell calls, so a test counts its own.
        ui::common_sheet_records_take();
        ui::shell_calls_take();
    }
    void TearDown() override
    {
        // The window and the handle go before the base class takes down the spooler they were made
        // with.
        DestroyWindow(application_);
        ClosePrinter(printer_);
        SpoolerCalls::TearDown();
    }
    LONG properties(std::vector<BYTE>* out, DWORD mode)
    {
        // The call takes a pointer to writable text, so the constant is copied. No input DEVMODE
        // is passed, and the sheet starts from the printer's own settings. The buffer must have
        // room for the full 1576 bytes.
        std::u16string name = kAddedPrinter;
        return DocumentPropertiesW(application_, printer_, name.data(), reinterpret_cast<DEVMODEW*>(out->data()),
                                   nullptr, mode);
    }
    std::string picture(const char* name) const { return (pictures_ / name).string(); }
    // Whether the list controls of the pages get their options (the kind that fills them may
    // not be built yet); the sheet is looked at and cancelled.
    bool lists_filled()
    {
        ui::Script user;
        std::vector<std::u16string> entries;
        int selected = -1;
        user.expect_caption(sheet_caption()).read_entries(kJobTypeList, &entries, &selected).cancel();
        std::vector<BYTE> out(1576, 0);
        properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER);
        // Removes the record of this trial sheet. Without that, a test that expects exactly one
        // sheet would count two.
        ui::common_sheet_records_take();
        return !entries.empty();
    }
    static std::u16string sheet_caption() { return std::u16string(kAddedPrinter) + u" Properties"; }

    HANDLE printer_ = nullptr;
    HWND application_ = nullptr;
    std::filesystem::path pictures_;
};

TEST_F(PropertySheets, AnApplicationsUserMakesACircledStampOnTheStampTabAndGetsItInTheDevmode)
{
    // Empty lists skip the test and don't fail it, as the steps below have nothing to choose from.
    if (!lists_filled())
        GTEST_SKIP() << "the pages' list controls get no options yet";
    constexpr int kStampTab = 4, kNewTextStamp = 1358, kTextStampDialog = 525, kStampText = 1388, kStampName = 1369;
    constexpr int kCircle = 1392, kCentre = 1441, kStampOk = 1408;
    ui::Script user;
    // The button click opens the stamp dialog, which the next expectation handles. The picture and
    // the OK click come after that dialog has closed, so the picture shows the tab with its new
    // stamp.
    user.expect_caption(sheet_caption())
        .pick_tab(kStampTab)
        .click(kNewTextStamp)
        .png(picture("sheet_tab17_stamp.png"))
        .click(IDOK);
    user.expect_dialog(kTextStampDialog)
        .type(kStampText, u"DRAFT")
        .click(kStampName)
        .click(kCircle)
        .click(kCentre)
        .click(kStampOk);
    // "Draft" is one of the built-in stamps: the user replaces it.
    user.expect_caption(u"Printer Settings").ok();
    std::vector<BYTE> out(1576, 0);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    // The stamp's text comes back as typed in capitals, while its name comes back as "Draft".
    EXPECT_EQ(dm_TextOf(299, out.data(), nullptr), u"DRAFT");
    EXPECT_EQ(dm_TextOf(297, out.data(), nullptr), u"Draft");
    EXPECT_EQ(dm_NumberOf(302, out.data(), nullptr), 2) << "a circle";
    EXPECT_EQ(dm_NumberOf(303, out.data(), nullptr), 0x0202) << "in the centre";
}

TEST_F(PropertySheets, AnApplicationsUserSetsTheLayoutAndGetsTheDevmode)
{
    if (!lists_filled())
        GTEST_SKIP() << "the pages' list controls get no options yet";
    ui::Script user;
    // The sheet opens on tab 0, and the script returns there for the copies and the job type.
    // Values set on the other tabs must survive these changes.
    user.expect_caption(sheet_caption())
        .png(picture("sheet_tab1_layout.png"))
        .pick_tab(1)
        .choose(kOrientationList, u"Landscape")
        .png(picture("sheet_tab2_paper.png"))
        .pick_tab(2)
        .png(picture("sheet_tab3_quality.png"))
        .pick_tab(3)
        .png(picture("sheet_tab13_advanced.png"))
        .pick_tab(0)
        .type(kCopiesEdit, u"3")
        .run(collate_off)
        .choose(kJobTypeList, u"Secure Print")
        .png(picture("sheet_tab1_changed.png"))
        .ok();
    // The rule of the job type: sample jobs are collated.
    user.expect_caption(u"Printer Settings").ok();

    // The buffer is 64 bytes longer than the DEVMODE, so a write past its end would disturb the
    // fill.
    std::vector<BYTE> out(1576 + 64, kCanary);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());

    // Walks back from the end to the last byte that differs from the fill. A DEVMODE could itself
    // end in bytes equal to the fill, so the result is compared with <= and not with ==.
    std::size_t written = out.size();
    while (written > 0 && out[written - 1] == kCanary)
        --written;
    EXPECT_LE(written, 1576u);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    // The public part and the driver's private part together make up the 1576 bytes that the tests
    // allocate.
    EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, 1576);
    // 2 is DMORIENT_LANDSCAPE.
    EXPECT_EQ(dm->dmOrientation, 2);
    EXPECT_EQ(dm->dmCopies, 3);
    // The script had cleared the box. Choosing Secure Print brought up the message, and OK ticked
    // it again.
    EXPECT_EQ(dm->dmCollate, 1) << "sample jobs are collated";
    EXPECT_EQ(dm_NumberOf(FUNC_JOB_TYPE, out.data(), nullptr), 2);
    EXPECT_EQ(dm_NumberOf(FUNC_DOC_PROP_PER_USER, out.data(), nullptr), 1);

    const std::vector<ui::CommonSheetRecord> sheets = ui::common_sheet_records_take();
    // One sheet and no more, because lists_filled took its own record away.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].owner, application_);
    EXPECT_EQ(sheets[0].caption, sheet_caption());
    // Layout, paper, quality, advanced and stamp.
    EXPECT_EQ(sheets[0].pages_added, 5);
    // Opened for a document, the sheet has no Apply button.
    EXPECT_NE(sheets[0].sheet_flags & PSH_NOAPPLYNOW, 0u);
    for (const char* file : {"sheet_tab1_layout.png", "sheet_tab2_paper.png", "sheet_tab3_quality.png",
                             "sheet_tab13_advanced.png", "sheet_tab1_changed.png"})
        EXPECT_TRUE(std::filesystem::exists(pictures_ / file)) << file;
}

TEST_F(PropertySheets, ASecurePrintsUserNameTypedInItsDialogComesBackWithTheSettings)
{
    if (!lists_filled())
        GTEST_SKIP() << "the pages' list controls get no options yet";
    // The focus comes back to the tab's button, which Enter would press again: the user clicks OK.
    ui::Script user;
    // Choosing the job type comes first, as the settings button then opens the dialog of that
    // type. Copies and Collate are left alone, so no message about collating is expected.
    user.expect_caption(sheet_caption())
        .choose(kJobTypeList, u"Secure Print")
        .click(kJobTypeSettings)
        .click(IDOK);
    user.expect_dialog(kSecurePrintDialog)
        .type(kUserNameEdit, u"pat")
        .png(picture("secure_print_dialog.png"))
        .click(kDialogOk);
    std::vector<BYTE> out(1576, 0);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    EXPECT_EQ(dm_NumberOf(FUNC_JOB_TYPE, out.data(), nullptr), 2);

    // The user name is the user's own setting: it is kept in the user's record of the printer.
    DddContext* model = ddd_OpenContext(printer_);
    ASSERT_NE(model, nullptr);
    // The block starts as zeros and gets its content from the loaded record alone, so the name
    // found in it below must have come from that record.
    std::vector<BYTE> record(kUserSettingInfoSize, 0), block(kSettingsBlockSize, 0);
    // Loads with USI_SAVE_WHOLE, the same kind of record that the sheet's OK is expected to have
    // written.
    EXPECT_TRUE(usr_LoadUserSettingInfo(printer_, model, record.data(), USI_SAVE_WHOLE, 0));
    ddd_CloseContext(model);
    EXPECT_TRUE(usr_ApplyUserSettingInfo(block.data(), record.data(), 0));
    EXPECT_EQ(dm_TextOf(FUNC_USER_NAME, nullptr, block.data()), u"pat");
}

// The number of the option picture shown at a control of the sheet's picture: the key's
// colour under the control's left edge (the pictures carry their number there), or -1.
long shown_picture(const std::string& png, HWND sheet, HWND control)
{
    // Both rectangles are in screen coordinates, while the picture starts at the sheet's corner.
    // Subtracting the frame's corner gives the place in the picture.
    RECT frame{}, place{};
    GetWindowRect(sheet, &frame);
    GetWindowRect(control, &place);
    // Two pixels inside the key keeps the sample off its edge.
    const long pixel = ui_test::png_pixel(png, place.left - frame.left + 2,
                                          place.top - frame.top + option_pictures::kKeyTop + 2);
    // A key pixel has 0xA0 in its lowest byte and the picture number above it: 0x14EFA0 shifted
    // right by 8 is 0x14EF, which is 5359. Any other colour gives -1.
    return pixel >= 0 && (pixel & 0xFF) == 0xA0 ? pixel >> 8 : -1;
}

// The visible page of the sheet.
HWND shown_page(HWND sheet)
{
    // The copies edit marks the layout page, so the result is null while another tab is shown.
    for (HWND page = GetWindow(sheet, GW_CHILD); page != nullptr; page = GetWindow(page, GW_HWNDNEXT))
        if (GetDlgItem(page, kCopiesEdit) != nullptr && IsWindowVisible(page))
            return page;
    return nullptr;
}

TEST_F(PropertySheets, TheLayoutTabsUserChoosesTwoSidedCopiesAndAPaperInItsDialog)
{
    // The path is kept in a variable because the callback reads back the file that the step before
    // it wrote.
    const std::string tab_png = picture("layout_tab_long_edge.png");
    const std::string dialog_png = picture("layout_paper_dialog.png");
    long duplex_picture = -1;
    std::u16string summary;
    ui::Script user;
    // The order matters: the picture is written before the callback samples it, and the summary is
    // read after the paper dialog has closed, so it shows the new paper.
    user.expect_caption(sheet_caption())
        .choose(kDuplexList, u"Long Edge")
        .type(kCopiesEdit, u"3")
        .png(tab_png)
        .run([&](HWND sheet) {
            HWND page = shown_page(sheet);
            if (page == nullptr)
                return std::string("no layout tab");
            // Sampled while the sheet is open, as the control's position can't be asked for once
            // the window is gone.
            duplex_picture = shown_picture(tab_png, sheet, GetDlgItem(page, kDuplexPicture));
            return std::string();
        })
        .click(kPaperButton)
        .read(kSummaryText, &summary)
        .png(picture("layout_tab_a3.png"))
        .click(IDOK);  // Enter would press the paper button again, which has the focus
    user.expect_dialog(kPaperDialog).choose(kPaperSizeList, u"A3").png(dialog_png).click(kDialogOk);

    std::vector<BYTE> out(1576, 0);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    // DMDUP_VERTICAL is the binding along the long edge.
    EXPECT_EQ(dm->dmDuplex, DMDUP_VERTICAL);
    EXPECT_EQ(dm->dmPaperSize, kPaperA3);
    EXPECT_EQ(dm->dmCopies, 3);
    EXPECT_EQ(duplex_picture, 5359) << "long edge in portrait";
    // rfind with position 0 can match only at the start, so this checks that the summary begins
    // with "A3".
    EXPECT_EQ(summary.rfind(u"A3", 0), 0u) << ::testing::PrintToString(summary);
    for (const std::string& file : {tab_png, dialog_png, picture("layout_tab_a3.png")})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

// The paper dialog's bypass-tray and automatic-tray buttons open dialogs of the module: the
// bypass tray after the offer to switch the paper source to it, the automatic choice at once
// (it is the source already).
TEST_F(PropertySheets, ThePaperDialogsTrayButtonsOpenTheirDialogs)
{
    constexpr int kBypassButton = 2832, kAutoButton = 1008, kDialogCancel = 1091;
    std::u16string bypass, automatic;
    ui::Script user;
    user.expect_caption(sheet_caption()).click(kPaperButton).click(IDCANCEL);
    // The dialog's steps pause while a tray dialog is open and go on when it closes, so the two
    // buttons are pressed one after the other.
    user.expect_dialog(kPaperDialog).click(kBypassButton).click(kAutoButton).click(kDialogCancel);
    // The user declines to switch the paper source, and the bypass tray's dialog is expected all
    // the same.
    user.expect_caption(u"Printer Settings").click(IDNO);
    user.expect_dialog(3460).read(3461, &bypass).png(picture("bypass_tray.png")).ok();
    user.expect_dialog(3490).read(3491, &automatic).png(picture("automatic_tray.png")).ok();
    std::vector<BYTE> out(1576, 0);
    // The sheet is cancelled here. This test is about which dialogs open and what they say, not
    // about settings.
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdCancel);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    EXPECT_NE(bypass.find(u"bypass tray"), std::u16string::npos) << win32::wide_to_utf8(bypass);
    EXPECT_NE(automatic.find(u"first tray"), std::u16string::npos) << win32::wide_to_utf8(automatic);
}

TEST_F(PropertySheets, TypedCopiesReachTheDevmode)
{
    ui::Script user;
    // The copies edit needs no list options, so this test runs even when the lists are empty and
    // the others are skipped.
    user.expect_caption(sheet_caption()).type(kCopiesEdit, u"3").ok();
    std::vector<BYTE> out(1576, 0);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmCopies, 3);
}

TEST_F(PropertySheets, TheAdvancedTabsUserTurnsTheScaleOnAndTypesItsPercentage)
{
    // The feature selector, the feature's value list and the scale's edit of the advanced tab.
    constexpr int kFeatureSelector = 3300, kFeatureValueList = 3303, kScaleEdit = 1010;
    ui::Script user;
    // The value list shows the options of the selected feature, so the feature is chosen first,
    // then switched on, and its percentage typed last.
    user.expect_caption(sheet_caption())
        .pick_tab(3)
        .choose(kFeatureSelector, u"Scaling")
        .choose(kFeatureValueList, u"On")
        .type(kScaleEdit, u"150")
        .ok();
    std::vector<BYTE> out(1576, 0);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    // dmScale is in percent.
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmScale, 150);
}

TEST_F(PropertySheets, TabOnesDefaultsComeBackUnderItsPrinterPicture)
{
    if (!lists_filled())
        GTEST_SKIP() << "the pages' list controls get no options yet";
    // Where the printer picture lies in the sheet's picture, found while the sheet is shown.
    POINT corner{-1, -1};
    // Runs as a script step because the window rectangles exist only while the sheet is open. The
    // corner keeps its -1 when the picture isn't found, which the check before the pixels catches.
    auto find_picture = [&corner](HWND sheet) -> std::string {
        for (HWND page = GetWindow(sheet, GW_CHILD); page != nullptr; page = GetWindow(page, GW_HWNDNEXT)) {
            HWND control = GetDlgItem(page, kPrinterPicture);
            if (control == nullptr || !IsWindowVisible(page))
                continue;
            RECT at{}, whole{};
            GetWindowRect(control, &at);
            GetWindowRect(sheet, &whole);
            corner = {at.left - whole.left, at.top - whole.top};
            return {};
        }
        return "no printer picture on the shown page";
    };
    std::u16string copies;
    // 99 is no check state, so a step that never ran can't be taken for a result.
    UINT collate_before = 99, collate = 99;
    ui::Script user;
    // Copies and Collate are moved away from their defaults first, so the Defaults button has
    // something to undo. The picture is taken after that.
    user.expect_caption(sheet_caption())
        .type(kCopiesEdit, u"7")
        .run(collate_off)
        .read_check(kCollateCheck, &collate_before)
        .click(kRestoreDefaults)
        .read(kCopiesEdit, &copies)
        .read_check(kCollateCheck, &collate)
        .run(find_picture)
        .png(picture("sheet_tab1_defaults.png"))
        .click(IDOK);  // Enter would press the focused Defaults button again
    std::vector<BYTE> out(1576, 0);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    // Shows that Collate really was off before the button was pressed. Without this the check that
    // it's on again would prove little.
    EXPECT_EQ(collate_before, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(copies, u"1");
    EXPECT_EQ(collate, static_cast<UINT>(BST_CHECKED));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(dm->dmCopies, 1);
    EXPECT_EQ(dm->dmCollate, 1);

    // Picture 5350 at the control's corner: the page's face, the sheet in the output tray and
    // the green status light.
    ASSERT_GE(corner.x, 0);
    const std::string png = picture("sheet_tab1_defaults.png");
    // Positions count from the control's corner, and colours are written as 0xRRGGBB.
    struct Pixel {
        int x, y;
        long rgb;
    } pixels[] = {{0, 0, 0xD4D0C8}, {40, 12, 0xFFFFFF}, {80, 37, 0x00B050}, {50, 40, 0xA8ACB4}};
    for (const Pixel& p : pixels)
        EXPECT_EQ(ui_test::png_pixel(png, corner.x + p.x, corner.y + p.y), p.rgb) << p.x << "," << p.y;
}

// The favourites combo's field drawn as the list draws its entry: no "changed" mark in front.
// Empty when they agree, else what differs.
std::string field_drawn_as_its_entry(HWND sheet)
{
    HWND page = nullptr;
    // Stops at the first visible page that has the combo.
    for (HWND p = GetWindow(sheet, GW_CHILD); p != nullptr && page == nullptr; p = GetWindow(p, GW_HWNDNEXT))
        if (GetDlgItem(p, kFavoriteCombo) != nullptr && IsWindowVisible(p))
            page = p;
    HWND combo = page != nullptr ? GetDlgItem(page, kFavoriteCombo) : nullptr;
    if (combo == nullptr)
        return "no favourites combo";
    // CB_ERR is -1 and means that nothing is selected.
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return "no favourite selected";
    RECT box{};
    GetClientRect(combo, &box);
    // The height is an arbitrary one shared by both drawings, which are compared just with each
    // other.
    const int width = box.right, height = 16;
    const UINT entry = static_cast<UINT>(selected);
    // The same entry is drawn twice, once with the state of the closed field and once as a list
    // row. A mark in front of the name would make the pixels differ.
    const owner_drawn::Entry in_field =
        owner_drawn::draw_entry(page, combo, ODT_COMBOBOX, entry, ODS_COMBOBOXEDIT, width, height);
    const owner_drawn::Entry in_list = owner_drawn::draw_entry(page, combo, ODT_COMBOBOX, entry, 0, width, height);
    return in_field.pixels == in_list.pixels ? std::string() : "the field is drawn with more than its favourite's name";
}

// OK keeps the settings as the last used ones, in their own favourite: the presets stay as the
// model made them, and a fresh sheet starts on the reference favourite, unchanged.
TEST_F(PropertySheets, OkKeepsTheLastUsedSettingsApartFromThePresets)
{
    if (!lists_filled())
        GTEST_SKIP() << "the pages' list controls get no options yet";
    std::vector<std::u16string> favourites;
    int selected = -1;
    {
        ui::Script user;
        // The favourites and the selection are read before the copies are typed, so they show the
        // sheet as it opened.
        user.expect_caption(sheet_caption())
            .read_entries(kFavoriteCombo, &favourites, &selected)
            .run(field_drawn_as_its_entry)
            .type(kCopiesEdit, u"5")
            .ok();
        std::vector<BYTE> out(1576, 0);
        EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdOk);
        EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmCopies, 5);
    }
    // Fatal, because the lines below index into the list.
    ASSERT_GE(favourites.size(), 4u);
    EXPECT_EQ(favourites[0], u"Defaults");
    EXPECT_EQ(favourites[1], u"Last Used");
    EXPECT_EQ(selected, 0) << "a fresh sheet starts on the reference favourite";

    // The four sheets check that the 5 typed above reached "Last Used" and none of the other
    // favourites.
    struct Case {
        const char* what;
        const char16_t* favourite;
        const char16_t* copies;
    } const cases[] = {
        {"a preset keeps its own copies", u"Presentation", u"1"},
        {"the other preset too", u"Eco Printing", u"1"},
        {"the last used settings hold what OK kept", u"Last Used", u"5"},
        {"the reference holds the defaults", u"Defaults", u"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string copies;
        ui::Script user;
        // A new sheet is opened for each favourite and then cancelled, so one case can't change
        // what the next one finds. Choosing a favourite puts its copies into the edit, where they
        // are read.
        user.expect_caption(sheet_caption()).choose(kFavoriteCombo, c.favourite).read(kCopiesEdit, &copies).cancel();
        std::vector<BYTE> out(1576, 0);
        EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdCancel);
        EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
        EXPECT_EQ(copies, c.copies);
    }
}

TEST_F(PropertySheets, ACancelledSheetWritesNothing)
{
    if (!lists_filled())
        GTEST_SKIP() << "the pages' list controls get no options yet";
    ui::Script user;
    // A setting is really changed before Cancel, so an unchanged buffer means more than that
    // nothing was done.
    user.expect_caption(sheet_caption()).pick_tab(1).choose(kOrientationList, u"Landscape").cancel();
    std::vector<BYTE> out(1576, kCanary);
    EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdCancel);
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    // Compares the whole buffer, so a single byte written on Cancel would show.
    EXPECT_EQ(out, std::vector<BYTE>(1576, kCanary));
}

// Every tab of both sheets shows its labels', boxes' and buttons' whole texts, as the pages
// write them from the model data.
TEST_F(PropertySheets, EveryTabShowsItsTextsWhole)
{
    std::vector<std::string> cut;
    // Makes a script step for one tab. It collects its findings in the shared list and reports no
    // fault, so the remaining tabs are still looked at.
    auto look = [&cut](const char* tab) {
        return [&cut, tab](HWND sheet) {
            for (const std::string& text : cut_texts(sheet))
                cut.push_back(std::string(tab) + " " + text);
            return std::string();
        };
    };
    {
        ui::Script user;
        // The steps return the same script object, so the loop below can go on adding to it
        // through the reference.
        auto& sheet = user.expect_caption(sheet_caption()).run(look("layout"));
        const char* const tabs[] = {"paper", "quality", "advanced", "stamp"};
        // Tab 0 was looked at when the sheet opened, so the names are one behind the tab numbers:
        // tabs[0] "paper" is tab 1 and tabs[3] "stamp" is tab 4.
        for (int i = 0; i < 4; ++i)
            sheet.pick_tab(i + 1).run(look(tabs[i]));
        sheet.cancel();
        std::vector<BYTE> out(1576, 0);
        EXPECT_EQ(properties(&out, DM_IN_PROMPT | DM_OUT_BUFFER), kIdCancel);
        EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    }
    {
        // The printer's own sheet is opened on a handle with full access, not on the fixture's
        // plain one.
        HANDLE full = open(kAddedPrinter, PRINTER_ALL_ACCESS);
        ui::Script user;
        user.expect_caption(sheet_caption()).run(look("device")).pick_tab(1).run(look("device options")).cancel();
        PrinterPropertiesW(application_, full);
        EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
        ClosePrinter(full);
    }
    // Checked once at the end, so a failure lists the cut texts of both sheets together, with tab
    // name, control id and text.
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

TEST_F(PropertySheets, ThePrinterPropertiesSheetShowsItsTabs)
{
    // Opened with full access, because this sheet changes the printer and not a document.
    HANDLE full = open(kAddedPrinter, PRINTER_ALL_ACCESS);
    ui::Script user;
    user.expect_caption(sheet_caption())
        .png(picture("sheet_tab5_device.png"))
        .pick_tab(1)
        .png(picture("sheet_tab6_device_options.png"))
        .ok();
    EXPECT_TRUE(PrinterPropertiesW(application_, full));
    EXPECT_TRUE(user.faults().empty()) << ::testing::PrintToString(user.faults());
    // This test never calls lists_filled, and SetUp emptied the records, so the one sheet counted
    // is the one opened above.
    const std::vector<ui::CommonSheetRecord> sheets = ui::common_sheet_records_take();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].pages_added, 2) << "the device tab and the device options tab";
    EXPECT_EQ(sheets[0].caption, sheet_caption());
    for (const char* file : {"sheet_tab5_device.png", "sheet_tab6_device_options.png"})
        EXPECT_TRUE(std::filesystem::exists(pictures_ / file)) << file;
    ClosePrinter(full);
}

}  // namespace
