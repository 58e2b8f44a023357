// Demo step: an application opens our printer's printing preferences through
// DocumentPropertiesW; a scripted user turns the page to landscape, asks for three copies of a
// secure job and presses OK, and the DEVMODE the application gets is listed. The user then
// restores the first tab's defaults and presses OK again; then two-sided printing, copies and
// an A3 paper chosen in the layout tab's paper dialog; the paper tab's zoom and margins, and the
// user-size dialog refusing a length below the width; the colour levels of the quality tab, the
// scale of the advanced tab set to 150 % and its about dialog; two-sided copies kept as a favourite
// in the add dialog and shown in the management dialog; a secure print's user name typed in its
// dialog, and the paper for finishing. The printers folder then opens the printer's properties,
// where a postcard size goes into the custom paper sizes. Each tab and dialog is drawn into
// build/<kind>/demo.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/spooler/driver_calls.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/devmode.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "tools/device_caps_demo/our_printer.h"

namespace {

constexpr char16_t kPrinter[] = u"QX-M470 Colour Laser";
constexpr char16_t kPort[] = u"LPT1:";
constexpr char16_t kCaption[] = u"QX-M470 Colour Laser Properties";
// The bytes of our driver's DEVMODE, its own part included, as the preferences give it back.
constexpr std::size_t kDevmodeBytes = 1576;

std::string demo_directory()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "demo";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));           // build/<kind>/bin
    return path.substr(0, path.rfind('/')) + "/demo";  // build/<kind>/demo
}

// The user clears "Collate" on the shown page when it is ticked.
std::string collate_off(HWND sheet)
{
    for (HWND page = GetWindow(sheet, GW_CHILD); page != nullptr; page = GetWindow(page, GW_HWNDNEXT)) {
        HWND check = GetDlgItem(page, 1031);
        if (check == nullptr || !IsWindowVisible(page))
            continue;
        if (SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED)
            SendMessageW(check, BM_CLICK, 0, 0);
        return {};
    }
    return "no collate check box";
}

void print_faults(const ui::Script& user)
{
    for (const std::string& fault : user.faults())
        std::fprintf(stderr, "  scripted user: %s\n", fault.c_str());
}

// The printing preferences shown to the scripted user as an application asks for them: the
// answer of DocumentPropertiesW, the DEVMODE it gives back in `out`.
LONG show_preferences(HWND application, HANDLE printer, std::u16string& name, std::vector<BYTE>& out)
{
    out.assign(kDevmodeBytes, 0);
    return DocumentPropertiesW(application, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                               DM_IN_PROMPT | DM_OUT_BUFFER);
}

}  // namespace

