// dorvkziu called as the spooler calls it: printers and connections added, a driver replaced,
// DEVMODEs kept and asked for, and jobs asked about before they are sent.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "driver_ui/module/tests/spooler_calls_fixture.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/monitor_host.h"

namespace {

using namespace shell_test;

// Drives the printer driver through the spooler's public calls and checks what they leave behind
// in printer data, forms, DEVMODEs and jobs. A test starts from the printers its base fixture has
// set up and reads results back through the same calls or straight from the spooler's store. A
// whole DEVMODE here is 1576 bytes, 220 public and 1356 private, and the conversion checks lean on
// that sum. The derived job tests spool in this process, then run a host program over the same
// state directory to send the job.
class SpoolerCallsModule : public SpoolerCalls {
protected:
    // A little-endian word two bytes into the private part, which starts at 220: bytes 07 10 read
    // as 0x1007, which is 4103. The vector must hold at least 224 bytes.
    static WORD private_version(const std::vector<BYTE>& devmode) { return devmode[222] | devmode[223] << 8; }
    static std::vector<std::u16string> form_names(HANDLE printer)
    {
        DWORD needed = 0, count = 0;
        // Called without a buffer only to learn the size, so its failure is expected and its
        // result is not checked.
        EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count));
        // The pName pointers lead into the buffer, so the names are copied out before it goes
        // away.
        std::vector<std::u16string> names;
        for (DWORD i = 0; i < count; ++i)
            names.emplace_back(reinterpret_cast<const FORM_INFO_1W*>(buffer.data())[i].pName);
        return names;
    }
    // Our model with a custom paper slot (code 262) among its papers.
    HANDLE add_custom_slot_printer()
    {
        // The returned handle is the caller's to close, and is null when the add failed.
        return add_model_variant("slot", u"Slot Colour", [](json& model) {
            model["records"]["10"].push_back({{"id", 262}, {"name", "Custom Paper 1"}, {"byte2", 2}, {"size", 118},
                                              {"size3", 119}, {"margins", 1}, {"field6", 11}, {"field7", 0},
                                              {"byte8", 0}, {"size4", 0}, {"flags", 0}});
            // One past the count is a free id only while the model's option ids run from 1 without
            // gaps; a model numbered otherwise would need another choice here.
            const int option = static_cast<int>(model["records"]["14"].size()) + 1; // after the model's own
            // The option reaches the paper through its target, so 262 here must stay equal to the
            // id of the paper record pushed above.
            model["records"]["14"].push_back({{"id", option}, {"name", "Custom Paper 1"}, {"target_kind", 10},
                                               {"target", 262}, {"size_range", 0}, {"rules7", json::array()},
                                               {"rules8", json::array()}, {"value", {{"type", 2}, {"value", 262}}},
                                               {"icon", 0}});
            // The option is offered only once a list names it. It goes to the end, which is why
            // the test looks for the custom paper in the last place, index 9 of 10.
            record(model, "4", 8)["items"].push_back(option);
        });
    }
};

