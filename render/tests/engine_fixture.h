// Fixture of the engine binding's tests: a PDEV of our printer whose document has its channel
// open on a started spool job, ready for hbl_Setup; the engine's call log read through the
// module the binding loaded.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/spooler/job_store.h"
#include "render/base/temp_register.h"
#include "render/compose/job_channel.h"
#include "render/device/device_channel.h"
#include "render/device/engine_adapters.h"
#include "render/device/engine_binding.h"
#include "render/tests/model_variant.h"
#include "render/tests/render_core_fixture.h"

namespace render_test {

class EngineDocument : public OnOurPrinter {
protected:
    void SetUp() override
    {
        OnOurPrinter::SetUp();
        if (HasFatalFailure())
            return;
        start_document();
    }
    void TearDown() override
    {
        end_document();
        OnOurPrinter::TearDown();
    }
    // The document's spool job and channel, as the document start leaves them.
    void start_document()
    {
        DOC_INFO_1W info{const_cast<LPWSTR>(u"engine binding"), nullptr, const_cast<LPWSTR>(u"RAW")};
        job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job_, 0u);
        pdev_->job.plan.printer = printer_;
        ASSERT_EQ(job_CreateChannel(pdev_), 0);
        ASSERT_EQ(job_OpenChannel(pdev_), 0);
    }
    void end_document()
    {
        if (pdev_)
            job_DestroyChannel(pdev_);
        if (job_)
            EndDocPrinter(printer_);
        job_ = 0;
    }
    DeviceChannel* channel() const { return pdev_->channel; }
    HbEngineState* engine() const { return pdev_->channel->engine; }
    // The engine's calls since the set-up, one a line; empty without a loaded engine.
    std::string engine_calls() const
    {
        if (!engine() || !engine()->table)
            return {};
        auto calls = win32::proc_as<const char* (*)()>(GetProcAddress(engine()->table->module, "render_engine_calls"));
        return calls ? calls() : std::string();
    }
    // Makes the n-th next call of the engine's entry point fail.
    void engine_fails(const char* name, int nth = 1) const
    {
        auto fail = win32::proc_as<void (*)(const char*, int)>(GetProcAddress(engine()->table->module, "render_engine_fail"));
        ASSERT_NE(fail, nullptr);
        fail(name, nth);
    }
    // The page set-up's records of an A4 page at 600 dpi, 100 dots of margin all round.
    void set_a4_page(bool colour = true) const
    {
        HbEngineState* state = engine();
        state->page_record = HbPageRecord{};
        state->page_record.size = sizeof(HbPageRecord);
        state->page_record.paper_kind = 2;
        state->page_record.left_margin = state->page_record.top_margin = 100;
        state->page_record.printable_width = 4961 - 200;
        state->page_record.printable_height = 7016 - 200;
        state->page_extension = HbPageExtension{};
        state->page_extension.size = sizeof(HbPageExtension);
        state->page_extension.colour = colour ? HB_PAGE_COLOUR : HB_PAGE_MONOCHROME;
        state->page_extension.paper_width = 4961;
        state->page_extension.paper_height = 7016;
        state->page_extension.turn = 1;
        state->page_extension.paper_width_dots = 4960.63f;
        state->page_extension.paper_height_dots = 7015.75f;
    }
    // The engine's job started and an A4 page open on it.
    void start_page() const
    {
        ASSERT_EQ(hbl_StartJob(channel(), 2, 1, 1), 0);
        open_page();
    }
    void open_page() const
    {
        set_a4_page();
        ASSERT_EQ(hbl_StartPage(channel()), 0) << engine_calls();
    }
    // The command of an uncompressed colour image without a mask, its top-left corner at
    // (x, y) and `scale` source pixels to a dot.
    static ImageCommandRecord colour_image(float x, float y, float scale, WORD width, WORD height, DWORD length)
    {
        ImageCommandRecord image{};
        const float placement[8] = {x, y, scale, 0, 0, scale, 0, 0};
        std::memcpy(image.placement, placement, sizeof placement);
        image.width = width;
        image.height = height;
        image.mask_presence = 1;
        image.image_presence = 2;
        image.pixel_format = 4;
        image.data_option = 1;
        image.bits = 8;
        image.compression = 1;
        image.data_length = length;
        return image;
    }
    std::string spooled() const
    {
        std::ifstream in(spooler::store_spool_file(job_), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Our model with file 12 (the engine) named `engine_name`, compiled into the driver
    // directory for a driver of its own there, and the PDEV moved to a printer of that driver.
    void use_model_naming_engine(const std::u16string& engine_name)
    {
        const std::string path = write_model_variant(
            driver_, [&](json& model) { model["info"]["36"][6] = win32::wide_to_utf8(engine_name); });
        gdi_testing::install_driver(u"QX-M470 Variant", win32::windows_path(driver_ + "/dorvkzim.so"),
                                    win32::windows_path(path), u"");
        gdi_testing::add_printer(u"Variant Colour", u"QX-M470 Variant");
        move_to_printer(u"Variant Colour");
    }
    // The document ends, and the PDEV starts a new one on `printer` with its model data.
    void move_to_printer(std::u16string printer)
    {
        end_document();
        ClosePrinter(printer_);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printer.data(), &printer_, &defaults));
        ddd_CloseContext(pdev_->model);
        pdev_->printer = printer_;
        pdev_->model = ddd_OpenContext(printer_);
        ASSERT_NE(pdev_->model, nullptr);
        pdev_->model_primary = &pdev_->model->primary;
        pdev_->model_base = &pdev_->model->base;
        start_document();
    }
    // Puts the engine into the driver directory under `file_name`.
    void place_engine(const std::string& file_name, const std::string& engine = std::string(RENDER_BIN_DIR) + "/dvhbre.so")
    {
        ASSERT_EQ(symlink(engine.c_str(), (driver_ + "/" + file_name).c_str()), 0) << file_name;
    }
    DWORD job_ = 0;
};

}  // namespace render_test
