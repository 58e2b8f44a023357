// The device query end to end: the simulated printer lists the trays the test loads, the real
// language monitor on its USB port answers for them (in this process, or in the spooler host
// the printer data is forwarded to), and the same printer on a network port answers through
// the device-access library; each tray becomes the same settings of its bin.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/tests/device_fixture.h"
#include "driver_ui/device_info/tray_config.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/host_ports.h"
#include "platform/ui/shell.h"
#include "settings_items/item_types.h"

extern char** environ;

using namespace device_test;

namespace {

enum class Route { in_process, host_process, network_library };

// The trays loaded: number, capacity class, variant, the monitor's media code, a spare word,
// the dimensions along and across the feed in tenths of a millimetre, the media direction.
const std::vector<printer_sim::LoadedTray> kLoaded = {
    {1, 3, 0, 6, 0, 2970, 2100, 1},
    {2, 3, 0, 1, 0, 2794, 2159, 2},
    {3, 4, 0, 2, 0, 2100, 2970, 3},
    {4, 4, 1, 1, 0, -1, -1, 1},
};

// The same trays as the library reports them (thousandths of a millimetre, media names).
std::vector<TqzkmvTray> library_trays()
{
    const char* names[] = {"recycled", "stationery", "transparency", "stationery"};
    std::vector<TqzkmvTray> trays;
    for (std::size_t i = 0; i < kLoaded.size(); ++i) {
        const printer_sim::LoadedTray& t = kLoaded[i];
        TqzkmvTray tray{};
        tray.number = t.number;
        tray.media_direction = t.direction;
        tray.feed_dimension = t.feed < 0 ? -1 : t.feed * 100;
        tray.cross_dimension = t.cross < 0 ? -1 : t.cross * 100;
        tray.capacity_sheets = t.capacity_class == 3 ? 250 : 500;
        std::strncpy(tray.media_type, names[i], sizeof tray.media_type - 1);
        std::strncpy(tray.model_name, "Tray", sizeof tray.model_name - 1);
        trays.push_back(tray);
    }
    return trays;
}

class DeviceRoad : public DeviceInfoTest, public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override
    {
        DeviceInfoTest::SetUp();
        if (HasFatalFailure())
            return;
        sim_ = printer_sim::start_our_model(state_ + "/job.prn");
        ASSERT_NE(sim_, nullptr);
        printer_sim::InputTrays trays;
        trays.manual_feed_class = 1;
        trays.loaded = kLoaded;
        printer_sim::set_input_trays(sim_, trays);
    }
    void TearDown() override
    {
        stop_host();
        host_ports_free_if_any();
        printer_sim::stop(sim_);
        DeviceInfoTest::TearDown();
    }
    void host_ports_free_if_any()
    {
        spooler::host_ports_free(ports_);
        ports_ = nullptr;
    }
    void serve(Route route)
    {
        if (route == Route::network_library) {
            place_printer(shell_test::kPrinter, u"IP_127.0.0.1", 0);
            describe_device("127.0.0.1", "public", 1, library_trays());
            return;
        }
        place_printer(shell_test::kPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
        if (route == Route::in_process) {
            ports_ = spooler::host_ports_new(true);
            ASSERT_NE(spooler::host_ports_open(ports_, shell_test::kPrinter), nullptr) << GetLastError();
            return;
        }
        const std::string out = state_ + "/host.out";
        const std::string command = "PACKAGE_STATE_DIR=" + state_ + " exec timeout -s TERM 120 " +
                                    (shell_test::bin_dir() / "spooler_host").string() + " --serve > " + out + " 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&host_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        for (int waited = 0;; waited += 10) {
            std::ifstream in(out);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text.find("serving") != std::string::npos)
                break;
            ASSERT_LT(waited, 10000) << text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void stop_host()
    {
        if (host_ <= 0)
            return;
        ::kill(host_, SIGTERM);
        int status = 0;
        ::waitpid(host_, &status, 0);
        host_ = -1;
    }
    const char16_t* port() const { return GetParam() == Route::network_library ? u"IP_127.0.0.1" : u"USB001"; }

    printer_sim::Printer* sim_ = nullptr;
    spooler::HostPorts* ports_ = nullptr;
    pid_t host_ = -1;
};

struct Slots {
    WORD paper_id, paper, short_edge, long_edge, direction, media;
};

}  // namespace

