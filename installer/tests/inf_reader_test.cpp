// The INF reader on INFs of the tests' own: cleaning, the models-section table, the driver
// description, the file lists with their folders, the colour profile, manufacturer and address.
#include <gtest/gtest.h>

#include "installer/base/os_code.h"
#include "installer/inf/file_lists.h"
#include "installer/tests/install_fixture.h"

namespace {

constexpr const char* kInf = "d:\\Driver\\t.inf";

// Tests write a small INF, adjust state where a case needs another system, and read the INF back
// through the inst_ functions, which take both the path and the state.
class InfReader : public InstallerFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, then the state describes an x64 system.
        // saved_platform_class holds the real class and stays at 6 when a test changes
        // platform_class alone.
        InstallerFixture::SetUp();
        state.os_code = 115;
        state.platform_class = PLATFORM_CLASS_X64;
        state.saved_platform_class = PLATFORM_CLASS_X64;
        state.driver_directory = "c:\\Windows\\System32\\Spool\\Drivers\\x64";
        state.system_directory = "c:\\Windows\\System32";
    }
    void write_inf(const std::string& text) { write_file("d/Driver/t.inf", text); }
    // An INF of one driver "QX" whose install section and file sections are given.
    void write_driver(const std::string& install_lines, const std::string& more = "")
    {
        write_inf("[Manufacturer]\r\n%MFG%=Models,NTamd64,NTx86\r\n"
                  "[Models.NTamd64]\r\n\"QX\" = QX_Install, hwid\r\n"
                  "[Models.NTx86]\r\n\"QX\" = QX_Install\r\n"
                  "[QX_Install]\r\nDataSection=QX_Data\r\n" + install_lines +
                  "[QX_Data]\r\nDriverFile=drv.dll\r\nConfigFile=ui.dll\r\n"
                  "[DestinationDirs]\r\nDriverFiles=66000\r\nSystemFiles=11\r\nMonitorFiles=66002\r\n"
                  "ColourFiles=66003\r\nOldColour=23\r\n"
                  "[Strings]\r\nMFG=\"QUARN\"\r\nLM=\"Mon Name,monfile.dll\"\r\n" + more);
    }
    // Files and folders are parallel vectors, joined here into pairs so that a test compares both
    // at once. A failure gives one "<failed>" entry, which no expected list of files can equal by
    // accident.
    std::vector<std::pair<std::string, std::string>> lists(int type)
    {
        InfFileLists l;
        if (!inst_FileLists(state, kInf, "QX", type, l))
            return {{"<failed>", ""}};
        std::vector<std::pair<std::string, std::string>> out;
        for (std::size_t i = 0; i < l.files.size(); ++i)
            out.emplace_back(l.files[i], l.folders[i]);
        return out;
    }
    // gtest builds a new fixture object for each test, so changes to the state do not reach the
    // next test, but they do last through the rest of the same one.
    InfState state;
};

TEST(InfValues, ValuesAreCutAtCommentsTrimmedAndUnquoted)
{
    // The comment is cut first, then blanks, then the outer quotes. A single opening quote goes as
    // well, while a quote inside stays: "x"y" becomes x"y.
    const struct {
        const char* raw;
        const char* clean;
    } cases[] = {{"   \"word\" ; comment", "word"}, {"plain", "plain"}, {"\"open", "open"},   {"; all comment", ""},
                 {"  a b  ", "a b"},               {"\"\"", ""},        {"\"x\"y\"", "x\"y"}};
    for (const auto& c : cases)
        EXPECT_EQ(inst_CleanInfValue(c.raw), c.clean) << c.raw;
}