int main()
{
    const std::string dir = demo_directory();
    if (!win32::make_directories(dir)) {
        std::fprintf(stderr, "demo_65_property_sheets: cannot make %s\n", dir.c_str());
        return 1;
    }
    const std::string state = win32::create_temporary_directory("demo_property_sheets");
    win32::set_state_directory(state);
    int status = 0;
    if (!add_our_printer(spooler::module_directory(), kPrinter, kPort)) {
        std::fprintf(stderr, "cannot add the printer (error %u)\n", GetLastError());
        win32::remove_directory_tree(state);
        return 1;
    }
    HWND application = CreateWindowExW(0, WC_DIALOG, u"Quarterly report - Writer", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                       480, nullptr, nullptr, nullptr, nullptr);
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(name.data(), &printer, &all);
    // The tabs as the sheet opens; whether its lists get their options decides what the user does.
    std::vector<std::u16string> entries;
    {
        ui::Script user;
        int selected = -1;
        user.expect_caption(kCaption)
            .png(dir + "/property_sheet_layout.png")
            .read_entries(1699, &entries, &selected)
            .pick_tab(1)
            .png(dir + "/property_sheet_paper.png")
            .pick_tab(2)
            .png(dir + "/property_sheet_quality.png")
            .pick_tab(3)
            .png(dir + "/property_sheet_advanced.png")
            .pick_tab(4)
            .png(dir + "/property_sheet_stamp.png")
            .click(1358)
            .click(1357)
            .click(1091)
            .cancel();
        // The stamp tab's dialogs: a new text stamp, a new bitmap stamp and the item placement.
        user.expect_dialog(525).png(dir + "/property_sheet_text_stamp.png").click(1091);
        user.expect_dialog(526).png(dir + "/property_sheet_bitmap_stamp.png").click(1091);
        user.expect_dialog(536).png(dir + "/property_sheet_item_placement.png").click(1091);
        std::vector<BYTE> out;
        show_preferences(application, printer, name, out);
        print_faults(user);
    }
    if (entries.empty()) {
        std::printf("Printing preferences: the list controls get no options yet; the tabs are drawn as they open\n");
    } else {
        ui::Script user;
        user.expect_caption(kCaption)
            .pick_tab(1)
            .choose(1355, u"Landscape")
            .png(dir + "/property_sheet_paper.png")
            .pick_tab(0)
            .type(1011, u"3")
            .run(collate_off)
            .choose(1699, u"Secure Print")
            .png(dir + "/property_sheet_layout_changed.png")
            .ok();
        user.expect_caption(u"Printer Settings").ok();
        std::vector<BYTE> out;
        const LONG answer = show_preferences(application, printer, name, out);
        const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(out.data());
        std::printf("Printing preferences: answer %d, DEVMODE of %u bytes, orientation %d, copies %d, collate %d\n",
                    answer, dm->dmSize + dm->dmDriverExtra, dm->dmOrientation, dm->dmCopies, dm->dmCollate);
        print_faults(user);
        status = answer == 1 && user.faults().empty() ? status : 1;

        // The user comes back, presses "Restore Defaults" on the first tab and then OK.
        ui::Script back;
        back.expect_caption(kCaption)
            .click(1090)
            .png(dir + "/property_sheet_layout_defaults.png")
            .click(IDOK);
        std::vector<BYTE> restored;
        const LONG again = show_preferences(application, printer, name, restored);
        dm = reinterpret_cast<const DEVMODEW*>(restored.data());
        std::printf("Defaults restored: answer %d, orientation %d, copies %d, collate %d\n", again,
                    dm->dmOrientation, dm->dmCopies, dm->dmCollate);
        print_faults(back);
        status = again == 1 && back.faults().empty() ? status : 1;
    }
    {
        // The layout tab: two-sided on the long edge, three copies, and A3 chosen in its paper
        // dialog.
        ui::Script user;
        user.expect_caption(kCaption)
            .choose(1012, u"Long Edge")
            .type(1011, u"3")
            .png(dir + "/property_sheet_layout_long_edge.png")
            .click(3855)
            .png(dir + "/property_sheet_layout_a3.png")
            .click(IDOK);
        user.expect_dialog(3731).choose(1006, u"A3").png(dir + "/property_sheet_paper_dialog.png").click(1092);
        std::vector<BYTE> out;
        const LONG answer = show_preferences(application, printer, name, out);
        const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
        std::printf("Layout tab and paper dialog: answer %d, duplex %d, copies %d, paper size %d\n", answer,
                    dm->dmDuplex, dm->dmCopies, dm->dmPaperSize);
        print_faults(user);
        status = answer == 1 && user.faults().empty() ? status : 1;
    }
    {
        // The paper tab: A3 output paper and its zoom, then the position-and-margins sheet, where
        // the document's paper gets a left margin of 10 mm and a top margin one step larger.
        ui::Script user;
        user.expect_caption(kCaption)
            .pick_tab(1)
            .choose(1008, u"A3")
            .png(dir + "/property_sheet_paper_a3.png")
            .click(1354)
            .click(IDOK);
        user.expect_caption(u"Position and Margins")
            .pick_tab(2)
            .click(1658)
            .type(1666, u"10.0")
            .spin(1677, true)
            .png(dir + "/property_sheet_margins.png")
            .click(IDOK);
        std::vector<BYTE> out;
        const LONG answer = show_preferences(application, printer, name, out);
        std::printf("Paper tab and margins: answer %d\n", answer);
        print_faults(user);
        status = answer == 1 && user.faults().empty() ? status : 1;
    }
    {
        // The user-size dialog from the layout tab's paper dialog: a length below the width is
        // refused with its message; then everything is cancelled.
        ui::Script user;
        user.expect_caption(kCaption).click(3855).click(IDCANCEL);
        user.expect_dialog(3731).click(1816).click(1091);
        user.expect_dialog(3790)
            .png(dir + "/property_sheet_user_size.png")
            .type(3792, u"100.0")
            .click(3791)
            .click(1091);
        user.expect_caption(u"Printer Settings").ok();
        std::vector<BYTE> out;
        show_preferences(application, printer, name, out);
        std::printf("User-size dialog: a length below the width refused\n");
        print_faults(user);
        status = user.faults().empty() ? status : 1;
    }
    {
        // The quality tab's colour sheet at its colour levels; on the advanced tab the scale
        // turned on and set to 150 %, and the about dialog.
        ui::Script user;
        user.expect_caption(kCaption)
            .pick_tab(2)
            .click(1091)
            .pick_tab(3)
            .choose(3300, u"Scaling")
            .choose(3303, u"On")
            .type(1010, u"150")
            .png(dir + "/property_sheet_advanced_scale.png")
            .click(3312)
            .click(IDOK);
        user.expect_caption(u"Color Settings").click(1227).png(dir + "/property_sheet_color_levels.png").click(IDOK);
        user.expect_dialog(510).png(dir + "/property_sheet_about.png").ok();
        std::vector<BYTE> out;
        const LONG answer = show_preferences(application, printer, name, out);
        const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
        std::printf("Colour levels, scale and about dialog: answer %d, scale %d %%\n", answer, dm->dmScale);
        print_faults(user);
        status = answer == 1 && dm->dmScale == 150 && user.faults().empty() ? status : 1;
    }
    {
        // The layout tab's job type: a secure print whose user name the user types in the dialog
        // of the tab's button; then the paper for finishing, looked at and cancelled.
        ui::Script user;
        user.expect_caption(kCaption).choose(1699, u"Secure Print").click(3833).click(1003).click(IDOK);
        user.expect_dialog(3340).type(1549, u"pat").png(dir + "/property_sheet_secure_print.png").click(1092);
        user.expect_dialog(532).png(dir + "/property_sheet_paper_for_finishing.png").click(1091);
        std::vector<BYTE> out;
        const LONG answer = show_preferences(application, printer, name, out);
        std::printf("Secure print and the paper for finishing: answer %d\n", answer);
        print_faults(user);
        status = answer == 1 && user.faults().empty() ? status : 1;
    }
    {
        // The layout tab's favourites: the user keeps these settings as "Two-sided" with a
        // comment, sees it chosen in the combo, and opens the management dialog.
        ui::Script user;
        user.expect_caption(kCaption)
            .choose(1012, u"Long Edge")
            .type(1011, u"3")
            .click(1355)
            .png(dir + "/property_sheet_layout_favorite.png")
            .click(1356)
            .click(IDOK);
        user.expect_dialog(929)
            .type(1698, u"Two-sided")
            .type(1700, u"Both sides, three copies")
            .png(dir + "/property_sheet_favorite_add.png")
            .click(1092);
        user.expect_dialog(930).png(dir + "/property_sheet_favorite_manage.png").click(1092);
        std::vector<BYTE> out;
        const LONG answer = show_preferences(application, printer, name, out);
        std::printf("Favourites: answer %d, \"Two-sided\" kept, added and managed\n", answer);
        print_faults(user);
        status = answer == 1 && user.faults().empty() ? status : 1;
    }
    {
        // The printers folder's sheet: the device tab, its custom paper sizes with a postcard
        // typed into the second slot, its font substitution table, and the device options tab.
        ui::Script user;
        user.expect_caption(kCaption)
            .png(dir + "/property_sheet_device.png")
            .click(1065)
            .click(1064)
            .pick_tab(1)
            .png(dir + "/property_sheet_device_options.png")
            .ok();
        user.expect_dialog(514)
            .choose_index(1286, 1)
            .type(1010, u"100.0")
            .type(1011, u"148.0")
            .type(1204, u"Postcard")
            .choose_index(1286, 1)
            .png(dir + "/property_sheet_custom_paper.png")
            .click(1306);
        user.expect_dialog(513).png(dir + "/property_sheet_font_substitution.png").click(1308);
        const BOOL shown = PrinterPropertiesW(application, printer);
        std::printf("Printer properties: %s\n", shown ? "OK" : "not shown");
        print_faults(user);
        status = shown && user.faults().empty() ? status : 1;
    }
    std::printf("Tabs drawn as %s/property_sheet_*.png\n", dir.c_str());
    ClosePrinter(printer);
    DestroyWindow(application);
    win32::remove_directory_tree(state);
    return status;
}
