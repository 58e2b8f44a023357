// The setup model of the installer object: which queues are accepted, the driver install
// records and their additional drivers, the default queue, the model list, the INF paths and
// the count of installed queues that use the ini's drivers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "installer/base/ansi_field.h"
#include "installer/setup_model/setup_ini.h"
#include "installer/target_printer.h"
#include "installer/tests/install_fixture.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"

namespace {

// A model offering every PDL, each with a driver of its own, and a fax model.
const char kEveryPdlIni[] =
    "[Setting]\r\nPrinter=Model1,Model2\r\nModel1=QX-M470\r\nModel2=QX-F200\r\n"
    "[QX-M470]\r\nPDL=PCL,PS_COLOR,PS_MONO,FAX,HB,XPS\r\nPCL=QX PCL\r\nPS_COLOR=QX PS Colour\r\nPS_MONO=QX PS Mono\r\n"
    "FAX=QX Fax\r\nHB=QUARN QX-M470\r\nXPS=QX XPS\r\nHBx643=Driver\\x64\r\nHBx643INF=dorvkz.inf,QX-M470\r\n"
    "[QX-F200]\r\nPDL=FAX\r\nFAX=QX-F200 Fax\r\n";

// Each start() replaces the installer held here, so references obtained from an earlier start(),
// to the object or into its model, are dead afterwards. Later checks therefore go through
// installer_.
class SetupModelTest : public InstallerFixture {
protected:
    // A new installer object on the system set now, with the records taken.
    CTargetPrinter& start(SetupRecords& records, int postscript = 0, int mode = 0, const char* ini = "d:\\setup.ini")
    {
        // The object classifies the system when it is built, so set_system or set_version has to
        // come before start().
        installer_ = std::make_unique<CTargetPrinter>();
        EXPECT_EQ(installer_->InitializePrinterInfo(records.device_list(), records.printer_list(), ini, postscript), 1);
        // The mode has to be set before GetInstallNumber, which builds the install records and
        // their additional driver wishes from it.
        installer_->SetSetupMode(mode);
        return *installer_;
    }
    std::unique_ptr<CTargetPrinter> installer_;
};

TEST_F(SetupModelTest, TwoQueuesOfOneDriverShareOneInstallRecordAndTheSharedOneAsksForTheClientDriver)
{
    SetupRecords records;
    records.add_device("QX-M470");
    // The reuse mark of this record is what shows up below as driver_present in the shared install
    // record.
    records.add_printer(PDL_HB, "Colour").reuse = 1;
    std::strcpy(records.add_printer(PDL_HB, "Colour shared", 0, 1).driver_name, "whatever the caller put");
    CTargetPrinter& installer = start(records, 0, SETUP_MODE_ADDITIONAL_DRIVERS);
    ASSERT_EQ(installer.OsCode(), 115);
    ASSERT_EQ(installer.GetInstallNumber(), 2);
    const SetupModel& model = installer.Model();
    // Install records are kept per driver, not per queue. Two queues of one driver give a single
    // record that gathers what each of them asks for: the present mark from the first, the
    // additional driver from the second.
    ASSERT_EQ(model.installs.size(), 1u);
    const DriverInstallRecord& install = model.installs[0];
    EXPECT_STREQ(install.model_section, "QX-M470");
    EXPECT_STREQ(install.driver_name, "QUARN QX-M470");
    // Built from the ini's folder "d:", the model's driver folder and the INF name up to its
    // comma.
    EXPECT_STREQ(install.inf_path, "d:\\Driver\\x64\\dorvkz.inf");
    EXPECT_EQ(install.pdl_type, PDL_HB);
    EXPECT_EQ(install.driver_present, 1) << "from the first record that brought the driver";
    EXPECT_EQ(install.additional_wish, 1) << "set by the second, shared queue";
    EXPECT_EQ(install.additional_flags, ADDITIONAL_DRIVER_NT_X86);
    EXPECT_STREQ(model.accepted[1].driver_name, "QUARN QX-M470") << "the ini names the driver";

    SetupRecords again;
    again.add_device("QX-M470");
    again.add_printer(PDL_HB, "Colour shared", 0, 1);
    // This call destroys the first installer, and with it the model and install record that the
    // references above point to.
    EXPECT_EQ(start(again, 0, 0).GetInstallNumber(), 1);
    EXPECT_EQ(installer_->Model().installs[0].additional_wish, 0) << "setup mode 0 wishes for nothing";
    EXPECT_EQ(installer_->Model().installs[0].additional_flags, 0);
}

TEST_F(SetupModelTest, OnlyX64SystemsAddTheClientDriverAndOnlyForTheNonPostScriptPdls)
{
    write_file("d/setup.ini", kEveryPdlIni);
    struct Case {
        bool wow64;  // 6.2 under WOW64 is class 6, native 6.2 class 3
        LONG pdl;
        LONG flags;
    };
    // The wish is 1 in each row because the queue is shared and the mode asks for it; only the
    // flags vary. They are set just where the class is 6 and the PDL is not PostScript, so a wish
    // alone does not mean that a driver will be added.
    const Case cases[] = {{true, PDL_PCL, 4},  {true, PDL_PS_COLOR, 0}, {true, PDL_PS_MONO, 0}, {true, PDL_FAX, 4},
                          {true, PDL_HB, 4},   {true, PDL_XPS, 4},      {false, PDL_PCL, 0},    {false, PDL_HB, 0},
                          {false, PDL_XPS, 0}, {false, PDL_PS_COLOR, 0}};
    for (const Case& c : cases) {
        set_system(6, 2, c.wow64);
        SetupRecords records;
        records.add_device("QX-M470");
        records.add_printer(c.pdl, "Shared", 0, 1);
        // Fatal, since installs[0] is read next. The PostScript rows are accepted too, as both
        // classes have those drivers, and differ only in their flags.
        ASSERT_EQ(start(records, 0, SETUP_MODE_ADDITIONAL_DRIVERS).GetInstallNumber(), 1) << c.pdl;
        EXPECT_EQ(installer_->Model().installs[0].additional_wish, 1) << c.pdl;
        EXPECT_EQ(installer_->Model().installs[0].additional_flags, c.flags) << c.wow64 << " " << c.pdl;
    }
}

TEST_F(SetupModelTest, PostScriptQueuesNeedAClassThatHasThemOrTheSetupProgramsFlag)
{
    write_file("d/setup.ini", kEveryPdlIni);
    struct Case {
        const char* system;
        LONG pdl;
        int postscript;
        int accepted;
    };
    // The flag lifts only the PostScript restriction: the values 7 and 0 are refused although it
    // is set. The PCL row shows that other PDLs need no flag on the same old system, and the last
    // two rows show that 6.3 takes HB but not PostScript without it.
    const Case cases[] = {
        {"4.0.950 platform=1", PDL_PS_COLOR, 0, 0},   {"4.0.950 platform=1", PDL_PS_COLOR, 1, 1},
        {"4.0.950 platform=1", PDL_PCL, 0, 1},        {"4.0.1381", PDL_PS_MONO, 0, 0},
        {"4.0.1381", PDL_PS_MONO, 1, 1},              {"6.2.9200", PDL_PS_COLOR, 0, 1},
        {"6.2.9200 program=32", PDL_PS_MONO, 0, 1},   {"6.2.9200 program=32", 7, 1, 0},
        {"6.2.9200 program=32", 0, 1, 0},             {"6.3.9600", PDL_HB, 0, 1},
        {"6.3.9600", PDL_PS_COLOR, 0, 0},
    };
    for (const Case& c : cases) {
        win32::VersionSettings v;
        ASSERT_TRUE(win32::parse_version_text(c.system, v));
        win32::set_version(v);
        SetupRecords records;
        records.add_device("QX-M470");
        records.add_printer(c.pdl, "Queue");
        EXPECT_EQ(start(records, c.postscript).GetInstallNumber(), c.accepted)
            << c.system << " PDL " << c.pdl << " flag " << c.postscript;
    }
}

TEST_F(SetupModelTest, TheFirstAcceptedQueueBecomesTheDefaultOnlyWhenNoPrinterExisted)
{
    write_file("d/setup.ini", kEveryPdlIni);
    SetupRecords records;
    records.add_device("QX-M470");
    // The first two records are refused, one for not being selected and one because device 3 does
    // not exist. The default must therefore go to the first accepted queue, which is the third
    // record, and not simply to the first record.
    records.add_printer(PDL_HB, "Not selected").selected = 0;
    records.add_printer(PDL_HB, "No device", 3);
    records.add_printer(PDL_HB, "Colour");
    records.add_printer(PDL_PCL, "Colour PCL");
    CTargetPrinter& installer = start(records);
    // The second call rebuilds the lists and must choose the same default again, neither losing it
    // nor handing it to the next queue.
    for (int call = 0; call < 2; ++call) {
        ASSERT_EQ(installer.GetInstallNumber(), 2) << "call " << call;
        EXPECT_STREQ(installer.Model().accepted[0].printer_name, "Colour");
        EXPECT_EQ(installer.Model().accepted[0].make_default, 1) << "call " << call;
        EXPECT_EQ(installer.Model().accepted[1].make_default, 0) << "call " << call;
    }

    // With one printer on the system before the objects's lists are built, the same records give
    // the same two queues but no default.
    add_queue(u"Existing", u"Other driver");
    EXPECT_EQ(start(records).GetInstallNumber(), 2);
    EXPECT_EQ(installer_->Model().accepted[0].make_default, 0) << "a printer existed";
}

TEST_F(SetupModelTest, RecordsThatNameNoDeviceOrModelOfTheIniAreRefused)
{
    write_file("d/setup.ini", kEveryPdlIni);
    SetupRecords records;
    // Four devices make 0 to 3 the valid indexes, so -1 and 4 miss on either side. Index 1 differs
    // from a listed model only in case, 2 is not in the ini, and 3 is the fax model, which offers
    // FAX but no HB.
    records.add_device("QX-M470");
    records.add_device("qx-m470");  // model names are case-sensitive
    records.add_device("QX-M999");
    records.add_device("QX-F200");
    records.add_printer(PDL_HB, "Negative index", -1);
    records.add_printer(PDL_HB, "Past the devices", 4);
    records.add_printer(PDL_HB, "Other case", 1);
    records.add_printer(PDL_HB, "Unknown model", 2);
    records.add_printer(PDL_HB, "No HB driver", 3);
    records.add_printer(PDL_FAX, "Fax", 3);
    CTargetPrinter& installer = start(records);
    ASSERT_EQ(installer.GetInstallNumber(), 1);
    EXPECT_STREQ(installer.Model().accepted[0].printer_name, "Fax");
    EXPECT_STREQ(installer.Model().installs[0].driver_name, "QX-F200 Fax");
    // A missing INF folder leaves the path empty but does not refuse the queue, which was accepted
    // above.
    EXPECT_STREQ(installer.Model().installs[0].inf_path, "") << "the fax model names no folder";
}

TEST_F(SetupModelTest, WithoutAUsableModelListNothingIsAcceptedOrCounted)
{
    struct Case {
        const char* ini;
        int install_number;
        int printer_number;
        std::vector<std::string> models;  // what stays read
    };
    // The first two rows have no model list at all. In the third, Model2 has no value: reading
    // fails there, so QX-M470 stays read and Model3 is not reached. In the fourth the list is good
    // but the model has no PDL key, so no queue is accepted while the count still works and gives
    // 0. In the fifth the empty item ends the list; were it skipped, Model2 without a value would
    // make the list fail as in the third row.
    const Case cases[] = {
        {"[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n", 0, -1, {}},
        {"[Setting]\r\nPrinter=\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n", 0, -1, {}},
        {"[Setting]\r\nPrinter=Model1,Model2,Model3\r\nModel1=QX-M470\r\nModel3=QX-F200\r\n[QX-M470]\r\nPDL=HB\r\nHB=Q\r\n", 0, -1,
         {"QX-M470"}},
        {"[Setting]\r\nPrinter=Model1\r\nModel1=QX-M470\r\n[QX-M470]\r\nHB=QUARN QX-M470\r\n", 0, 0, {"QX-M470"}},
        {"[Setting]\r\nPrinter=Model1,,Model2\r\nModel1=QX-M470\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n", 1, 0,
         {"QX-M470"}},
    };
    for (const Case& c : cases) {
        write_file("d/setup.ini", c.ini);
        SetupRecords records;
        records.add_device("QX-M470");
        records.add_printer(PDL_HB, "Colour");
        CTargetPrinter& installer = start(records);
        EXPECT_EQ(installer.GetInstallNumber(), c.install_number) << c.ini;
        EXPECT_EQ(installer.Model().models, c.models) << c.ini;
        EXPECT_EQ(installer.GetPrinterNumber(nullptr, "HB"), c.printer_number) << c.ini;
        // GetPrinterNumber has read the failed list a second time by now. If that pass added to
        // the first, the third row would hold QX-M470 twice.
        EXPECT_EQ(installer.Model().models, c.models) << "a failed list is read again whole: " << c.ini;
    }
}

TEST_F(SetupModelTest, CallsAgainBuildTheSameListsAndAnotherInitializeAppends)
{
    SetupRecords first;
    first.add_device("QX-M470");
    first.add_printer(PDL_HB, "Colour");
    first.add_printer(PDL_HB, "Colour 2");
    CTargetPrinter& installer = start(first);
    ASSERT_EQ(installer.GetInstallNumber(), 2);
    // The model list is read once: an ini that lists no model now changes nothing.
    write_file("d/setup.ini", "[Setting]\r\nPrinter=Model9\r\nModel9=QX-M999\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n");
    // Each call builds the accepted and install lists from the start. If it appended, the sizes
    // below would be 4 and 2 instead of 2 and 1; there is one install record because both queues
    // use the same driver.
    ASSERT_EQ(installer.GetInstallNumber(), 2);
    EXPECT_EQ(installer.Model().accepted.size(), 2u);
    EXPECT_EQ(installer.Model().installs.size(), 1u);

    SetupRecords second;
    second.add_device("QX-M470");
    second.add_printer(PDL_HB, "Colour 3", 1);  // this call's device follows the first call's
    ASSERT_EQ(installer.InitializePrinterInfo(second.device_list(), second.printer_list(), "d:\\other.ini", 0), 1);
    // The first call's two queues plus the new one: InitializePrinterInfo adds to the records,
    // while GetInstallNumber then goes through all of them again.
    ASSERT_EQ(installer.GetInstallNumber(), 3);
    EXPECT_STREQ(installer.Model().accepted[2].printer_name, "Colour 3");
    EXPECT_EQ(installer.Model().ini_path, "d:\\setup.ini") << "the first path stays stored";
}

TEST_F(SetupModelTest, InfPathsJoinTheIniFolderTheDriverFolderAndTheInfName)
{
    struct Case {
        const char* ini_path;
        const char* folder;  // the "HBx643" value
        const char* inf;     // the "HBx643INF" value
        const char* path;
    };
    // With "d:\", a backslash and the INF name the path would have 3 + 250 + 1 + 10 = 264
    // characters. The last row expects such a path to come out empty, not cut short, since a cut
    // path would name another file.
    const std::string long_folder(250, 'f');
    // Each "..\" takes one folder off the ini's folder and stops at the drive: from "d:\Disk1" the
    // first reaches "d:" and the other two change nothing. A folder with a drive of its own
    // replaces the ini's folder. The INF name counts only up to a comma, so a value without one
    // gives no path, just as an empty name or an empty folder does.
    const Case cases[] = {
        {"d:\\setup.ini", "Driver\\x64", "dorvkz.inf,QX-M470", "d:\\Driver\\x64\\dorvkz.inf"},
        {"d:\\setup.ini", "Driver\\x64\\", "dorvkz.inf,", "d:\\Driver\\x64\\dorvkz.inf"},
        {"d:\\Disk1\\Setup\\setup.ini", "..\\Driver", "dorvkz.inf,x", "d:\\Disk1\\Driver\\dorvkz.inf"},
        {"d:\\Disk1\\Setup\\setup.ini", "..\\..\\Driver", "dorvkz.inf,x", "d:\\Driver\\dorvkz.inf"},
        {"d:\\Disk1\\setup.ini", "..\\..\\..\\Driver", "dorvkz.inf,x", "d:\\Driver\\dorvkz.inf"},
        {"d:\\Disk1\\setup.ini", "..\\", "dorvkz.inf,x", "d:\\dorvkz.inf"},
        {"d:\\setup.ini", "c:\\Drivers", "dorvkz.inf,x", "c:\\Drivers\\dorvkz.inf"},
        {"d:\\setup.ini", "Driver", "dorvkz.inf", ""},
        {"d:\\setup.ini", "Driver", ",x", ""},
        {"d:\\setup.ini", "", "dorvkz.inf,x", ""},
        {"d:\\setup.ini", long_folder.c_str(), "dorvkz.inf,x", ""},
    };
    for (const Case& c : cases) {
        // Drops the "d:\" in front, because the test drive is the folder "d" and the rest of the
        // path is appended to it with forward slashes.
        const std::string native = std::string(c.ini_path + 3);
        std::string drive_path = "d/" + native;
        for (char& ch : drive_path)
            if (ch == '\\')
                ch = '/';
        write_file(drive_path, std::string("[QX-M470]\r\nHBx643=") + c.folder + "\r\nHBx643INF=" + c.inf + "\r\n");
        SetupModel model;
        // Stores the path and also derives ini_folder from it; inst_InfPath needs both.
        inst_StoreIniPath(model, c.ini_path);
        // The PDL name and the suffix together form the keys written above: "HB" and "x643" give
        // HBx643 for the folder and HBx643INF for the file.
        EXPECT_EQ(inst_InfPath(model.ini_path, model.ini_folder, "QX-M470", "HB", "x643"), c.path) << c.ini_path << " " << c.folder;
    }
}

TEST(AnsiFields, FoldersAndCutsKeepDoubleByteCharactersWhole)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* parent;
    };
    // A drive is its own parent, so going up from "d:" stays there, and a bare file name has an
    // empty folder. In the last two rows the byte 0x5C after 0x83 must not be taken for a
    // separator; otherwise the folder would be split in the middle of a character.
    const Case cases[] = {
        {"d:\\setup.ini", "d:", "d:"},
        {"d:\\Disk1\\Setup\\setup.ini", "d:\\Disk1\\Setup", "d:\\Disk1"},
        {"d:setup.ini", "d:", "d:"},
        {"setup.ini", "", ""},
        {"d:\\\x83\\\\setup.ini", "d:\\\x83\\", "d:"},  // 0x83 0x5C is one character
        {"d:\\\x83\\x\\setup.ini", "d:\\\x83\\x", "d:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inst_PathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(inst_ParentFolder(inst_PathFolder(c.path)), c.parent) << c.path;
    }
    // Room for three bytes and the terminator. "ab" plus a two-byte character needs four, and a
    // plain cut after three would leave the lead byte 0x83 alone, so the text stops at "ab" and
    // the call reports the cut. "a" plus the same character is exactly three and fits.
    char field[4];
    EXPECT_FALSE(inst_SetField(field, "ab\x83\x40"));
    EXPECT_STREQ(field, "ab") << "the double-byte character would not fit whole";
    EXPECT_TRUE(inst_SetField(field, "a\x83\x40"));
    EXPECT_STREQ(field, "a\x83\x40");
    const char unterminated[4] = {'w', 'x', 'y', 'z'};
    // An array without a terminator is read up to its last byte but one, so the fourth letter is
    // dropped and nothing past the array is read.
    EXPECT_EQ(inst_FieldText(unterminated), "wxy");
}

