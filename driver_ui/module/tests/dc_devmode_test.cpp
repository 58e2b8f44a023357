// The DEVMODE a printer DC is made with: the printer's, merged with the application's within the
// bytes its header claims, its monochrome request carried on Windows 8, and traced from a whole
// copy of it; a DEVMODE already in that form passes through.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "driver_core/base/runtime_version.h"
#include "driver_core/base/trace.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/job_settings.h"
#include "driver_ui/module/tests/services_fixture.h"

namespace {

using namespace shell_test;

constexpr WORD kColorMode = 270;

class DcDevmode : public ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        ASSERT_NE(CreateDocEventRecord(printer), nullptr);
    }
    void TearDown() override
    {
        DeleteDocEventRecord(printer);
        log_Reset();
        ShellServices::TearDown();
    }
    // An application's DEVMODE of exactly its public 220 bytes, asking for monochrome.
    static std::unique_ptr<BYTE[]> monochrome_request()
    {
        std::unique_ptr<BYTE[]> bytes(new BYTE[sizeof(DEVMODEW)]());
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.get());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmSpecVersion = DM_SPECVERSION;
        dm->dmFields = DM_COLOR;
        dm->dmColor = 1;
        return bytes;
    }
};

TEST_F(DcDevmode, AMonochromeRequestIsCarriedOnWindows8AndTheInputTracedWhole)
{
    std::ofstream(state_ + "/drives/c/driver/dorvkz.cfg") << "[LOG]\r\nLog=0x30021\r\n";
    log_LoadConfig();
    std::unique_ptr<BYTE[]> request = monochrome_request();
    DEVMODEW* out = nullptr;
    ASSERT_EQ(BuildCreateDcDevmode(printer, reinterpret_cast<DEVMODEW*>(request.get()), &out), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->dmSize, kDcDevmodePublicBytes);
    EXPECT_EQ(out->dmDriverExtra, kDcDevmodeDriverExtra);
    DcDevmodeTrailer trailer;
    std::memcpy(&trailer, reinterpret_cast<BYTE*>(out) + kDcDevmodeTrailerAt, sizeof trailer);
    EXPECT_EQ(trailer.trailerSize, 24);
    EXPECT_EQ(dm_NumberOf(kColorMode, out, nullptr), 1) << "grey, as the application asked";
    FreeDcDevmode(out);
    std::ifstream in(state_ + "/drives/c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt", std::ios::binary);
    const std::string trace((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(trace.find("<INPUT  DEVMODE>"), std::string::npos);
    EXPECT_NE(trace.find("<OUTPUT DEVMODE>"), std::string::npos);

    win32::VersionSettings windows7;
    windows7.minor = 1;
    win32::set_version(windows7);
    rt_ResetVersionCache();
    out = nullptr;
    ASSERT_EQ(BuildCreateDcDevmode(printer, reinterpret_cast<DEVMODEW*>(request.get()), &out), 1);
    EXPECT_NE(dm_NumberOf(kColorMode, out, nullptr), 1) << "before Windows 8 the request is not carried";
    FreeDcDevmode(out);
}

TEST_F(DcDevmode, OnlyADevmodeWithItsTrailerPassesThrough)
{
    // One the driver made passes as it is: nothing handed out.
    DEVMODEW* out = nullptr;
    ASSERT_EQ(BuildCreateDcDevmode(printer, nullptr, &out), 1);
    ASSERT_NE(out, nullptr);
    std::vector<BYTE> made(reinterpret_cast<const BYTE*>(out), reinterpret_cast<const BYTE*>(out) + kDcDevmodeBytes);
    FreeDcDevmode(out);
    out = nullptr;
    auto* dm = reinterpret_cast<DEVMODEW*>(made.data());
    EXPECT_EQ(BuildCreateDcDevmode(printer, dm, &out), 1);
    EXPECT_EQ(out, nullptr) << "nothing handed out";
    made[kDcDevmodeTrailerAt] = 23;
    ASSERT_EQ(BuildCreateDcDevmode(printer, dm, &out), 1);
    ASSERT_NE(out, nullptr);
    FreeDcDevmode(out);
    out = nullptr;
    // A trailer alone does not make a DEVMODE the driver's: zeros in its fields are checked.
    std::vector<BYTE> zeros(kDcDevmodeBytes, 0);
    auto* bare = reinterpret_cast<DEVMODEW*>(zeros.data());
    bare->dmSize = kDcDevmodePublicBytes;
    bare->dmDriverExtra = kDcDevmodeDriverExtra;
    zeros[kDcDevmodeTrailerAt] = 24;
    ASSERT_EQ(BuildCreateDcDevmode(printer, bare, &out), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out->dmOrientation, 0);
    FreeDcDevmode(out);
    DeleteDocEventRecord(printer);
    EXPECT_EQ(BuildCreateDcDevmode(printer, nullptr, &out), -1) << "a printer without a record";
    ASSERT_NE(CreateDocEventRecord(printer), nullptr);
}

}  // namespace