// The handle comes straight from AddPrinterW, so the identity, the rendering module's name and the
// form must all be there before any other call has touched the printer.
TEST_F(SpoolerCallsModule, AnAddedPrinterIsSetUpByItsDriver)
{
    HANDLE printer = add_custom_slot_printer();
    ASSERT_NE(printer, nullptr) << GetLastError();
    EXPECT_EQ(value(printer, u"PRNID").size(), 16u);
    EXPECT_EQ(text_value(printer, u"SPLUserModePrinterDriver"), u"dorvkzim.dll");
    // The custom slot is a printer form of its own, named by the slot.
    const std::vector<std::u16string> forms = form_names(printer);
    EXPECT_NE(std::find(forms.begin(), forms.end(), u"Custom1"), forms.end());
    // The handle administers the printer.
    std::u16string name = u"Probe";
    // Writing printer data needs administer access, which a handle opened for use alone would not
    // have.
    DWORD one = 1;
    EXPECT_EQ(SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4), ERROR_SUCCESS);
    ClosePrinter(printer);

    // The slot's paper is listed while its form exists, by the form's number and size.
    const int count = caps(DC_PAPERS, nullptr, nullptr, u"Slot Colour");
    // The model's own nine papers and the custom one; deleting the form below brings the count
    // back to nine.
    ASSERT_EQ(count, 10);
    // Names come in fixed slots of CCH_PAPER_NAME characters, 64 each, so the tenth name starts at
    // character 9 * 64 = 576.
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * CCH_PAPER_NAME);
    // Each paper takes two LONGs, width then length in tenths of a millimetre. The tenth paper is
    // therefore at 18 and 19, and 210 x 297 mm reads as 2100 and 2970.
    std::vector<LONG> sizes(static_cast<std::size_t>(count) * 2);
    ASSERT_EQ(caps(DC_PAPERNAMES, names.data(), nullptr, u"Slot Colour"), count);
    ASSERT_EQ(caps(DC_PAPERSIZE, sizes.data(), nullptr, u"Slot Colour"), count);
    EXPECT_EQ(std::u16string(names.data() + 9 * CCH_PAPER_NAME), u"Custom1 (210 x 297 mm)");
    EXPECT_EQ(sizes[18], 2100);
    EXPECT_EQ(sizes[19], 2970);
    printer = open(u"Slot Colour");
    std::u16string form = u"Custom1";
    ASSERT_TRUE(DeleteFormW(printer, form.data()));
    ClosePrinter(printer);
    EXPECT_EQ(caps(DC_PAPERS, nullptr, nullptr, u"Slot Colour"), 9) << "no form, no paper number: left out";
}

