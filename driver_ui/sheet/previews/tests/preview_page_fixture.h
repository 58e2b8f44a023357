// Fixture of the previews' and tooltips' tests: a framework page of our printer, or of our
// printer's model data with the changes a test needs (a model class that shows the layout
// pictures, tray settings with option texts), with helpers that draw the page and read it back.
#pragma once

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/draw_png.h"

namespace preview_test {

using json = ddd_writer::json;

// Setting ids of the tray settings the variants describe.
constexpr WORD kTray1Paper = 6145, kTray1Feed = 6160, kTray1Media = 6175;
constexpr WORD kTray2Paper = 6147, kTray2Feed = 6162, kTray2Media = 6177;
constexpr WORD kUserMediaName1 = 6401;
// Paper codes of the trays' paper options.
constexpr LONG kA4 = 9, kLetter = 1, kB5 = 13, kCustomRange = 275, kNoFeedPaper = 273;

inline json option(int id, const char* name, int type, int value)
{
    return json{{"id", id},       {"name", name},       {"target_kind", 0}, {"target", 0},
                {"size_range", 0}, {"rules7", json::array()}, {"rules8", json::array()},
                {"value", {{"type", type}, {"value", value}}}, {"icon", 0}};
}

inline json setting(int id, const char* name, int type, int default_position, json items)
{
    return json{{"id", id},         {"name", name},   {"value_type", type},          {"default", default_position},
                {"size_range", 0},  {"items", items}, {"rules7", json::array()},     {"rules8", json::array()},
                {"icon", 0},        {"text2", nullptr}};
}

// Our model data with the trays' paper, feed and media settings (their option texts end in a
// space where a feed follows them), the tray records' feed entries (tray 1: A4 by its feed
// option, Letter by its first option's name, B5 by the feed; tray 2: A4 with its feed), and the model class when `model_class` is not 0 (info item 23 is the class less one).
inline json tray_model(json model, int model_class = 0)
{
    if (model_class != 0)
        model["info"]["23"] = model_class - 1;
    json& options = model["records"]["14"];
    options.push_back(option(900, "A4 ", 3, kA4));
    options.push_back(option(901, "Letter ", 3, kLetter));
    options.push_back(option(902, "Custom (182 x 257 mm)", 3, kCustomRange));
    options.push_back(option(903, "Envelope", 3, kNoFeedPaper));
    options.push_back(option(909, "B5 ", 3, kB5));
    options.push_back(option(904, "Long Edge", 3, 1));
    options.push_back(option(905, "Short Edge", 3, 2));
    options.push_back(option(906, "Plain Paper [Default]", 3, 1));
    options.push_back(option(907, "Thick Paper (106-163 g)", 3, 2));
    options.push_back(option(908, "User Type 1", 3, 13));
    json& settings = model["records"]["4"];
    // These trays' settings take the place of the model's own.
    for (std::size_t i = settings.size(); i-- > 0;) {
        const int id = settings[i].value("id", 0);
        if (id == kTray1Paper || id == kTray1Feed || id == kTray1Media || id == kTray2Paper || id == kTray2Feed ||
            id == kTray2Media)
            settings.erase(i);
    }
    for (const auto& [paper, feed, media, n] : {std::tuple{kTray1Paper, kTray1Feed, kTray1Media, 1},
                                                 std::tuple{kTray2Paper, kTray2Feed, kTray2Media, 2}}) {
        const std::string tray = "Tray " + std::to_string(n);
        settings.push_back(setting(paper, (tray + " Paper").c_str(), 3, 1, {900, 901, 902, 903, 909}));
        settings.push_back(setting(feed, (tray + " Feed").c_str(), 3, 1, {904, 905}));
        settings.push_back(setting(media, (tray + " Media").c_str(), 3, 1, {906, 907, 908}));
    }
    for (json& tray : model["records"]["5"]) {
        if (tray["id"] == 1) {
            tray["list1"] = {kA4, kLetter, kB5};
            tray["list2"] = {3, 1, 2};
        } else if (tray["id"] == 2) {
            tray["list1"] = {kA4};
            tray["list2"] = {0};
        }
    }
    return model;
}

// A PNG read once, its pixels as COLORREFs; CLR_INVALID outside it or for a file not read.
class PngPixels {
public:
    explicit PngPixels(const std::string& png) : surface_(cairo_image_surface_create_from_png(png.c_str()))
    {
        if (cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS)
            cairo_surface_flush(surface_);
    }
    PngPixels(const PngPixels&) = delete;
    PngPixels& operator=(const PngPixels&) = delete;
    ~PngPixels() { cairo_surface_destroy(surface_); }
    COLORREF at(int x, int y) const
    {
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || x < 0 || y < 0 ||
            x >= cairo_image_surface_get_width(surface_) || y >= cairo_image_surface_get_height(surface_))
            return CLR_INVALID;
        std::uint32_t p = 0;
        std::memcpy(&p, cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_) + x * 4, 4);
        return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }

