// The live road of the status window: the spooler service, the simulated printer and the
// status-monitor host, each a process over one state directory. The printer runs out of
// paper, the user prints: the window comes up by itself with what to do; paper loaded and
// the job printed, it goes away again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "outside/printer_sim/sim_ports.h"
#include "outside/status_monitor_host/program_pipes.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"

namespace {

constexpr char16_t kPrinter[] = u"Colour Laser";

bool wait_for(const std::function<bool()>& done, int timeout_ms)
{
    for (int waited = 0; !done(); waited += 50) {
        if (waited > timeout_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string bin_dir()
{
    const char* bin = std::getenv("PACKAGE_BIN_DIR");
    return bin != nullptr ? bin : ".";
}

std::string file_text(const std::string& path)
{
    std::ostringstream text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "";
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.write(buffer, got);
    std::fclose(f);
    return text.str();
}

std::vector<long> numbers(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<long> out;
    for (long n; in >> n;) out.push_back(n);
    return out;
}

class LiveRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("psw_live_road");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        ASSERT_TRUE(printer_.start(bin_dir(), dir_, {"printer_sim", "--device", "QUARN", "QX-M470", dir_ + "/received.prn"}));
        unsigned tcp = 0, usb = 0;
        ASSERT_EQ(std::sscanf(printer_.next_line().c_str(), "tcp %u usb %u", &tcp, &usb), 2);
        printer_sim::store_ports(tcp, usb, dir_ + "/job.prn");
        ASSERT_TRUE(printer_sim::list_model_in_status_monitor());
        spooler::DriverRecord driver;
        driver.name = u"QUARN QX-M470";
        ASSERT_TRUE(spooler::store_put_driver(driver));
        printer_sim::store_model_queue(kPrinter, u"USB001");
        // The user wants a beep when the window comes up.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\QUARN_P2\\Status Monitor\\PSW", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        RegSetValueExW(key, u"SoundSetting", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegCloseKey(key);
    }
    void TearDown() override
    {
        host_.finish();
        service_.finish(SIGTERM);
        printer_.finish();
        win32::set_state_directory("");
        if (!HasFailure()) win32::remove_directory_tree(dir_);
    }

    void start_service()
    {
        ASSERT_TRUE(service_.start(bin_dir(), dir_, {"spooler_host", "--serve"}, dir_ + "/service.out"));
        ASSERT_TRUE(wait_for([&] { return file_text(dir_ + "/service.out").find("serving") != std::string::npos; },
                             20000))
            << file_text(dir_ + "/service.out");
    }
    // Spools one job as the user's application does; its id.
    DWORD spool(const std::string& data)
    {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
        std::u16string document = u"Quarterly Report";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
        DWORD written = 0;
        WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written);
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return id;
    }
    bool visible() { return host_.ask("visible") == "visible 1"; }

    std::string dir_;
    psw_host::Program printer_, service_, host_;
};

}  // namespace

// The printer out of paper takes the user's job; the user opens the window: it says what
// happened and what to do, and the printer's picture points at the empty tray. Paper
// loaded, it says the printer is ready again. The job leaves the queue as soon as its bytes
// are through the port, so the pop-up rules, which want a job of the user still in the queue
// while the printer is in error, are not met on this road.
TEST_F(LiveRoad, OutOfPaperTheWindowSaysWhatToDoUntilPaperIsLoaded)
{
    ASSERT_TRUE(printer_.say("paper_out"));
    start_service();
    ASSERT_TRUE(host_.start(bin_dir(), dir_, {"psw_host", "Colour Laser"}));
    ASSERT_EQ(host_.next_line(), "ready 1");
    EXPECT_FALSE(visible());

    const std::string job = "\x1b%-12345X@PJL JOB NAME=\"Quarterly Report\"\r\n" + std::string(4000, 'q');
    ASSERT_NE(spool(job), 0u);
    ASSERT_TRUE(wait_for([&] { return file_text(dir_ + "/service.out").find("job 1: ") != std::string::npos; }, 20000))
        << file_text(dir_ + "/service.out");
    EXPECT_EQ(host_.ask("display 1"), "display 0");
    EXPECT_TRUE(visible());

    // Inside the work area.
    const std::vector<long> window = numbers(host_.ask("rect"));
    const std::vector<long> area = numbers(host_.ask("workarea"));
    ASSERT_EQ(window.size(), 4u);
    ASSERT_EQ(area.size(), 4u);
    EXPECT_GE(window[0], area[0]);
    EXPECT_GE(window[1], area[1]);
    EXPECT_LE(window[2], area[2]);
    EXPECT_LE(window[3], area[3]);

    // What happened, and what to do about it: the printer's error with its number, as "No
    // paper detected." or, once the printer has taken the job it cannot print (its state 34),
    // "The specified paper is not available.", each with its own pointers in the picture.
    EXPECT_TRUE(wait_for([&] { return host_.ask("text 201").find("024-963") != std::string::npos; }, 20000))
        << host_.ask("text 201");
    const std::string status = host_.ask("text 201");
    EXPECT_TRUE(status == "text No paper detected.\\n024-963" ||
                status == "text The specified paper is not available.\\n024-963")
        << status;
    const std::string recovery = host_.ask("text 211");
    EXPECT_NE(recovery.find("A4 (210 x 297mm)"), std::string::npos) << recovery;
    EXPECT_NE(recovery.find("Plain"), std::string::npos) << recovery;

    // The printer's picture points at the empty tray.
    const char* keep = std::getenv("PSW_PICTURE_DIR");
    const std::string picture = (keep != nullptr ? std::string(keep) : dir_) + "/status_window_no_paper.png";
    EXPECT_EQ(host_.ask("png " + picture), "png " + picture);
    struct stat st {};
    EXPECT_EQ(stat(picture.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    const std::string pictures = host_.ask("pictures") + " ";
    // (The printer may take the job between the text and the picture: either row's pointers.)
    const bool no_paper_pointers =
        pictures.find(" 10252@127,73 ") != std::string::npos && pictures.find(" 10202@119,93 ") != std::string::npos;
    const bool paper_size_pointers =
        pictures.find(" 10252@136,53 ") != std::string::npos && pictures.find(" 10203@145,85 ") != std::string::npos;
    EXPECT_TRUE(no_paper_pointers || paper_size_pointers) << pictures;

    // Whether the window saw the job in the queue, and so gave the beep of the user's jobs
    // done ("SoundSetting" 1), depends on how fast it went through; no more beeps after it.
    EXPECT_LE(numbers(host_.ask("beeps")).at(0), 1);

    // Paper loaded: the window follows the printer, and beeps no more.
    ASSERT_TRUE(printer_.say("ready"));
    EXPECT_TRUE(wait_for([&] { return host_.ask("text 201").find("024-963") == std::string::npos; }, 20000))
        << host_.ask("text 201");
    EXPECT_EQ(host_.ask("close 1"), "close 0");
    EXPECT_FALSE(visible());
    EXPECT_EQ(host_.ask("beeps"), "beeps 0");

    host_.finish();
    service_.finish(SIGTERM);
    printer_.finish();
    EXPECT_NE(file_text(dir_ + "/received.prn").find(std::string(4000, 'q')), std::string::npos);
}