TEST_F(InfReader, TheModelsSectionFollowsTheSystemsTable)
{
    struct Case {
        LONG os_code;
        LONG platform_class;
        const char* manufacturer;
        const char* section;
    };
    // The most specific decoration the system accepts wins: with NTamd64.6.0 and NTamd64 both
    // listed, code 115 takes the first. "NULL" is a literal answer for no usable section.
    // Decorations match without regard to case, and the section keeps the spelling of the INF, as
    // in Models.ntamd64.
    const Case cases[] = {
        {19, 3, "Models,NTx86,NTamd64", "Models.NTx86"},  // exact, after no "NTx86.6" was found
        {111, 6, "Models,NTx86", "NULL"},                  // no amd64 decoration
        {115, 6, "Models,NTamd64.6.0,NTamd64", "Models.NTamd64.6.0"},
        {115, 6, "Models, \"ntamd64\" ; comment", "Models.ntamd64"},
        {13, 3, "Models,NTx86", "Models"},
        {101, 3, "Models,NT", "Models.NT"},
        {101, 6, "Models,NTx86", "NULL"},
        {102, 6, "Models,NTamd64.5.2", "Models.NTamd64.5.2"},
        {16, 3, "Models,NTx86.5.1,NTx86", "Models.NTx86.5.1"},
        {16, 0, "Models,NTx86", "Models"},
        {17, 6, "Models,NTamd64", "NULL"},  // a class the row does not name
        {0, 3, "Models,NTx86", "NULL"},
    };
    for (const Case& c : cases) {
        write_inf(std::string("[Manufacturer]\r\nQUARN=") + c.manufacturer + "\r\n");
        state.os_code = c.os_code;
        state.platform_class = c.platform_class;
        EXPECT_EQ(inst_ModelsSection(state, kInf), c.section) << c.os_code << " " << c.manufacturer;
    }
    // These fields are left by the last row. Its answer was "NULL", yet the base name and the list
    // of possible sections are filled in, the undecorated name first.
    EXPECT_EQ(state.models_section, "Models");
    EXPECT_EQ(state.models_sections, (std::vector<std::string>{"Models", "Models.NTx86"}));
    write_inf("[Manufacturer]\r\nQUARN=\r\n");
    // An empty manufacturer value gives an empty string, which callers can tell from "NULL".
    EXPECT_EQ(inst_ModelsSection(state, kInf), "");
}

TEST_F(InfReader, TheDriverDescriptionTakesDefaultsAndTheMonitorFromStrings)
{
    // The driver and configuration files are not in the install section but in [QX_Data], reached
    // through DataSection. %LM% is looked up in [Strings] and its value split at the comma into
    // monitor name and file.
    write_driver("LanguageMonitor=%LM%\r\nInclude=NTPRINT.INF\r\n");
    InfDriverInfo info;
    ASSERT_TRUE(inst_DriverDescription(state, kInf, "QX", info));
    EXPECT_EQ(info.driver_file, "drv.dll");
    EXPECT_EQ(info.data_file, "QX_Install") << "the install section names the data file by default";
    EXPECT_EQ(info.config_file, "ui.dll");
    EXPECT_EQ(info.help_file, "");
    EXPECT_EQ(info.monitor_name, "Mon Name");
    EXPECT_EQ(info.monitor_file, "monfile.dll");
    // The Include line shows up in the state, not in the description.
    EXPECT_TRUE(state.includes_system_inf);
    EXPECT_FALSE(inst_DriverDescription(state, kInf, "Other", info));
    // The install section names a data file directly, but that does not make up for the absent
    // DataSection.
    write_inf("[Manufacturer]\r\nM=Models,NTamd64\r\n[Models.NTamd64]\r\n\"QX\"=QX_Install\r\n[QX_Install]\r\nDataFile=d.ddd\r\n");
    EXPECT_FALSE(inst_DriverDescription(state, kInf, "QX", info)) << "no DataSection";
}

