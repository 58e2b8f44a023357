// A driver directory with the built resource module beside a stand-in driver module, and a
// folder for bitmap files, so that the page helpers read their real texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/tests/base/runtime_fixture.h"
#include "driver_ui/common/bmp_loader.h"
#include "driver_ui/common/testing/bmp_writer.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace pages_test {

class PageDirectory : public runtime_test::DriverDirectory {
protected:
    void SetUp() override
    {
        DriverDirectory::SetUp();
        install({});
        const char* bin = std::getenv("PACKAGE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        std::filesystem::copy_file(std::filesystem::path(bin) / "dorvkzir.xrs", state_ + "/drives/c/driver/dorvkzir.xrs");
        win32::make_directories(state_ + "/drives/c/bitmaps");
        ResetBmpLoaderMessages();
        win32::message_box_take();
    }
    void TearDown() override
    {
        win32::message_box_take();
        DriverDirectory::TearDown();
    }
    // Writes the file and answers its Windows path.
    std::u16string put_file(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(bmp_testing::write_file(state_ + "/drives/c/bitmaps/" + name, bytes));
        return win32::utf8_to_wide("c:\\bitmaps\\" + name);
    }
    std::u16string put_bmp(const std::string& name, const bmp_testing::BmpSpec& spec)
    {
        return put_file(name, bmp_testing::bmp_file_bytes(spec));
    }
    // The text of a resource string of the module in use.
    std::u16string resource_text(UINT id)
    {
        WCHAR text[512] = {};
        LoadStringW(GetResourceInstance(), id, text, 512);
        return text;
    }
};

}  // namespace pages_test
