// Every store of the state directory on a full disk and on a read-only directory: a change is
// refused with the Windows code of the fault and the old record stays, in this process and for
// the next; once the fault is gone the same change is kept.
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/spooler/driver_calls.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/tests/state_faults.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

using namespace spooler;

namespace {

// Puts the spooler's public calls through one fault at a time and compares each refusal with the
// code in the FaultCase. The fixture fills the state directory while writes still work, puts the
// fault in place, and keeps one open printer handle for the whole case. The test body then tries
// each change, checks the old record both directly and after store_reload, lifts the fault and
// repeats some of the changes. make_state_with has to come first, since the helpers read through
// the handle it opens.
constexpr char16_t kPrinter[] = u"Colour Laser";
constexpr char16_t kKey[] = u"SOFTWARE\\QUARN_P2\\Status Monitor";

enum class Fault { full_disk, read_only };

// One row of the suite: the name becomes part of the test's name, the fault picks the path through
// make_state_with and lift, and the error is compared with both GetLastError and directly returned
// codes.
struct FaultCase {
    const char* name;
    Fault fault;
    DWORD error;  // what every refused change says
};

class StateFaults : public FreshStateDir, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Runs for skipped and half-prepared cases too, hence the null check on the handle. The handle
    // is closed and the mount taken away before the base class tears down its directory. In the
    // read-only case lift has already called remove, so a second call has to be harmless.
    void TearDown() override
    {
        if (printer_ != nullptr) ClosePrinter(printer_);
        mount_.remove();
        FreshStateDir::TearDown();
    }

