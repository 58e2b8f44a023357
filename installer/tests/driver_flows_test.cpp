// InstallPrinterDriver as the setup program calls it, on the systems of the tests' choice: the
// flow chosen, the driver-package flow and its restart check, the x86 package upload for shared
// queues, and the colour-profile operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "installer/base/ansi_field.h"
#include "installer/driver_install/driver_flows.h"
#include "installer/driver_install/own_copy_flow.h"
#include "installer/target_printer.h"
#include "installer/tests/install_fixture.h"
#include "platform/gdi/colour/colour_management.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/file_io.h"
#include "platform/win32/pending_moves.h"

namespace {

// A driver package of our driver's name for one models decoration, with small files.
std::string package_inf(const char* decoration)
{
    // The decoration goes in twice, because the manufacturer line only points at a section that
    // carries the same suffix: "NTamd64" gives "Models,NTamd64" and [Models.NTamd64]. The quoted
    // model name is the driver name the tests later look up in the spooler's store.
    return std::string("[Version]\r\nSignature=\"$Windows NT$\"\r\n[Manufacturer]\r\nQUARN=Models,") + decoration +
           "\r\n[Models." + decoration + "]\r\n\"QUARN QX-M470\"=Install\r\n"
           "[Install]\r\nCopyFiles=Files,Colour\r\nDataSection=Data\r\nDataFile=model.ddd\r\n"
           "[Data]\r\nDriverFile=render.dll\r\nConfigFile=ui.dll\r\n"
           "[Files]\r\nrender.dll\r\nui.dll\r\nmodel.ddd\r\n[Colour]\r\nprinter.icc\r\n"
           "[DestinationDirs]\r\nFiles=66000\r\nColour=66003\r\n";
}

// Runs the installer object through the setup program's own order of calls on a medium in drive
// d:. Tests change the medium or the system first and then call install(), since the object
// classifies the system in its constructor.
class DriverFlows : public InstallerFixture {
protected:
    void SetUp() override
    {
        // The base goes first, as the files below are written into the machine it sets up.
        InstallerFixture::SetUp();
        // Each file's text names its folder, for example "x64 render.dll", so the two sets differ
        // in content although the file names are the same.
        for (const char* folder : {"x64", "x86"})
            for (const char* file : {"render.dll", "ui.dll", "model.ddd", "printer.icc"})
                write_file(std::string("d/Driver/") + folder + "/" + file, std::string(folder) + " " + file);
        // Only the x64 folder gets an INF. A test that wants the x86 package writes dorvkz86.inf
        // itself, and the others rely on its absence.
        write_file("d/Driver/x64/dorvkz.inf", package_inf("NTamd64"));
    }
    // One queue of our printer, shared or not, through the installer object.
    InstallResult install(bool shared, LONG setup_mode = 0, bool reuse = false)
    {
        // May end with this call, because InitializePrinterInfo copies the records into the model.
        SetupRecords records;
        records.add_device("QX-M470");
        // PDL_HB is admitted on every platform class, so the PostScript flag can stay 0 below. The
        // reuse field becomes driver_present in the install record.
        records.add_printer(PDL_HB, "Q", 0, shared ? 1 : 0).reuse = reuse ? 1 : 0;
        // A new object for each call: InitializePrinterInfo appends, so a second call on the same
        // object would hold two queues and GetInstallNumber would answer 2.
        target_ = std::make_unique<CTargetPrinter>();
        EXPECT_EQ(target_->InitializePrinterInfo(records.device_list(), records.printer_list(), "d:\\setup.ini", 0), 1);
        // Must come before GetInstallNumber, which looks at the mode when it decides whether an
        // install record wishes for the additional driver.
        target_->SetSetupMode(setup_mode);
        // Not just a check: this call builds the install records that InstallPrinterDriver works
        // from.
        EXPECT_EQ(target_->GetInstallNumber(), 1);
        return target_->InstallPrinterDriver();
    }
    // Outlives install(), so that a test can read the flow state and the platform class
    // afterwards.
    std::unique_ptr<CTargetPrinter> target_;
};

TEST_F(DriverFlows, OnWindows62TheDriverComesFromItsPackage)
{
    EXPECT_EQ(install(false), INSTALL_OK);
    const std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(u"QUARN QX-M470", u"Windows x64");
    ASSERT_TRUE(driver.has_value());
    EXPECT_EQ(driver->driver_path, u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\render.dll");
    EXPECT_EQ(driver->config_file, u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\ui.dll");
    EXPECT_EQ(target_->Flow().staged_inf, "c:\\Windows\\INF\\oem0.inf");
    // The flow keeps the directory without the version folder, while the driver's files above lie
    // in its "3" subfolder.
    EXPECT_EQ(target_->Flow().inf.driver_directory, "c:\\Windows\\System32\\Spool\\Drivers\\x64");
    EXPECT_EQ(target_->Flow().colour_directory, "c:\\Windows\\System32\\Spool\\Drivers\\Color");
    EXPECT_FALSE(spooler::store_find_driver(u"QUARN QX-M470", u"Windows NT x86").has_value()) << "no queue is shared";
}

TEST_F(DriverFlows, AReplacementWaitingForTheRestartIsAWarning)
{
    EXPECT_EQ(inst_PendingRenameCheck(), INSTALL_OK) << "the fresh machine has its session manager key";
    // The waiting file has nothing to do with our driver: one pending move of another file is
    // enough to turn the result into the warning.
    ASSERT_TRUE(win32::register_pending_move(u"c:\\a.$$$", u"c:\\a.dll", true));
    EXPECT_EQ(install(false), INSTALL_RESTART_NEEDED);
    // The installation leaves the pending move in place, so the check still finds it.
    EXPECT_EQ(inst_PendingRenameCheck(), INSTALL_RESTART_NEEDED);
}

TEST_F(DriverFlows, TheFlowFollowsTheSystem)
{
    struct Case {
        DWORD major, minor;
        bool wow64;
        const char* inf;  // the medium's INF, or none
        bool reuse;
        InstallResult result;
        const char* what;
    };
    // The INF is always written to the x64 folder, whatever its decoration. Rows two and four both
    // lack it and differ only in reuse, which shows that a driver already present is never looked
    // up on the medium.
    const Case cases[] = {
        {6, 2, true, "NTamd64", false, INSTALL_OK, "6.2 under WOW64: the package"},
        {6, 2, true, nullptr, false, INSTALL_FAIL_ADD_DRIVER, "a package that cannot be staged"},
        {6, 2, true, "NTx86", false, INSTALL_FAIL_ADD_DRIVER, "a package without the x64 driver"},
        {6, 2, true, nullptr, true, INSTALL_OK, "a driver present installs nothing"},
        {5, 2, true, "NTamd64", false, INSTALL_FAIL_ADD_DRIVER, "5.2 under WOW64: the x64 own copy"},
        {5, 0, false, "NTx86", false, INSTALL_FAIL_DESCRIPTION, "5.0: the x86 own copy, with no x86 INF here"},
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once and runs TearDown after the last case, so
        // tearing down first keeps the two paired.
        TearDown();  // each case on a fresh machine
        SetUp();
        set_system(c.major, c.minor, c.wow64);
        // SetUp has just written the x64 package, so a case without an INF has to delete it.
        if (c.inf == nullptr)
            std::remove((state_ + "/drives/d/Driver/x64/dorvkz.inf").c_str());
        else
            write_file("d/Driver/x64/dorvkz.inf", package_inf(c.inf));
        EXPECT_EQ(install(false, 0, c.reuse), c.result) << c.what;
        // Destroyed here, while its own machine still stands. Otherwise the next install() would
        // destroy it only after building the new object, and its destructor would act on the next
        // case's machine.
        target_.reset();
    }
}

TEST_F(DriverFlows, ASharedQueueGetsTheX86DriverByUploadWhenTheMediumHasIt)
{
    write_file("d/Driver/x86/dorvkz86.inf", package_inf("NTx86"));
    // Both conditions are needed for the wish: the queue is shared and the mode is the additional
    // drivers' one. On the x64 class a PDL_HB record then gets ADDITIONAL_DRIVER_NT_X86.
    EXPECT_EQ(install(true, SETUP_MODE_ADDITIONAL_DRIVERS), INSTALL_OK);
    const std::optional<spooler::DriverRecord> x86 = spooler::store_find_driver(u"QUARN QX-M470", u"Windows NT x86");
    ASSERT_TRUE(x86.has_value());
    EXPECT_EQ(x86->version, 3u);
    EXPECT_EQ(x86->driver_path, u"c:\\Windows\\System32\\Spool\\Drivers\\W32X86\\3\\render.dll");
    EXPECT_TRUE(spooler::store_find_driver(u"QUARN QX-M470", u"Windows x64").has_value());
    EXPECT_EQ(target_->PlatformClass(), PLATFORM_CLASS_X64) << "the class is put back";
    // The flow state has its own saved class besides the model's, and both must be back at x64
    // after the x86 upload.
    EXPECT_EQ(target_->Flow().inf.saved_platform_class, PLATFORM_CLASS_X64);
}

TEST_F(DriverFlows, WithoutTheX86PackageTheResultCarriesTheAdditionalDriversWarning)
{
    // The warning does not undo the main installation: the x64 driver is in the store, only the
    // x86 one is absent.
    EXPECT_EQ(install(true, SETUP_MODE_ADDITIONAL_DRIVERS), INSTALL_WARN_ADDITIONAL_DRIVER);
    EXPECT_TRUE(spooler::store_find_driver(u"QUARN QX-M470", u"Windows x64").has_value());
    EXPECT_FALSE(spooler::store_find_driver(u"QUARN QX-M470", u"Windows NT x86").has_value());
    // Not shared, or not asked for: no additional driver, no warning.
    EXPECT_EQ(install(true, 0), INSTALL_OK);
    EXPECT_EQ(install(false, SETUP_MODE_ADDITIONAL_DRIVERS), INSTALL_OK);
}

TEST_F(DriverFlows, ColourProfilesAreInstalledAndAssociatedOnTheirClasses)
{
    write_file("c/Windows/System32/Spool/Drivers/Color/printer.icc", "profile");
    // On class 2 the call is skipped and still answers true, so the list has to be checked to see
    // that nothing was installed.
    EXPECT_TRUE(inst_InstallColourProfile(PLATFORM_CLASS_NT_X86_V2, "printer.icc"));
    EXPECT_TRUE(gdi::installed_colour_profiles().empty()) << "not on class 2";
    EXPECT_TRUE(inst_InstallColourProfile(PLATFORM_CLASS_X64, ""));
    // Unlike an empty name, which counts as nothing to do, a named profile without a file is a
    // failure.
    EXPECT_FALSE(inst_InstallColourProfile(PLATFORM_CLASS_X64, "missing.icc"));
    ASSERT_TRUE(inst_InstallColourProfile(PLATFORM_CLASS_X64, "printer.icc"));
    // Exactly one entry, so none of the calls before added a profile.
    EXPECT_EQ(gdi::installed_colour_profiles(), std::vector<std::string>{"printer.icc"});
    EXPECT_TRUE(inst_AssociateColourProfile(PLATFORM_CLASS_NT_X86, "printer.icc", "Queue"));
    // Skipped with success like the installation on this class; the empty list for "Other" below
    // proves it.
    EXPECT_TRUE(inst_AssociateColourProfile(PLATFORM_CLASS_NT_X86_V2, "printer.icc", "Other"));
    EXPECT_EQ(gdi::device_colour_profiles("Queue"), std::vector<std::string>{"printer.icc"});
    EXPECT_TRUE(gdi::device_colour_profiles("Other").empty());
    // This class is not skipped: the unknown profile is really tried and fails.
    EXPECT_FALSE(inst_AssociateColourProfile(PLATFORM_CLASS_WIN40, "unknown.icc", "Queue"));
}

}  // namespace

namespace {

// The x86 package of a 5.2 system's shared queue, with its language monitor.
std::string x86_package_with_monitor()
{
    // Unlike package_inf, this has no colour profile but a language monitor, given as its name, a
    // comma and its DLL. The DLL has a copy section of its own, so it gets a different destination
    // from the driver files.
    return "[Version]\r\nSignature=\"$Windows NT$\"\r\n[Manufacturer]\r\nQUARN=Models,NTx86\r\n"
           "[Models.NTx86]\r\n\"QUARN QX-M470\"=Install\r\n"
           "[Install]\r\nCopyFiles=Files,Monitor\r\nDataSection=Data\r\nDataFile=model.ddd\r\n"
           "LanguageMonitor=\"QX Monitor,qxlm.dll\"\r\n"
           "[Data]\r\nDriverFile=render.dll\r\nConfigFile=ui.dll\r\n"
           "[Files]\r\nrender.dll\r\nui.dll\r\nmodel.ddd\r\n[Monitor]\r\nqxlm.dll\r\n"
           "[DestinationDirs]\r\nFiles=66000\r\nMonitor=66002\r\n";
}

}  // namespace

// Calls the flow directly instead of going through CTargetPrinter, so the test fills in by hand
// the flow state and the install record that the object would otherwise supply.
TEST_F(DriverFlows, TheX86DriverOfA52SystemUnderWow64ComesFromThePrinterSetupProgram)
{
    struct Case {
        const char* driver;
        bool files_there;
        InstallResult result;
        const char* what;
    } cases[] = {
        {"QUARN QX-M470", true, INSTALL_OK, "installed by the program as a process"},
        {"QUARN QX-M470", false, INSTALL_FAIL_ADD_DRIVER, "the program's failure exit"},
        {"", true, INSTALL_FAIL_RECORD, "no driver name"},
        {"QUARN QX-M999", true, INSTALL_FAIL_DESCRIPTION, "a driver the INF lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();  // each case on a fresh machine
        SetUp();
        set_system(5, 2, true);
        write_file("d/Driver/x86/dorvkz86.inf", x86_package_with_monitor());
        write_file("d/Driver/x86/qxlm.dll", "x86 monitor");
        if (!c.files_there)
            std::remove((state_ + "/drives/d/Driver/x86/render.dll").c_str());
        // Has the same name as the package's monitor DLL and is there before the flow runs, so its
        // presence afterwards tells whether the flow deleted it.
        write_file("c/Windows/System32/qxlm.dll", "the system's own monitor");
        // What the additional driver's class switch leaves: class 3, the real class saved.
        DriverFlowState flow;
        flow.inf.os_code = 102;  // 5.2 under WOW64
        flow.inf.platform_class = PLATFORM_CLASS_NT_X86;
        flow.inf.saved_platform_class = PLATFORM_CLASS_X64;
        flow.inf.system_directory = "c:\\Windows\\System32";
        DriverInstallRecord record{};
        inst_SetField(record.driver_name, c.driver);
        inst_SetField(record.inf_path, "d:\\Driver\\x86\\dorvkz86.inf");
        // Left empty, as the driver name and the INF path come from the record.
        SetupModel model;
        EXPECT_EQ(inst_X86OwnCopyFlow(model, flow, record, true), c.result);
        win32::set_state_directory(state_);  // the store as the program left it
        const std::optional<spooler::DriverRecord> x86 = spooler::store_find_driver(u"QUARN QX-M470", u"Windows NT x86");
        // Checks both ways: a failed case must leave no x86 driver behind, and a successful one
        // must have it before the fields below are read.
        ASSERT_EQ(x86.has_value(), c.result == INSTALL_OK);
        const bool monitor_left = GetFileAttributesA("c:\\Windows\\System32\\qxlm.dll") != INVALID_FILE_ATTRIBUTES;
        if (c.result != INSTALL_OK) {
            EXPECT_TRUE(monitor_left) << "a failed flow deletes nothing";
            continue;
        }
        EXPECT_EQ(x86->version, 3u);
        EXPECT_EQ(x86->driver_path, u"c:\\Windows\\System32\\Spool\\Drivers\\W32X86\\3\\render.dll");
        // The part of the LanguageMonitor value before the comma: "QX Monitor,qxlm.dll" gives "QX
        // Monitor".
        EXPECT_EQ(x86->monitor_name, u"QX Monitor");
        EXPECT_FALSE(monitor_left) << "the x86 monitor file is not the 64-bit system's";
    }
}