TEST_F(SetupModelTest, QueuesOfTheIniDriversAreCountedUntilAModelLacksTheKey)
{
    write_file("d/setup.ini", kEveryPdlIni);
    SetupRecords none;
    CTargetPrinter& installer = start(none);
    EXPECT_EQ(installer.GetPrinterNumber(nullptr, "FAX"), 0) << "no printers at all";
    // Spelled in lower case on purpose: driver names are compared without regard to case, as the
    // count of 2 for HB further down relies on it.
    add_queue(u"Office", u"quarn qx-m470");
    add_queue(u"Fax", u"QX-F200 Fax");
    add_queue(u"Fax 2", u"QX Fax");
    add_queue(u"Other", u"Other driver");
    // The count runs over the models of the ini: "QX Fax" from the first and "QX-F200 Fax" from
    // the second have one queue each.
    EXPECT_EQ(installer.GetPrinterNumber(nullptr, "FAX"), 2);
    // One queue does use the first model's HB driver, yet a later model without the key turns the
    // whole result into 0, not 1.
    EXPECT_EQ(installer.GetPrinterNumber(nullptr, "HB"), 0) << "the fax model has no HB key";
    // The text ends inside [QX-F200], so the appended key belongs to the fax model. Driver names
    // are read from the ini at each query, unlike the model list, so the change takes effect on
    // the same object.
    write_file("d/setup.ini", std::string(kEveryPdlIni) + "HB=\r\n");
    EXPECT_EQ(installer.GetPrinterNumber(nullptr, "HB"), -1) << "an empty driver name";
    write_file("d/setup.ini", std::string(kEveryPdlIni) + "HB=QUARN QX-M470\r\n");
    // The single "Office" queue is counted once for each model that names its driver, 1 + 1, so
    // the result is not a number of distinct queues.
    EXPECT_EQ(installer.GetPrinterNumber(nullptr, "HB"), 2) << "both models name the same driver";

    CTargetPrinter fresh;
    EXPECT_EQ(fresh.GetPrinterNumber("d:\\setup.ini", "PCL"), 0) << "the fax model lacks PCL";
    EXPECT_EQ(fresh.Model().ini_path, "d:\\setup.ini") << "the first query stores the path";
    // Without a key name there is nothing to look up, which gives -1 and not a count of 0.
    EXPECT_EQ(fresh.GetPrinterNumber("d:\\setup.ini", nullptr), -1);
}