TEST_F(SpoolerCallsModule, AddingAPrinterFailsCleanly)
{
    // The driver is registered under a name the spooler can find, but its data file does not
    // exist, so the add gets as far as the driver's own set-up and fails there.
    install_driver(u"Lost Driver", in_bin("NO_SUCH.DDD"));
    struct Case {
        const char16_t* name;
        const char16_t* driver;
        DWORD error;
    };
    // An error of 0 stands for a failure whose code is left open: the loop then asks only that
    // some error was set.
    const Case cases[] = {
        {kAddedPrinter, kDriver, ERROR_PRINTER_ALREADY_EXISTS},
        {u"New", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
        {u"", kDriver, ERROR_INVALID_PRINTER_NAME},
        {u"Lost", u"Lost Driver", 0},  // the driver cannot set it up
    };
    for (const Case& c : cases) {
        // Cleared for each case, or a code left by the case before could satisfy the check.
        SetLastError(0);
        EXPECT_EQ(add(c.name, c.driver), nullptr) << win32::wide_to_utf8(c.name);
        if (c.error != 0)
            EXPECT_EQ(GetLastError(), c.error) << win32::wide_to_utf8(c.name);
        else
            EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    }
    EXPECT_FALSE(spooler::store_find_printer(u"Lost")) << "a printer its driver refused is removed";
    // Done after the table because it holds for later adds too. The name is new and the driver is
    // one that SetUp adds with success, so only the missing right can explain the refusal.
    spooler::set_user_is_administrator(false);
    EXPECT_EQ(add(u"New", kDriver), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// The connection leaves the rendering module's name in the printer's data but no identity, unlike
// a printer added through AddPrinterW, which has both.
TEST_F(SpoolerCallsModule, AConnectionNamesTheRenderingModule)
{
    std::u16string name = kPrinter, unknown = u"No Such Printer";
    ASSERT_TRUE(AddPrinterConnectionW(name.data()));
    HANDLE printer = open(kPrinter);
    EXPECT_EQ(text_value(printer, u"SPLUserModePrinterDriver"), u"dorvkzim.dll");
    EXPECT_TRUE(value(printer, u"PRNID").empty()) << "a connection makes no identity";
    ClosePrinter(printer);
    EXPECT_FALSE(AddPrinterConnectionW(unknown.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(SpoolerCallsModule, APrinterWithoutADevmodeGetsTheDriversDefault)
{
    // Has to come before the read below, since that read itself makes the store keep the driver's
    // default.
    ASSERT_TRUE(spooler::store_find_printer(kPrinter)->devmode.empty());
    const std::vector<BYTE> info = printer_info(kPrinter, 2);
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmSize, 220);
    EXPECT_EQ(dm->dmDriverExtra, 1356);
    EXPECT_EQ(std::u16string(dm->dmDeviceName), kPrinter);
    EXPECT_EQ(spooler::store_find_printer(kPrinter)->devmode.size(), 1576u) << "the spooler keeps it";
}

// Six sets in all, three levels by two inputs, and each must leave a full DEVMODE of the current
// private version.
TEST_F(SpoolerCallsModule, ADevmodeIsConvertedBeforeThePrinterKeepsIt)
{
    const std::vector<BYTE> current = kept_devmode(kAddedPrinter);
    ASSERT_EQ(current.size(), 1576u);
    // An application's public part alone, and a DEVMODE of an older release of the driver.
    std::vector<BYTE> public_only(current.begin(), current.begin() + 220);
    // The vector ends at byte 220, so the header must stop claiming 1356 private bytes or a reader
    // would run past the end.
    auto* small = reinterpret_cast<DEVMODEW*>(public_only.data());
    small->dmDriverExtra = 0;
    std::vector<BYTE> older = current;
    older[222] = 0x06;  // private version 4102
    // Level 2 carries the DEVMODE inside the whole printer record, while 8 and 9 are structures of
    // a single DEVMODE pointer with the same layout, so one PRINTER_INFO_8W serves both.
    for (DWORD level : {2u, 8u, 9u}) {
        for (const std::vector<BYTE>* given : {&public_only, &older}) {
            HANDLE printer = open(kAddedPrinter);
            // Level 2 sets the other fields as well, so the record is read afresh and only its
            // DEVMODE pointer is replaced. The remaining pointers lead into this buffer, which
            // must live until SetPrinterW returns.
            std::vector<BYTE> info = printer_info(kAddedPrinter, 2);
            auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
            auto* devmode = reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(given->data()));
            PRINTER_INFO_8W info8{devmode};
            info2->pDevMode = devmode;
            ASSERT_TRUE(SetPrinterW(printer, level, level == 2 ? info.data() : reinterpret_cast<LPBYTE>(&info8), 0))
                << "level " << level;
            ClosePrinter(printer);
            const std::vector<BYTE> kept = kept_devmode(kAddedPrinter);
            ASSERT_EQ(kept.size(), 1576u) << "level " << level;
            EXPECT_EQ(private_version(kept), 4103) << "level " << level;
            EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(kept.data())->dmDriverExtra, 1356) << "level " << level;
        }
    }
}

// A printer default set with the public part alone keeps the fields its dmFields names: the
// spooler's conversion starts from the model's defaults and merges them in, as a document's
// DEVMODE without a sheet does, so the printer's default and the document's agree.
TEST_F(SpoolerCallsModule, APublicDevmodeKeepsTheFieldsItNames)
{
    const std::vector<BYTE> current = kept_devmode(kAddedPrinter);
    ASSERT_EQ(current.size(), 1576u);
    std::vector<BYTE> public_only(current.begin(), current.begin() + 220);
    auto* given = reinterpret_cast<DEVMODEW*>(public_only.data());
    given->dmDriverExtra = 0;
    // The other public fields still hold values copied from the current DEVMODE, but only the two
    // named here are claimed by the caller.
    given->dmFields = DM_ORIENTATION | DM_COPIES;
    given->dmOrientation = DMORIENT_LANDSCAPE;
    given->dmCopies = 3;
    // Were landscape already the default, the orientation checks below would pass without any
    // merge.
    ASSERT_NE(reinterpret_cast<const DEVMODEW*>(current.data())->dmOrientation, DMORIENT_LANDSCAPE);

    HANDLE printer = open(kAddedPrinter);
    std::u16string name = kAddedPrinter;
    // DocumentPropertiesW is not told the buffer's size, so it must have room for the whole 220 +
    // 1356 bytes.
    std::vector<BYTE> document(1576, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(document.data()), given,
                                  DM_COPY),
              1)
        << "IDOK";
    std::vector<BYTE> info = printer_info(kAddedPrinter, 2);
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = given;
    ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0));
    ClosePrinter(printer);

    const std::vector<BYTE> kept = kept_devmode(kAddedPrinter);
    ASSERT_EQ(kept.size(), 1576u);
    const std::vector<BYTE>& made_for_document = document;
    // Both results go through the same checks, which is how the test shows that the two paths
    // agree.
    for (const std::vector<BYTE>* made : {&made_for_document, &kept}) {
        const auto* dm = reinterpret_cast<const DEVMODEW*>(made->data());
        const char* what = made == &kept ? "the printer's default" : "the document's DEVMODE";
        EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE) << what;
        EXPECT_EQ(dm->dmCopies, 3) << what;
    }
    EXPECT_EQ(private_version(kept), 4103);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(kept.data())->dmDriverExtra, 1356);
}

