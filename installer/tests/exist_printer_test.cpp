// GetExistPrinterNumber: the installed queues of the ini's drivers whose driver file is older
// than the version the ini ships.
#include <gtest/gtest.h>

#include "installer/target_printer.h"
#include "installer/tests/copy_fixture.h"
#include "installer/tests/install_fixture.h"
#include "platform/spooler/drivers_forms.h"

namespace {

// Each test runs on a fixture state of its own: install_driver() sets up the installed side,
// ship() the ini side, and GetExistPrinterNumber() compares the two.
class ExistPrinter : public InstallerFixture {
protected:
    void install_driver(const char* module)
    {
        const std::string folder = state_ + "/drives/c/Windows/System32/spool/drivers/x64/3";
        win32::make_directories(folder);
        // The file must be overwritten because one test installs "none" and then "104" under the
        // same name; without the option the second copy_file would fail.
        std::filesystem::copy_file(std::string(DRIVER_MODULE_DIR) + "/driver_module_" + module + ".so",
                                   folder + "/DORVKZIM.DLL", std::filesystem::copy_options::overwrite_existing);
        spooler::DriverRecord driver;
        driver.name = u"QUARN QX-M470";
        driver.driver_path = u"c:\\Windows\\System32\\spool\\drivers\\x64\\3\\DORVKZIM.DLL";
        // ASSERT_TRUE returns from this helper only, so the calling test still goes on after a
        // failure here.
        ASSERT_TRUE(spooler::store_put_driver(driver));
    }
    void ship(const char* version)
    {
        // The x64 and x86 keys get the same version, so the answer does not depend on which of the
        // two a platform class reads.
        write_file("d/setup.ini", std::string("[Setting]\r\nPrinter=Model1\r\nModel1=QX-M470\r\n[QX-M470]\r\nPDL=HB\r\n"
                                              "HB=QUARN QX-M470\r\nHBx643VER=") +
                                      version + ",dorvkzim.dll\r\nHBx863VER=" + version + ",dorvkzim.dll\r\n");
    }
};

TEST_F(ExistPrinter, CountsQueuesWhoseInstalledDriverIsOlderThanTheShippedOne)
{
    install_driver("104");
    add_queue(u"Office", u"QUARN QX-M470");
    add_queue(u"Other", u"Other driver");
    struct Case {
        const char* shipped;
        int count;
    };
    for (const Case& c : {Case{"1.0.0.5", 1}, Case{"1,0,0,4", -1}, Case{"1.0.0.3", -1}, Case{"1.0.1", 1}}) {
        SCOPED_TRACE(c.shipped);
        ship(c.shipped);
        CTargetPrinter installer;
        EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "HB"), c.count);
    }
    // The driver name differs only in case, so this queue counts too and the answer rises from 1
    // to 2.
    add_queue(u"Office 2", u"quarn qx-m470");
    ship("1.0.0.5");
    CTargetPrinter installer;
    EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "HB"), 2);
    EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "PCL"), 0) << "no model has the key";
}

TEST_F(ExistPrinter, AnswersMinusOneWhereTheVersionsCannotBeCompared)
{
    ship("1.0.0.5");
    {
        CTargetPrinter installer;
        EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "HB"), 0) << "no queue at all";
    }
    install_driver("none");
    add_queue(u"Office", u"QUARN QX-M470");
    {
        CTargetPrinter installer;
        EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "HB"), -1) << "no version string";
    }
    // The readable module is back in place, which leaves the absent VER keys as the only cause of
    // the -1.
    install_driver("104");
    write_file("d/setup.ini", "[Setting]\r\nPrinter=Model1\r\nModel1=QX-M470\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n");
    {
        CTargetPrinter installer;
        EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "HB"), -1) << "no VER key";
    }
    ship("1.0.0.5");
    set_system(5, 0, false);  // Windows 2000: class 3, the x86 key
    {
        CTargetPrinter installer;
        EXPECT_EQ(installer.PlatformClass(), 3);
        EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "HB"), 1);
    }
    set_system(4, 0, false);  // NT 4: class 2 ships no version to compare
    {
        CTargetPrinter installer;
        EXPECT_EQ(installer.GetExistPrinterNumber("d:\\setup.ini", "HB"), -1);
    }
}

}  // namespace