TEST_F(InfReader, FilesGoToTheirFoldersAndTheMonitorFileToTheSystemFolder)
{
    // The list mixes at-sign items, which are file names, with section names. There is no
    // [MONITOR] section, and that item adds no file and no failure.
    write_driver("CopyFiles=@drv.dll, DriverFiles, @monfile.dll, MONITOR, ColourFiles, SystemFiles\r\n"
                 "LanguageMonitor=%LM%\r\n",
                 "[DriverFiles]\r\nui.dll ; the configuration module\r\n\r\nmonfile.dll\r\n"
                 "[ColourFiles]\r\np.icc\r\n[SystemFiles]\r\nsys.dll\r\n");
    const std::string driver = "c:\\Windows\\System32\\Spool\\Drivers\\x64", system = "c:\\Windows\\System32",
                      colour = "c:\\Windows\\System32\\Spool\\Drivers\\Color";
    using Lists = std::vector<std::pair<std::string, std::string>>;
    // Order follows CopyFiles and repeated files are kept. monfile.dll goes to the system folder
    // even from [DriverFiles], whose entry in [DestinationDirs] is the driver folder, because it
    // is the language monitor's file.
    EXPECT_EQ(lists(INF_TARGET_OWN), (Lists{{"drv.dll", driver}, {"ui.dll", driver}, {"monfile.dll", system},
                                            {"monfile.dll", system}, {"p.icc", colour}, {"sys.dll", system}}));
    // On class 2 the at-sign monitor file is listed a second time, for the driver folder;
    // the colour folder is the driver folder.
    state.platform_class = PLATFORM_CLASS_NT_X86_V2;
    EXPECT_EQ(lists(INF_TARGET_OWN), (Lists{{"drv.dll", driver}, {"ui.dll", driver}, {"monfile.dll", system},
                                            {"monfile.dll", system}, {"monfile.dll", driver}, {"p.icc", driver},
                                            {"sys.dll", system}}));
    // Other targets put everything in their own driver folder.
    const std::string x86 = "c:\\Windows\\System32\\Spool\\Drivers\\W32X86\\3";
    // Only the current class changes; the saved class is still 6, which the version 2 checks below
    // depend on.
    state.platform_class = PLATFORM_CLASS_NT_X86;
    EXPECT_EQ(lists(INF_TARGET_NT_X86_V3), (Lists{{"drv.dll", x86}, {"ui.dll", x86}, {"monfile.dll", x86},
                                                  {"monfile.dll", x86}, {"p.icc", x86}, {"sys.dll", x86}}));
    EXPECT_EQ(lists(INF_TARGET_WIN40).front().second, "c:\\Windows\\System32\\Spool\\Drivers\\WIN40");
    // Version 2 is the driver folder itself, or "..\W32X86" while the real class is 6.
    EXPECT_EQ(lists(INF_TARGET_NT_X86_V2).front().second, "c:\\Windows\\System32\\Spool\\Drivers\\W32X86");
    // With a saved class of 3 the version 2 folder is the state's driver directory unchanged. That
    // still ends in x64 here, which shows that it is taken as it stands and not rebuilt.
    state.saved_platform_class = PLATFORM_CLASS_NT_X86;
    EXPECT_EQ(lists(INF_TARGET_NT_X86_V2).front().second, driver);
}

TEST_F(InfReader, ANameThatWouldLeaveItsFolderFailsTheLists)
{
    // One name for each way out of a folder: steps to the parent, a full path, a subfolder and a
    // forward slash.
    const char* const bad_names[] = {"..\\..\\x.dll", "c:\\x.dll", "sub\\x.dll", "a/b.dll"};
    for (const char* bad : bad_names) {
        const std::string name(bad);
        // In a file section, as an at-sign item, as the data file and as the monitor file.
        const std::string installs[] = {
            "CopyFiles=DriverFiles\r\n[DriverFiles]\r\ndrv.dll\r\n" + name + "\r\n",
            "CopyFiles=@drv.dll,@" + name + "\r\n",
            "CopyFiles=@drv.dll\r\nDataFile=" + name + "\r\n",
            "CopyFiles=@drv.dll\r\nLanguageMonitor=\"Mon," + name + "\"\r\n",
            "CopyFiles=ColourFiles\r\n[ColourFiles]\r\n" + name + "\r\n",
        };
        for (const std::string& install : installs) {
            write_driver(install);
            EXPECT_EQ(lists(INF_TARGET_OWN), (std::vector<std::pair<std::string, std::string>>{{"<failed>", ""}}))
                << install;
        }
    }
    write_inf("[Manufacturer]\r\n..\\x=Models,NTamd64\r\n[Models.NTamd64]\r\n\"QX\"=I\r\n[I]\r\nDataSection=D\r\nCopyFiles=@a.dll\r\n");
    EXPECT_EQ(lists(INF_TARGET_OWN).front().first, "<failed>") << "a manufacturer that is no plain name";
}