    // The state every case starts from: a printer on a port, a printer-data value, a
    // registry value, a form and a waiting job.
    void make_state()
    {
        PrinterRecord printer;
        printer.name = kPrinter;
        printer.driver = u"QUARN QX-M470";
        printer.comment = u"first floor";
        // The ASSERT macros return from this function only, which is why it is void and why
        // make_state_with asks HasFatalFailure afterwards.
        ASSERT_TRUE(store_printer_on_usb(printer));
        DriverRecord driver;
        driver.name = u"QUARN QX-M470";
        driver.environment = u"Windows x64";
        ASSERT_TRUE(store_put_driver(driver));
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        // Opened before the fault is in place and used to the end of the case, also after
        // store_reload.
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &all));
        DWORD value = 1;
        ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Sheets"), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                                  sizeof value),
                  ERROR_SUCCESS);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"ConnectTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_TRUE(store_put_form({u"Card", FORM_USER, {100000, 150000}, {0, 0, 100000, 150000}}));
        JobRecord job;
        job.printer = kPrinter;
        job.document = u"waiting";
        job_ = store_add_job(job);
        // Zero is the id of no job, so the later SetJobW calls are known to name a real one.
        ASSERT_NE(job_, 0u);
    }

    // The state, with the fault in place; false with the reason where mounts are not permitted.
    bool make_state_with(Fault fault, std::string& why)
    {
        // The order differs by fault. A read-only directory could not take the starting records,
        // so they are written first and the mount follows.
        if (fault == Fault::read_only) {
            make_state();
            return !HasFatalFailure() && mount_.read_only(dir_, why);
        }
        // Here the mount comes first, because the records have to lie on the small disk that is
        // filled. The 262144 bytes must hold everything make_state writes; only then does the
        // filler take the rest.
        if (!mount_.small_disk(dir_, 256 * 1024, why)) return false;
        make_state();
        filler_ = state_faults::fill_disk(dir_);
        return !HasFatalFailure();
    }
    void lift(Fault fault)
    {
        // Only the read-only case may unmount here. On the full disk the records live on the mount
        // itself, so the filler file is deleted instead and the records stay in place.
        if (fault == Fault::read_only)
            mount_.remove();
        else
            std::remove(filler_.c_str());
    }

    std::u16string comment()
    {
        DWORD needed = 0;
        // The first call has no buffer and only asks for the size; the second one fills a buffer
        // of that size.
        GetPrinterW(printer_, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        // The question mark equals neither comment the test expects, so a failed read shows up as
        // a failed comparison.
        if (!GetPrinterW(printer_, 2, buffer.data(), needed, &needed)) return u"?";
        return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pComment;
    }
    BOOL set_comment(const char16_t* text)
    {
        DWORD needed = 0;
        GetPrinterW(printer_, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        // Level 2 carries the whole printer record, so the current one is read, its comment
        // pointer replaced and the rest sent back as it was. A failed read also answers FALSE,
        // without reaching SetPrinterW.
        if (!GetPrinterW(printer_, 2, buffer.data(), needed, &needed)) return FALSE;
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        info->pComment = const_cast<LPWSTR>(text);
        return SetPrinterW(printer_, 2, buffer.data(), 0);
    }
    DWORD data_value()
    {
        // Starts at 0, which is neither value the test stores (1, then 2), so a read that leaves
        // it untouched fails the comparison.
        DWORD value = 0, type = 0, needed = 0;
        GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Sheets"), &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                        &needed);
        return value;
    }
    DWORD registry_value()
    {
        DWORD value = 0, size = sizeof value;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
        RegQueryValueExW(key, u"ConnectTime", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
        RegCloseKey(key);
        return value;
    }

    state_faults::Mount mount_;
    // Path of the file that fills the small disk; stays empty in the read-only case.
    std::string filler_;
    HANDLE printer_ = nullptr;
    DWORD job_ = 0;
};

}  // namespace

TEST_P(StateFaults, ChangesAreRefusedWithTheFaultsCodeAndTheOldRecordStays)
{
    const FaultCase& c = GetParam();
    std::string why;
    // False has two meanings: a failed assertion in make_state, which must fail the test, or a
    // mount that is not permitted, which skips it with the reason.
    if (!make_state_with(c.fault, why)) {
        ASSERT_FALSE(HasFatalFailure());
        GTEST_SKIP() << why;
    }

    // Printers and ports.
    EXPECT_FALSE(set_comment(u"second floor"));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(comment(), u"first floor");
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = DM_COPIES;
    devmode.dmCopies = 3;
    PRINTER_INFO_8W with_devmode{&devmode};
    // Both levels take a record that is a single DEVMODE pointer, so one PRINTER_INFO_8W serves
    // for the two.
    for (DWORD level : {8u, 9u}) {
        EXPECT_FALSE(SetPrinterW(printer_, level, reinterpret_cast<LPBYTE>(&with_devmode), 0)) << level;
        EXPECT_EQ(GetLastError(), c.error) << level;
        EXPECT_TRUE(store_find_printer(kPrinter)->devmode.empty()) << level;
    }
    // The driver is the one make_state stored, since AddPrinterW needs a known driver and port and
    // would otherwise refuse for a reason other than the fault. They are strings of their own
    // because the record wants writable pointers.
    std::u16string name = u"Second Laser", port = u"USB001", driver = u"QUARN QX-M470";
    PRINTER_INFO_2W added{};
    added.pPrinterName = name.data();
    added.pPortName = port.data();
    added.pDriverName = driver.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&added)), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(store_find_printer(name));
    // Status 6 is PORT_STATUS_NO_TONER and severity 1 is an error; the port's status of 0
    // afterwards shows that nothing was taken over.
    PORT_INFO_3W status{0x6, nullptr, 1};
    EXPECT_FALSE(SetPortW(nullptr, port.data(), 3, reinterpret_cast<LPBYTE>(&status)));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(store_find_port(port)->status, 0u);

    // Same driver name as the stored record, which has no path. An empty driver_path afterwards
    // therefore means the old record was not replaced.
    DRIVER_INFO_2W new_driver{3, driver.data(), nullptr, const_cast<LPWSTR>(u"qx_m470_v2.so"),
                              const_cast<LPWSTR>(u"qx_m470.dat"), const_cast<LPWSTR>(u"qx_m470_ui.so")};
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&new_driver)));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(store_find_driver(driver)->driver_path.empty());

    // Printer data, the registry and forms.
    DWORD value = 2;
    // Printer data and registry calls return their code directly, so GetLastError is not consulted
    // for them.
    EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Sheets"), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                              sizeof value),
              c.error);
    EXPECT_EQ(data_value(), 1u);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"ConnectTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              static_cast<LONG>(c.error));
    RegCloseKey(key);
    EXPECT_EQ(registry_value(), 1u);
    FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(u"Postcard"), {100000, 148000}, {0, 0, 100000, 148000}};
    EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(store_find_form(u"Postcard"));
    // A deletion is a change to the store as well: it must be refused, and the form must still be
    // found.
    EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Card")));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(store_find_form(u"Card"));

    // Jobs.
    DOC_INFO_1W document{const_cast<LPWSTR>(u"report"), nullptr, const_cast<LPWSTR>(u"RAW")};
    EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&document)), 0u);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(SetJobW(printer_, job_, 0, nullptr, JOB_CONTROL_PAUSE));
    EXPECT_EQ(GetLastError(), c.error);
    // Still one job, so the refused document left none behind. This is an ASSERT because front()
    // on an empty list is undefined.
    ASSERT_EQ(store_jobs(kPrinter).size(), 1u);
    EXPECT_EQ(store_jobs(kPrinter).front().status, 0u);

    // What the next process reads is what this one kept.
    store_reload();
    EXPECT_EQ(comment(), u"first floor");
    EXPECT_FALSE(store_find_printer(name));

    // Without the fault the same changes are kept.
    lift(c.fault);
    EXPECT_TRUE(set_comment(u"second floor")) << GetLastError();
    // Reloading between the change and the read keeps a value held only in memory from passing.
    store_reload();
    EXPECT_EQ(comment(), u"second floor");
    EXPECT_TRUE(SetJobW(printer_, job_, 0, nullptr, JOB_CONTROL_PAUSE)) << GetLastError();
    EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Sheets"), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                              sizeof value),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(data_value(), 2u);
}

// The parameter's name becomes the test's suffix, where GoogleTest accepts only letters, digits
// and underscores; a new case needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(Faults, StateFaults,
                         ::testing::Values(FaultCase{"FullDisk", Fault::full_disk, ERROR_DISK_FULL},
                                           FaultCase{"ReadOnlyStateDirectory", Fault::read_only, ERROR_ACCESS_DENIED}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