TEST_F(SpoolerCallsModule, AReplacedDriverUpgradesItsPrinters)
{
    HANDLE printer = open(kAddedPrinter);
    std::u16string prnid = u"PRNID";
    // With the identity gone, only a new set-up can bring it back. The driver is then installed
    // again under the same name, and the handle opened before that is used to look.
    ASSERT_EQ(DeletePrinterDataW(printer, prnid.data()), ERROR_SUCCESS);
    install_driver(kDriver, in_bin("DVC5200.DDD"));
    EXPECT_EQ(value(printer, u"PRNID").size(), 16u) << "DrvUpgradePrinter ran for the printer";
    ClosePrinter(printer);
}

// Jobs sent by the spooler host program to a file port, as the spooler sends them.
class HeldJobs : public SpoolerCallsModule {
protected:
    // The base must run first, because it stores the port that is looked up and dereferenced here.
    // Only the device path changes, so whatever a job prints lands in port.prn under the state
    // directory.
    void SetUp() override
    {
        SpoolerCallsModule::SetUp();
        spooler::PortRecord port = *spooler::store_find_port(kPort);
        port.device_path = win32::utf8_to_wide(state_ + "/port.prn");
        spooler::store_put_port(port);
    }
    // A job of `data` spooled through a handle opened with `devmode` as its default.
    static DWORD spool(const std::vector<BYTE>& devmode, const std::string& data)
    {
        std::u16string name = kAddedPrinter, document = u"Report", raw = u"RAW";
        PRINTER_DEFAULTSW defaults{nullptr, reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(devmode.data())),
                                   PRINTER_ACCESS_USE};
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
        DOC_INFO_1W doc{document.data(), nullptr, raw.data()};
        // The id is 0 when the document could not be started. Page and document are both ended
        // before the id is returned, so the job is complete when send runs.
        const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        DWORD written = 0;
        EXPECT_TRUE(StartPagePrinter(printer));
        EXPECT_TRUE(WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written));
        EXPECT_TRUE(EndPagePrinter(printer));
        EXPECT_TRUE(EndDocPrinter(printer));
        ClosePrinter(printer);
        return id;
    }
    // Runs the host for one job and answers its exit code: 0 when the job was sent, 1 when it was
    // held, and -1 when the command did not exit normally. The printer's name is quoted because it
    // contains a space.
    int send(DWORD id)
    {
        const std::string command = "PACKAGE_STATE_DIR=" + state_ + " " + (bin_dir() / "spooler_host").string() +
                                    " --no-language-monitor --job '" + win32::wide_to_utf8(kAddedPrinter) + "' " +
                                    std::to_string(id) + " > " + state_ + "/host.out 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that does not exist reads as empty text, so comparing with "" accepts both an
    // untouched port and an empty one.
    std::string file(const std::string& name)
    {
        std::ifstream in(state_ + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The pointers in the returned structure lead into the caller's buffer. It must outlive them,
    // and using it for another job makes the earlier ones stale.
    static JOB_INFO_2W job(DWORD id, std::vector<BYTE>& buffer)
    {
        HANDLE printer = open(kAddedPrinter, PRINTER_ACCESS_USE);
        DWORD needed = 0;
        GetJobW(printer, id, 2, nullptr, 0, &needed);
        buffer.assign(needed, 0);
        EXPECT_TRUE(GetJobW(printer, id, 2, buffer.data(), needed, &needed));
        ClosePrinter(printer);
        JOB_INFO_2W info;
        std::memcpy(&info, buffer.data(), sizeof info);
        return info;
    }
};

TEST_F(HeldJobs, AJobWithABrokenDevmodeIsHeldWithTheDriversReason)
{
    const std::vector<BYTE> good = kept_devmode(kAddedPrinter);
    std::vector<BYTE> broken = good;
    // Only the header's size is spoiled; the bytes themselves stay as they were.
    reinterpret_cast<DEVMODEW*>(broken.data())->dmSize = 100;

    const DWORD held = spool(broken, "held job");
    ASSERT_NE(held, 0u);
    EXPECT_EQ(send(held), 1);
    EXPECT_NE(file("host.out").find("is held: Invalid DEVMODE structure."), std::string::npos) << file("host.out");
    std::vector<BYTE> buffer;
    JOB_INFO_2W info = job(held, buffer);
    EXPECT_NE(info.Status & JOB_STATUS_BLOCKED_DEVQ, 0u);
    ASSERT_NE(info.pStatus, nullptr);
    EXPECT_EQ(std::u16string(info.pStatus), u"Invalid DEVMODE structure.");
    ASSERT_NE(info.pDevMode, nullptr);
    EXPECT_EQ(info.pDevMode->dmSize, 100) << "the job keeps the DEVMODE it was given";
    EXPECT_TRUE(spooler::queued_jobs(kAddedPrinter).empty()) << "a held job is not waiting";
    EXPECT_EQ(file("port.prn"), "");

    // A held job must not stop the ones after it, and the port file must then hold this job's text
    // and nothing of the held one.
    const DWORD sent = spool(good, "good job");
    EXPECT_EQ(send(sent), 0) << file("host.out");
    EXPECT_EQ(file("port.prn"), "good job");
    info = job(sent, buffer);
    EXPECT_EQ(info.pStatus, nullptr);

    // Restarted, the held job is asked about again, and held again.
    HANDLE printer = open(kAddedPrinter, PRINTER_ACCESS_USE);
    // The restart clears the blocked status but not the DEVMODE, so the next send meets the same
    // refusal and the port file does not grow.
    ASSERT_TRUE(SetJobW(printer, held, 0, nullptr, JOB_CONTROL_RESTART));
    ClosePrinter(printer);
    info = job(held, buffer);
    EXPECT_EQ(info.Status & JOB_STATUS_BLOCKED_DEVQ, 0u);
    EXPECT_EQ(send(held), 1);
    EXPECT_EQ(file("port.prn"), "good job");
}

// The jobs file is anyone's to spoil: a DEVMODE stored shorter than its header says is asked
// about as zeros past its end, not read past it (which AddressSanitizer sees), and the driver
// judges what it then holds.
TEST_F(HeldJobs, AJobWhoseStoredDevmodeIsCutShortIsAskedAboutWithoutAReadPastIt)
{
    const DWORD id = spool(kept_devmode(kAddedPrinter), "cut job");
    ASSERT_NE(id, 0u);
    std::optional<spooler::JobRecord> stored = spooler::store_find_job(kAddedPrinter, id);
    ASSERT_TRUE(stored);
    ASSERT_EQ(reinterpret_cast<const DEVMODEW*>(stored->devmode.data())->dmDriverExtra, 1356);
    // Keeps the public part and ten private bytes, which still include the version at 222 and 223.
    // The header goes on claiming 1576 bytes, so 1346 of them are missing.
    stored->devmode.resize(230);
    ASSERT_TRUE(spooler::store_put_job(*stored));

    EXPECT_EQ(send(id), 0) << file("host.out");
    EXPECT_EQ(file("port.prn"), "cut job") << "its public part and zeros are a DEVMODE the driver takes";
}

}  // namespace