TEST_F(InfReader, TheColourProfileIsTheFirstLineOfTheColourSection)
{
    struct Case {
        LONG platform_class;
        std::string install;
        bool ok;
        const char* profile;
    };
    // A colour section is known by its destination, 66003 or 23, and not by its name. An at-sign
    // profile is no section, so the call succeeds with an empty name, and so does class 2. An
    // empty colour section or an install section without CopyFiles is a failure.
    const Case cases[] = {
        {6, "CopyFiles=@drv.dll,DriverFiles,ColourFiles\r\n[ColourFiles]\r\n \"p.icc\" ; ours\r\nq.icc\r\n", true, "p.icc"},
        {3, "CopyFiles=OldColour\r\n[OldColour]\r\nold.icm\r\n", true, "old.icm"},
        {6, "CopyFiles=@c.icc,DriverFiles\r\n", true, ""},
        {2, "CopyFiles=ColourFiles\r\n[ColourFiles]\r\np.icc\r\n", true, ""},
        {6, "CopyFiles=ColourFiles\r\n[ColourFiles]\r\n", false, ""},
        {6, "DataFile=x.ddd\r\n", false, ""},
    };
    for (const Case& c : cases) {
        write_driver(c.install);
        state.platform_class = c.platform_class;
        // The old text must be gone afterwards in every case, failures included, so a caller
        // cannot pick up a profile from an earlier call.
        std::string profile = "left";
        EXPECT_EQ(inst_ColourProfile(state, kInf, "QX", profile), c.ok) << c.install;
        EXPECT_EQ(profile, c.profile) << c.install;
    }
}

TEST_F(InfReader, TheManufacturerAndItsAddressAreSubstituted)
{
    // The key %MFG% has to be substituted before it can match QUARN. The Other line in front shows
    // that the address is chosen by manufacturer and not by position.
    write_driver("CopyFiles=@drv.dll\r\n", "[OEM URLS]\r\nOther=\"http://other\"\r\n%MFG% = \"http://quarn\" ; ours\r\n");
    EXPECT_EQ(inst_ManufacturerName(kInf), "QUARN");
    EXPECT_EQ(inst_OemUrl(kInf), "http://quarn");
    write_inf("[Manufacturer]\r\nQUARN=Models\r\n");
    // An INF without [OEM URLS] gives an empty address.
    EXPECT_EQ(inst_OemUrl(kInf), "");
}

TEST_F(InfReader, ThePlugAndPlayCopyReadsTheSingleBlankSection)
{
    state.os_code = 1;
    state.platform_class = PLATFORM_CLASS_WIN40;
    state.driver_directory = "c:\\Windows\\System\\Spool\\Drivers\\WIN40";
    // The section named by one blank maps QX to QX_PnP, so the file list comes from there and not
    // from QX_Install, which has no CopyFiles line. QX_Install still supplies the data section and
    // the monitor.
    write_inf("[Manufacturer]\r\nQUARN=Models\r\n[Models]\r\n\"QX\"=QX_Install\r\n"
              "[ ]\r\n\"QX\"=QX_PnP,id\r\n"
              "[QX_Install]\r\nDataSection=QX_Data\r\nLanguageMonitor=\"Mon,mon.dll\"\r\n[QX_Data]\r\n"
              "[QX_PnP]\r\nCopyFiles=@mon.dll,Files\r\n[Files]\r\na.dll\r\n[DestinationDirs]\r\nFiles=11\r\n");
    InfFileLists l;
    ASSERT_TRUE(inst_PnpFileLists(state, kInf, "QX", l));
    EXPECT_EQ(l.files, (std::vector<std::string>{"mon.dll", "a.dll"}));
    // Both files go to the driver directory, although [DestinationDirs] sends Files to folder 11
    // and mon.dll is the monitor's file; the folder rules of the ordinary lists do not apply to
    // this copy.
    EXPECT_EQ(l.folders, (std::vector<std::string>(2, state.driver_directory)));
}

}  // namespace
