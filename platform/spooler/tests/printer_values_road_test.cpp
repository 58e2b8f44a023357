// Printer data values the printer's data lacks, answered by the language monitor of the
// printer's port: through a spooler host process that serves the port, or in this process
// when it holds the port open; the simulated printer reports its trays in its device id.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/spooler/host_channel.h"
#include "platform/spooler/host_ports.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/tests/printer_road_fixture.h"
#include "platform/spooler/tests/test_files.h"

extern char** environ;

using namespace spooler;
using namespace spooler_testing;

namespace {

constexpr char16_t kPrinter[] = u"Colour Laser";
constexpr DWORD kOptionCacheMs = 1000;  // the monitor asks the printer again after this

std::string le_words(std::initializer_list<LONG> words)
{
    std::string out;
    for (LONG w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}

enum class Route { host_process, in_process };

class PrinterHostService : public PrinterRoad {
protected:
    void SetUp() override
    {
        PrinterRoad::SetUp();
        add_queue(kPrinter, u"USB001");
        std::u16string name = kPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &queue_, nullptr));
    }
    void TearDown() override
    {
        if (queue_ != nullptr) ClosePrinter(queue_);
        stop_host();
        host_ports_free(ports_);
        PrinterRoad::TearDown();
    }

    // The service as its own process, bounded in time should the test not stop it.
    void start_host()
    {
        const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " exec timeout -s TERM 120 " + bin_dir() +
                                    "/spooler_host --serve > " + dir_ + "/host.out 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&host_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        for (int waited = 0; file_text(dir_ + "/host.out").find("serving") == std::string::npos; waited += 10) {
            ASSERT_LT(waited, 10000) << file_text(dir_ + "/host.out");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void stop_host()
    {
        if (host_ <= 0) return;
        ::kill(host_, SIGTERM);
        int status = 0;
        ::waitpid(host_, &status, 0);
        host_ = -1;
    }
    void serve(Route route)
    {
        if (route == Route::host_process) {
            start_host();
        } else {
            ports_ = host_ports_new(true);
            ASSERT_NE(host_ports_open(ports_, kPrinter), nullptr) << GetLastError();
        }
    }

    struct Answer {
        DWORD error;
        DWORD last_error;
        DWORD needed;
        std::string buffer;
    };
    // GetPrinterDataW with a buffer of `size` bytes of 0xAB (none for 0) and *pcbNeeded preset.
    Answer ask(const char16_t* name, DWORD size, DWORD needed = 0)
    {
        std::u16string value = name;
        std::string buffer(size, '\xAB');
        DWORD type = 0x5A5A;
        SetLastError(0);
        const DWORD error = GetPrinterDataW(queue_, value.data(), &type, size != 0 ? reinterpret_cast<LPBYTE>(buffer.data()) : nullptr,
                                            size, &needed);
        EXPECT_TRUE(error == ERROR_SUCCESS || type == 0x5A5A);  // the monitor gives no type
        return Answer{error, GetLastError(), needed, buffer};
    }

    HANDLE queue_ = nullptr;
    pid_t host_ = -1;
    HostPorts* ports_ = nullptr;
};

class PrinterValues : public PrinterHostService, public ::testing::WithParamInterface<Route> {};

}  // namespace

// The monitor's answer protocol reaches the application unchanged: a size query reports the
// size with ERROR_INSUFFICIENT_BUFFER; a read fills the buffer from its start and fails with
// ERROR_INVALID_PARAMETER; what the monitor leaves alone stays as the caller had it.
TEST_P(PrinterValues, InstalledOptionsComeFromTheMonitorOfThePort)
{
    printer_sim::set_input_trays(printer_, printer_sim::InputTrays{1, true});
    serve(GetParam());
    const std::string one_tray = le_words({1, 1, 3, 1, 0, 10000, -1, -1, 3});
    struct Case {
        const char16_t* name;
        DWORD size;
        DWORD needed_before;
        DWORD error;
        DWORD needed;
        std::string starts;  // the buffer's first bytes; the rest stays 0xAB
    };
    const Case cases[] = {
        {u"LM_InputTray", 0, 0, ERROR_INSUFFICIENT_BUFFER, 36, ""},
        {u"LM_InputTray", 512, 0, ERROR_INVALID_PARAMETER, 36, one_tray},
        {u"LM_InputTray", 20, 0, ERROR_INVALID_PARAMETER, 20, one_tray.substr(0, 20)},
        {u"LM_HardDisk", 8, 0, ERROR_INVALID_PARAMETER, 2, std::string(2, '\0')},
        {u"LM_MemorySizeInMByte", 0, 0, ERROR_INSUFFICIENT_BUFFER, 4, ""},
        {u"IsWakeup", 4, 0, ERROR_INVALID_PARAMETER, 4, le_words({330})},
        {u"NoSuchValue", 8, 777, ERROR_INVALID_PARAMETER, 777, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) + " " +
                     std::to_string(c.size));
        const Answer a = ask(c.name, c.size, c.needed_before);
        EXPECT_EQ(a.error, c.error);
        EXPECT_EQ(a.last_error, c.error);
        EXPECT_EQ(a.needed, c.needed);
        EXPECT_EQ(a.buffer, c.starts + std::string(c.size - c.starts.size(), '\xAB'));
    }

    // The printer is asked again once the monitor's answer is old: now without its tray.
    printer_sim::set_input_trays(printer_, printer_sim::InputTrays{});
    std::this_thread::sleep_for(std::chrono::milliseconds(kOptionCacheMs + 100));
    EXPECT_EQ(ask(u"LM_InputTray", 0).needed, 4u);
    const Answer none = ask(u"LM_InputTray", 512);
    EXPECT_EQ(none.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(none.buffer.substr(0, 8), le_words({0}) + std::string(4, '\xAB'));
}

// A value the printer's data holds is its own, whoever serves the port.
TEST_P(PrinterValues, AValueOfThePrintersDataIsAnsweredFromTheStore)
{
    serve(GetParam());
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &full));
    std::string stored = le_words({7});
    std::u16string value = u"IsWakeup";
    ASSERT_EQ(SetPrinterDataW(admin, value.data(), 3, reinterpret_cast<LPBYTE>(stored.data()), 4), ERROR_SUCCESS);
    ClosePrinter(admin);
    const Answer a = ask(u"IsWakeup", 4);
    EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(a.needed, 4u);
    EXPECT_EQ(a.buffer, stored);
}

INSTANTIATE_TEST_SUITE_P(Routes, PrinterValues, ::testing::Values(Route::host_process, Route::in_process),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             return info.param == Route::host_process ? std::string("ThroughTheHost")
                                                                      : std::string("InProcess");
                         });

// Without a host or an open port nothing answers for the monitor; one host serves a state
// directory, and its socket goes when it stops.
TEST_F(PrinterHostService, ServesUntilItStops)
{
    EXPECT_EQ(ask(u"LM_InputTray", 0).error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    start_host();
    EXPECT_EQ(ask(u"LM_InputTray", 0).error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    const std::string second = "PACKAGE_STATE_DIR=" + dir_ + " " + bin_dir() + "/spooler_host --serve > " + dir_ +
                               "/second.out 2>&1";
    const int status = std::system(second.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(file_text(dir_ + "/second.out").find("another spooler host serves"), std::string::npos);
    EXPECT_EQ(ask(u"LM_InputTray", 0).error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    stop_host();
    EXPECT_FALSE(exists(host_socket_path()));
    EXPECT_EQ(ask(u"LM_InputTray", 0).error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