private:
    cairo_surface_t* surface_;
};

// The pixel of a PNG as a COLORREF, CLR_INVALID outside it.
inline COLORREF png_pixel(const std::string& png, int x, int y) { return PngPixels(png).at(x, y); }

class PreviewPage : public sheet_test::PageFixture {
protected:
    void TearDown() override
    {
        for (HWND window : windows)
            if (IsWindow(window))
                DestroyWindow(window);
        FreeBitmapEntries(state);
        PageFixture::TearDown();
    }
    // The sheet on our printer, or on the model given (compiled with our base), and the page
    // opened on it: false when a step failed.
    bool open_on(const WndInfo* info, int template_id, DLGPROC procedure, const json* model = nullptr)
    {
        if (!set_up_sheet(model))
            return false;
        tab_id = static_cast<int>(info->id);
        open_one(info, template_id, procedure);
        return !HasFatalFailure();
    }
    // The sheet's state and record alone, for a test that shows them in a property sheet.
    bool set_up_sheet(const json* model = nullptr)
    {
        // The test's own set-up made the sheet already; a second would leave the first behind.
        if (state == nullptr)
            SheetFixture::SetUp();
        if (!HasFatalFailure() && model != nullptr)
            use_model(*model);
        return !HasFatalFailure();
    }
    // The sheet's printer and model replaced by a printer on the model, its settings loaded.
    void use_model(const json& model)
    {
        install_model("variant", model_source("dvc_base.json"), model, u"Variant Colour");
        HANDLE variant = open(u"Variant Colour");
        ASSERT_NE(variant, nullptr);
        DddContext* variant_model = ddd_OpenContext(variant);
        ASSERT_NE(variant_model, nullptr);
        FreeSheetRecord(&record);
        ddd_CloseContext(context);
        ClosePrinter(printer);
        printer = variant;
        context = variant_model;
        state->printer = printer;
        state->model = context;
        load_settings(printer, context, devmode, settings);
        ASSERT_TRUE(LoadSheetModelFlags(state));
        SettingsCopy copy{devmode.data(), settings.data(), 0, nullptr};
        record = CreateSheetRecord(nullptr, state, &copy, nullptr);
        ASSERT_NE(record, nullptr);
    }
    HWND control(int id) const { return GetDlgItem(page, id); }
    int tab_id = 0;
    // The page drawn into the tests' picture folder: its path, or "" when drawing failed.
    std::string draw(const std::string& name, HWND window = nullptr)
    {
        const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
        std::filesystem::create_directories(pictures);
        const std::string path = (pictures / name).string();
        return ui::draw_png(window != nullptr ? window : page, path) ? path : std::string();
    }
    // The pixel of a control's client point in a picture of the page.
    COLORREF pixel_in(const std::string& png, int id, int x, int y)
    {
        POINT at{x, y};
        MapWindowPoints(control(id), page, &at, 1);
        return png_pixel(png, at.x, at.y);
    }
    // The page's current copy changed and the page refreshed, as after a change through a control.
    void change(WORD func_id, LONG value)
    {
        set_current(func_id, value);
        auto refresh = page_context(page, tab_id, UIM_REFRESH);
        const WORD changed[] = {func_id, 0};
        RefreshPage(refresh.get(), changed);
    }
};

}  // namespace preview_test
