// Our printer's device sheet as the printers folder opens it, for an administrator, with the
// printer on the USB-style port of the simulated printer and the real language monitor serving
// it: a custom paper size, the installed options the printer reports, and a font substitution,
// each reaching the printer's forms and data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/module/tests/spooler_calls_fixture.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/gdi/gdi_fonts.h"
#include "platform/spooler/host_ports.h"
#include "platform/ui/common_property_sheet.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"

namespace {

using namespace shell_test;
using ::testing::IsEmpty;

// The sheet's controls the user reaches.
constexpr int kCustomPaperButton = 1065, kFontSubstitutionButton = 1064, kGetInfoButton = 1749;
constexpr int kCustomPaperTemplate = 514, kSlotList = 1286, kWidthEdit = 1010, kLengthEdit = 1011;
constexpr int kNameEdit = 1204, kCustomPaperOk = 1306;
constexpr int kFontSubstitutionTemplate = 513, kSubstitutionList = 1223, kSubstitutionOk = 1307;
// Settings of the printer's block: the second slot's width and length, the optional trays.
constexpr WORD FUNC_SLOT2_WIDTH = 5890, FUNC_SLOT2_LENGTH = 5910, FUNC_OPTIONAL_TRAY = 4098;

class DeviceSheet : public SpoolerCalls {
protected:
    void SetUp() override
    {
        SpoolerCalls::SetUp();
        if (HasFatalFailure())
            return;
        sim_ = printer_sim::start_our_model(state_ + "/job.prn");
        ASSERT_NE(sim_, nullptr);
        // Four trays: the printer has its second optional tray.
        printer_sim::InputTrays trays;
        trays.manual_feed_class = 1;
        for (int n = 1; n <= 4; ++n)
            trays.loaded.push_back({n, 3, 0, 1, 0, 2970, 2100, 1});
        printer_sim::set_input_trays(sim_, trays);
        std::optional<spooler::PrinterRecord> found = spooler::store_find_printer(kAddedPrinter);
        ASSERT_TRUE(found.has_value());
        found->port = u"USB001";
        found->attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
        spooler::store_put_printer(*found);
        ports_ = spooler::host_ports_new(true);
        ASSERT_NE(spooler::host_ports_open(ports_, kAddedPrinter), nullptr) << GetLastError();
        gdi::set_installed_fonts({{u"Arial", u"Regular", u"Arial"}, {u"Courier New", u"Regular", u"Courier New"}});
        application_ = CreateWindowExW(0, WC_DIALOG, u"Printers", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(application_, nullptr);
        ui::common_sheet_records_take();
        become_administrator();
    }
    void TearDown() override
    {
        if (application_ != nullptr)
            DestroyWindow(application_);
        gdi::use_system_fonts();
        spooler::host_ports_free(ports_);
        printer_sim::stop(sim_);
        SpoolerCalls::TearDown();
    }
    // A number of the printer's stored block.
    static LONG stored(HANDLE printer, WORD func_id)
    {
        DddContext* model = ddd_OpenContext(printer);
        std::vector<BYTE> block(kSheetSettingsBytes, 0);
        LONG value = -1;
        EXPECT_TRUE(model != nullptr && LoadSettingsBlock(printer, block.data(), model));
        EXPECT_TRUE(dm_ReadNumber(func_id, nullptr, block.data(), &value)) << func_id;
        ddd_CloseContext(model);
        return value;
    }
    static SIZEL form_size(HANDLE printer, const char16_t* name)
    {
        std::u16string n = name;
        std::vector<BYTE> buffer(256);
        DWORD needed = 0;
        if (!GetFormW(printer, n.data(), 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
            return SIZEL{0, 0};
        return reinterpret_cast<const FORM_INFO_1W*>(buffer.data())->Size;
    }

    printer_sim::Printer* sim_ = nullptr;
    spooler::HostPorts* ports_ = nullptr;
    HWND application_ = nullptr;
};

TEST_F(DeviceSheet, AnAdministratorsSizeOptionsAndSubstitutionReachThePrinter)
{
    HANDLE full = open(kAddedPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(stored(full, FUNC_OPTIONAL_TRAY), 1) << "the printer has not been asked yet";
    // The slot keeps its form name as its stored name; the user types over it.
    std::u16string substituted;
    ui::Script user;
    user.expect_caption(std::u16string(kAddedPrinter) + u" Properties")
        .click(kCustomPaperButton)
        .pick_tab(1)
        .click(kGetInfoButton)
        .pick_tab(0)
        .click(kFontSubstitutionButton)
        .click(IDOK);  // Enter would press the focused button again
    user.expect_dialog(kCustomPaperTemplate)
        .choose_index(kSlotList, 1)
        .type(kWidthEdit, u"100.0")
        .type(kLengthEdit, u"148.0")
        .type(kNameEdit, u"Postcard")
        .click(kCustomPaperOk);
    user.expect_dialog(kFontSubstitutionTemplate)
        .double_click(kSubstitutionList, 0)
        .run([&](HWND dialog) {
            WCHAR line[128] = {};
            SendDlgItemMessageW(dialog, kSubstitutionList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
            substituted = line;
            return std::string();
        })
        .click(kSubstitutionOk);
    EXPECT_TRUE(PrinterPropertiesW(application_, full));
    EXPECT_THAT(user.faults(), IsEmpty());

    // The second slot's form and its size in the printer's block.
    const SIZEL size = form_size(full, u"Custom2");
    EXPECT_EQ(size.cx, 100000);
    EXPECT_EQ(size.cy, 148000);
    EXPECT_EQ(stored(full, FUNC_SLOT2_WIDTH), 1000);
    EXPECT_EQ(stored(full, FUNC_SLOT2_LENGTH), 1480);
    // The installed options the printer reported.
    EXPECT_EQ(stored(full, FUNC_OPTIONAL_TRAY), 1) << "four trays: the second optional tray";
    // Arial now goes to the first printer font.
    const std::size_t tab = substituted.find(u'\t');
    ASSERT_NE(tab, std::u16string::npos) << win32::wide_to_utf8(substituted);
    const std::u16string font = substituted.substr(tab + 1);
    WCHAR* table = ReadFontSubTableBlob(full);
    ASSERT_NE(table, nullptr);
    bool paired = false;
    for (const WCHAR* face = table; *face != 0;) {
        const WCHAR* printer_font = face + std::char_traits<WCHAR>::length(face) + 1;
        paired = paired || (std::u16string(face) == u"Arial" && std::u16string(printer_font) == font);
        face = printer_font + std::char_traits<WCHAR>::length(printer_font) + 1;
    }
    std::free(table);
    EXPECT_TRUE(paired) << "Arial with " << win32::wide_to_utf8(font);
    ClosePrinter(full);
}

}  // namespace