TEST_F(SetupModelTest, HeldInfFilesAreClosedOnceAndAFailedCloseKeepsTheRecordsOut)
{
    CTargetPrinter installer;
    // Events serve as the held handles: CloseHandle closes them like file handles, and SetEvent
    // can later tell whether one is still open.
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr), second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(installer.HoldINFHandle(first));
    // An invalid handle is taken without complaint and must not make the closing below fail.
    ASSERT_TRUE(installer.HoldINFHandle(INVALID_HANDLE_VALUE));
    ASSERT_TRUE(installer.HoldINFHandle(second));
    EXPECT_EQ(installer.FreeINFFile(), 1);
    // Closing a handle a second time fails, which proves that FreeINFFile has closed it.
    EXPECT_FALSE(CloseHandle(first)) << "already closed";
    EXPECT_FALSE(CloseHandle(second));
    EXPECT_EQ(installer.FreeINFFile(), 1) << "nothing held";

    HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(installer.HoldINFHandle(reinterpret_cast<HANDLE>(0x7FFFFFF0)));  // no such handle
    ASSERT_TRUE(installer.HoldINFHandle(kept));
    // Closing stops at the first handle that fails, so "kept", held after it, is not reached.
    EXPECT_EQ(installer.FreeINFFile(), 0);
    EXPECT_TRUE(SetEvent(kept)) << "the handles after the failed one stay held";
    SetupRecords records;
    records.add_device("QX-M470");
    records.add_printer(PDL_HB, "Colour");
    // The bad handle is still held, so the call returns 0 before it takes a record, as the empty
    // printer list below shows.
    EXPECT_EQ(installer.InitializePrinterInfo(records.device_list(), records.printer_list(), "d:\\setup.ini", 0), 0);
    EXPECT_TRUE(installer.Model().printers.empty());
    CloseHandle(kept);
}

TEST_F(SetupModelTest, TheSavedSourcePathIsWrittenBackWhenTheObjectGoes)
{
    {
        // The inner scope ends the object before the registry is read, since the value is written
        // back on destruction.
        CTargetPrinter installer;
        installer.SaveSourcePath("d:\\");
        installer.SaveSourcePath("c:\\changed");  // only the first, original value is kept
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // Zeroed, so the text compared below is terminated even if the stored value were not.
    char value[64] = {};
    DWORD size = sizeof value, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "SourcePath", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(value, "d:\\");
    RegCloseKey(key);
}

}  // namespace