TEST_P(DeviceRoad, EachTrayBecomesTheSettingsOfItsBin)
{
    serve(GetParam());
    DeviceQuery* q = nullptr;
    ASSERT_EQ(QueryDeviceInfo(page, context, port(), u"QX-M470", u"Office Colour", 0, nullptr, &q), 1);
    ASSERT_NE(q, nullptr);
    // Four trays: the second optional tray is there, and the rules give its bin tray 4.
    ASSERT_NE(entry_of(q->list_a, q->list_a_count, 4098), nullptr);
    EXPECT_EQ(entry_number(*entry_of(q->list_a, q->list_a_count, 4098)), 1);
    ASSERT_EQ(q->tray_count, 24u);
    const Slots expected[] = {
        {6148, 9, 2100, 2970, 1, 2},                  // bypass: A4 recycled, fed along its long edge
        {6145, 1, 2159, 2794, 2, 1},                  // tray 1: Letter
        {6147, kPaperCustomSize, 2100, 2970, 1, 7},  // tray 2 takes Letter only
        {6146, kPaperUnknown, 0, 0, 2, 1},            // tray 3 cannot tell its size
    };
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const SettingEntry* s = q->trays + t * kTraySlots;
        EXPECT_EQ(s[0].func_id, expected[t].paper_id);
        const WORD values[5] = {expected[t].paper, expected[t].short_edge, expected[t].long_edge,
                                expected[t].direction, expected[t].media};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(entry_number(s[i]) & 0xFFFF, values[i]) << i;
        EXPECT_EQ(s[5].func_id, 0);
    }
    if (GetParam() == Route::network_library) {
        EXPECT_EQ(entry_text(q->address), u"127.0.0.1");
        EXPECT_EQ(library.open_connections(), 0u);
        // Its web page, at the address the library finds for the stored one.
        set_sheet_port(port());
        set_text(FUNC_DEVICE_ADDRESS, u"127.0.0.1");
        ui::shell_calls_take();
        EXPECT_EQ(OpenPrinterWebPage(page), 1);
        const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].file, u"http://127.0.0.1/");
    } else {
        EXPECT_EQ(q->address.func_id, 0);
        EXPECT_TRUE(library.calls().empty());
        // The capacity level of the first tray from the monitor's entry.
        LONG level = 0;
        EXPECT_EQ(GetDeviceValue(DEVICE_KIND_INTEGER, printer, nullptr, u"EMU_InputTrayMaxCapacityLevel", 0, &level), 1);
        EXPECT_EQ(level, 3);
    }
    FreeDeviceQuery(q);
}

INSTANTIATE_TEST_SUITE_P(Routes, DeviceRoad,
                         ::testing::Values(Route::in_process, Route::host_process, Route::network_library),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             switch (info.param) {
                             case Route::in_process: return std::string("MonitorInProcess");
                             case Route::host_process: return std::string("MonitorThroughTheSpoolerHost");
                             default: return std::string("LibraryOnANetworkPort");
                             }
                         });

// Without anyone serving the USB port the monitor cannot answer, and the query fails.
TEST_F(DeviceInfoTest, AnUnservedMonitorPortFailsTheQuery)
{
    place_printer(shell_test::kPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
    DeviceQuery* q = nullptr;
    EXPECT_EQ(QueryDeviceInfo(page, context, u"USB001", u"QX-M470", u"Office Colour", 0, nullptr, &q), 0);
    EXPECT_EQ(q, nullptr);
    EXPECT_TRUE(library.calls().empty());
}
