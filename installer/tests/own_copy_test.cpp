// The pieces of the own-copying flows that stand alone: the dependent-file list, the data
// file's copy in the version subfolder with the ".bka" a ".kpd" replaces, the model INFs
// Plug-and-Play preparation holds open, the INF placements and the redirection switch.
#include <cstring>
#include <string>
#include <vector>

#include "installer/base/os_code.h"
#include "installer/own_copy/data_file.h"
#include "installer/own_copy/dependent_files.h"
#include "installer/own_copy/inf_placement.h"
#include "installer/own_copy/pnp_inf_files.h"
#include "installer/own_copy/redirection.h"
#include "installer/target_printer.h"
#include "installer/tests/copy_fixture.h"
#include "platform/win32/file_io.h"
#include "platform/win32/handle.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"

namespace {

// The entries of a double-zero-terminated list.
std::vector<std::string> entries(const char* list)
{
    std::vector<std::string> out;
    // Each step skips an entry and its zero, and the empty string at the end stops the loop:
    // "a\0bc\0\0" gives "a" and "bc", and a list that starts with a zero gives nothing.
    for (const char* p = list; *p != 0; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

// Handed to the list builder as the system folder. The first test spells the same folder in other
// case and with a closing backslash, and it must still be recognized.
const char kSystem[] = "c:\\Windows\\System32";
const char kDrivers[] = "c:\\Windows\\System32\\spool\\drivers\\w32x86";
const char kColour[] = "c:\\Windows\\System32\\spool\\drivers\\color";

}  // namespace

// The folder of a file decides whether a class lists it. Class WIN40 takes all four, NT_X86_V2
// drops the system folder's file, and the two later classes drop the colour profile as well. The
// order of the input is kept.
TEST(DependentFiles, EachClassListsItsFiles)
{
    const std::vector<ListedFile> files = {
        {"drv.dll", kDrivers}, {"mon.dll", "C:\\WINDOWS\\system32\\"}, {"prof.icm", kColour}, {"data.kpd", kDrivers}};
    struct Case {
        LONG platform_class;
        std::vector<std::string> listed;
    } cases[] = {
        {PLATFORM_CLASS_WIN40, {"drv.dll", "mon.dll", "COLOR\\prof.icm", "data.kpd"}},
        {PLATFORM_CLASS_NT_X86_V2, {"drv.dll", "COLOR\\prof.icm", "data.kpd"}},
        {PLATFORM_CLASS_NT_X86, {"drv.dll", "data.kpd"}},
        {PLATFORM_CLASS_X64, {"drv.dll", "data.kpd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform_class);
        char buffer[kDependentFilesSize];
        // Filled with non-zero bytes so that a missing closing zero shows up; a zeroed buffer
        // would end the list by itself.
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_TRUE(inst_BuildDependentFiles(c.platform_class, files, kSystem, buffer));
        EXPECT_EQ(entries(buffer), c.listed);
    }
}

TEST(DependentFiles, AListThatDoesNotFitIsRefusedNotCut)
{
    // 2046 bytes of entries and their zeros, with the closing zero: 2047, fits; one more does not.
    std::vector<ListedFile> files(2, {std::string(1022, 'a'), kDrivers});
    char buffer[kDependentFilesSize];
    ASSERT_TRUE(inst_BuildDependentFiles(PLATFORM_CLASS_NT_X86, files, kSystem, buffer));
    EXPECT_EQ(entries(buffer).size(), 2u);
    // "b" and its zero bring the entries to 2048 bytes, 2049 with the closing zero.
    files.push_back({"b", kDrivers});
    EXPECT_FALSE(inst_BuildDependentFiles(PLATFORM_CLASS_NT_X86, files, kSystem, buffer));
    // The buffer still held the two entries of the call before. A refusal must leave an empty
    // list, not the part that would have fitted.
    EXPECT_EQ(buffer[0], 0);
    // Two entries of 1024 bytes with their zeros, plus the closing zero, make 2049. The bytes
    // decide, not the number of entries.
    files = {{std::string(1023, 'a'), kDrivers}, {std::string(1023, 'b'), kDrivers}};
    EXPECT_FALSE(inst_BuildDependentFiles(PLATFORM_CLASS_NT_X86, files, kSystem, buffer));
}

using DataFile = CopyFixture;

TEST_F(DataFile, AKpdGoesToTheVersionFolderAndTakesTheBkaAway)
{
    put("c:\\Medium\\model.kpd", "new data");
    // With the 5 the installed file counts as older than the medium's, so the copy replaces it.
    put("c:\\Target\\3\\model.kpd", "old data", 5);
    put("c:\\Target\\3\\model.bka", "old backup");
    // Has the same extension but another stem: only the backup named like the data file may go.
    put("c:\\Target\\3\\other.bka", "kept");
    // The caller passes the folder above; the function adds the "3" of this class itself.
    EXPECT_EQ(inst_PlaceDataFileInVersionFolder(PLATFORM_CLASS_NT_X86, "c:\\Medium", "c:\\Target", "model.kpd"),
              INSTALL_OK);
    EXPECT_EQ(bytes_of("c:\\Target\\3\\model.kpd"), "new data");
    EXPECT_FALSE(exists("c:\\Target\\3\\model.bka"));
    EXPECT_EQ(bytes_of("c:\\Target\\3\\other.bka"), "kept");
}

TEST_F(DataFile, OnlyAnExistingVersionFolderOfClassesTwoAndThreeIsTouched)
{
    // Here the ages are reversed for the ".kpd": the medium's file is the older one. The ".gpd"
    // pair below keeps the usual order, so it is copied.
    put("c:\\Medium\\model.kpd", "new data", 3);
    put("c:\\Medium\\model.gpd", "new data");
    put("c:\\Target\\3\\model.kpd", "newer data");
    put("c:\\Target\\3\\model.bka", "old backup");
    put("c:\\Target\\3\\model.gpd", "old data", 5);
    // A target without version subfolders, for the class that keeps none.
    std::filesystem::create_directories(native("c:\\Flat"));
    put("c:\\Flat\\model.bka", "flat backup");
    // The installed copy is newer: no copy, but the ".bka" still goes.
    EXPECT_EQ(inst_PlaceDataFileInVersionFolder(PLATFORM_CLASS_NT_X86, "c:\\Medium", "c:\\Target", "model.kpd"),
              INSTALL_OK);
    EXPECT_EQ(bytes_of("c:\\Target\\3\\model.kpd"), "newer data");
    EXPECT_FALSE(exists("c:\\Target\\3\\model.bka"));
    // Another extension deletes nothing; class 2 has no "\2" here; class 0 keeps no subfolder.
    put("c:\\Target\\3\\model.bka", "old backup");
    EXPECT_EQ(inst_PlaceDataFileInVersionFolder(PLATFORM_CLASS_NT_X86, "c:\\Medium", "c:\\Target", "model.gpd"),
              INSTALL_OK);
    EXPECT_EQ(bytes_of("c:\\Target\\3\\model.gpd"), "new data");
    EXPECT_TRUE(exists("c:\\Target\\3\\model.bka"));
    EXPECT_EQ(inst_PlaceDataFileInVersionFolder(PLATFORM_CLASS_NT_X86_V2, "c:\\Medium", "c:\\Target", "model.kpd"),
              INSTALL_OK);
    EXPECT_EQ(inst_PlaceDataFileInVersionFolder(PLATFORM_CLASS_WIN40, "c:\\Medium", "c:\\Flat", "model.kpd"),
              INSTALL_OK);
    EXPECT_TRUE(exists("c:\\Flat\\model.bka"));
    // The call for class 2 named the same target and the same ".kpd", so this backup would be gone
    // had that call fallen back to folder "3".
    EXPECT_TRUE(exists("c:\\Target\\3\\model.bka"));
}

TEST_F(DataFile, AMissingSourceFailsTheCopy)
{
    put("c:\\Target\\3\\model.kpd", "old data", 5);
    // The failed call names a file the target does not have either; the unrelated data file must
    // come through unchanged.
    EXPECT_EQ(inst_PlaceDataFileInVersionFolder(PLATFORM_CLASS_NT_X86, "c:\\Medium", "c:\\Target", "gone.kpd"),
              INSTALL_FAIL_COPY);
    EXPECT_EQ(bytes_of("c:\\Target\\3\\model.kpd"), "old data");
}

namespace {

// A setup ini with two models and the four model tables beside it.
class HeldInfs : public CopyFixture {
protected:
    void SetUp() override
    {
        CopyFixture::SetUp();
        std::filesystem::create_directories(native("c:\\Medium\\Driver\\x64"));
        put("c:\\Medium\\setup.ini",
            "[A]\r\nHB=A HB\r\nHBx643=Driver\\x64\r\nHBx643INF=hb64.inf,A\r\n"
            "[B]\r\nHB=B HB\r\nHBx643=Driver\\x64\r\nHBx643INF=hbb64.inf,B\r\nHBx863=Driver\\x86\r\n"
            "HBx863INF=hbb86.inf,B\r\n");
        // The Japanese host-based table names a PCL x86 INF and an HB x64 one for A; the
        // English fax table a fax INF for B; the others name nothing.
        put("c:\\Medium\\kwid2bja.ini",
            "[A]\r\nPCLx860=Driver\\w9x\r\nPCLx860INF=pcl9x.inf,A\r\nHBx643=Driver\\x64\r\nHBx643INF=hb64.inf,A\r\n"
            "PCLx863=Driver\\x86\r\nPCLx863INF=,A\r\n");
        // Gives B a path from a model table, besides the host-based INFs that setup.ini names for
        // it.
        put("c:\\Medium\\kwid2den.ini", "[B]\r\nFAXx643=Driver\\x64\r\nFAXx643INF=fax64.inf,B\r\n");
    }
};

}  // namespace

TEST_F(HeldInfs, PathsComeFromEveryTableThenAboveTheLastModelsHostBasedInfs)
{
    // The tables come first: A gives pcl9x.inf and hb64.inf, its PCLx863INF has no file name and
    // gives nothing, and B gives fax64.inf. Then setup.ini is read for B alone, the last model,
    // and the last part of its folder is cut: Driver\x86 with hbb86.inf becomes Driver\hbb86.inf.
    // These INFs do not exist on the drive, so collecting does not check for the files.
    EXPECT_EQ(inst_CollectModelInfPaths("c:\\Medium\\setup.ini", "c:\\Medium", {"A", "B"}),
              (std::vector<std::string>{"c:\\Medium\\Driver\\w9x\\pcl9x.inf", "c:\\Medium\\Driver\\x64\\hb64.inf",
                                        "c:\\Medium\\Driver\\x64\\fax64.inf", "c:\\Medium\\Driver\\hbb86.inf",
                                        "c:\\Medium\\Driver\\hbb64.inf"}));
    // Without models there is no last model either, so setup.ini adds nothing.
    EXPECT_TRUE(inst_CollectModelInfPaths("c:\\Medium\\setup.ini", "c:\\Medium", {}).empty());
}

TEST_F(HeldInfs, HeldFilesCannotBeOpenedMeanwhile)
{
    put("c:\\Medium\\Driver\\hbb64.inf", "[Version]\r\n");
    put("c:\\Medium\\Driver\\x64\\hb64.inf", "[Version]\r\n");
    std::vector<HANDLE> handles =
        inst_OpenInfFilesUnshared({"c:\\Medium\\Driver\\x64\\hb64.inf", "c:\\Medium\\Driver\\missing.inf",
                                   "c:\\Medium\\Driver\\hbb64.inf"});
    // Fatal, because the lines below index the vector.
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_NE(handles[0], INVALID_HANDLE_VALUE);
    // A file that cannot be opened keeps its place in the result, so handles and paths stay in
    // step.
    EXPECT_EQ(handles[1], INVALID_HANDLE_VALUE);
    EXPECT_NE(handles[2], INVALID_HANDLE_VALUE);
    // This open offers to share reading and writing, so the refusal can only come from the
    // holder's side.
    HANDLE reader = CreateFileA("c:\\Medium\\Driver\\hbb64.inf", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Read-only: the hold does not change the file's attributes on disk.
    EXPECT_EQ(GetFileAttributesA("c:\\Medium\\Driver\\hbb64.inf") & FILE_ATTRIBUTE_READONLY, 0u);
    // The caller owns the handles and has to skip the invalid ones. Closing them ends the hold,
    // which the second open below proves.
    for (HANDLE h : handles) {
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
    }
    reader = CreateFileA("c:\\Medium\\Driver\\hbb64.inf", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
}

namespace {

std::string source_path()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return "<none>";
    char value[64] = {};
    DWORD size = sizeof value, type = 0;
    LONG status = RegQueryValueExA(key, "SourcePath", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? value : "<none>";
}

// Creates the key when it is missing and opens it otherwise. ASSERT_EQ needs a void function and
// leaves only this helper, not the calling test.
void set_source_path(const char* value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value counts its closing zero: "d:\" is stored as 4 bytes.
    RegSetValueExA(key, "SourcePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
}

}  // namespace

TEST_F(HeldInfs, FreeingTheHeldFilesPutsTheSourcePathBack)
{
    put("c:\\Medium\\Driver\\hbb64.inf", "[Version]\r\n");
    {
        // The inner block makes the object's destructor run before the last check of the test.
        CTargetPrinter installer;
        installer.SaveSourcePath("d:\\");
        // Stands for an installation that changed the value after it was saved; without it the
        // check for "d:\" would not show a restore.
        set_source_path("c:\\Windows\\System32\\spool\\drivers\\WIN40");
        // The installer takes over each handle here. FreeINFFile has to close it, or the open
        // further down would be refused.
        for (HANDLE h : inst_OpenInfFilesUnshared({"c:\\Medium\\Driver\\hbb64.inf"}))
            ASSERT_TRUE(installer.HoldINFHandle(h));
        EXPECT_EQ(installer.FreeINFFile(), 1);
        EXPECT_EQ(source_path(), "d:\\");
        HANDLE reader = CreateFileA("c:\\Medium\\Driver\\hbb64.inf", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
        // Written back once: a later change is not undone when the object goes.
        set_source_path("e:\\");
    }
    EXPECT_EQ(source_path(), "e:\\");
}

using InfPlacement = CopyFixture;

TEST_F(InfPlacement, Windows40FindsTheInfsInOtherUnderTheManufacturersName)
{
    put("c:\\Medium\\model.inf", "[Version]\r\nSignature=\"$CHICAGO$\"\r\n");
    put("c:\\Medium\\usbprint.inf", "[Version]\r\nClass=USB\r\n");
    // Makes sure the folder is not there beforehand, so the first placement has to create it.
    ASSERT_FALSE(exists("c:\\Windows\\INF\\OTHER"));
    EXPECT_EQ(inst_PlaceInfInOther(PLATFORM_CLASS_WIN40, "c:\\Medium\\model.inf", "QUARN"), INSTALL_OK);
    // Gets the path of the model's INF, not that of usbprint.inf: the file is looked for beside
    // it, in c:\Medium, and lands in OTHER as QUARNusbprint.inf.
    EXPECT_EQ(inst_PlaceUsbPrintInf(PLATFORM_CLASS_WIN40, "c:\\Medium\\model.inf", "QUARN"), INSTALL_OK);
    EXPECT_EQ(bytes_of("c:\\Windows\\INF\\OTHER\\QUARNmodel.inf"), bytes_of("c:\\Medium\\model.inf"));
    EXPECT_EQ(bytes_of("c:\\Windows\\INF\\OTHER\\QUARNusbprint.inf"), bytes_of("c:\\Medium\\usbprint.inf"));
    // Class 2 keeps the INF in "INF" under its own name.
    EXPECT_EQ(inst_PlaceInfFile(PLATFORM_CLASS_NT_X86_V2, "c:\\Medium\\model.inf", InfFolder::inf, "model.inf"),
              INSTALL_OK);
    EXPECT_EQ(bytes_of("c:\\Windows\\INF\\model.inf"), bytes_of("c:\\Medium\\model.inf"));
}

TEST_F(InfPlacement, EachFailureHasItsCode)
{
    put("c:\\Medium\\model.inf", "[Version]\r\n");
    // A manufacturer name that is no plain file name would place the file elsewhere.
    EXPECT_EQ(inst_PlaceInfInOther(PLATFORM_CLASS_WIN40, "c:\\Medium\\model.inf", "..\\..\\"), INSTALL_FAIL_COPY);
    // Put before the file name this would give "c:model.inf", which names a drive and not a file
    // in OTHER.
    EXPECT_EQ(inst_PlaceInfInOther(PLATFORM_CLASS_WIN40, "c:\\Medium\\model.inf", "c:"), INSTALL_FAIL_COPY);
    EXPECT_FALSE(exists("c:\\model.inf"));
    EXPECT_FALSE(exists("c:\\Windows\\INF"));  // refused before anything was made
    // A file where "INF" should be: "INF\OTHER" cannot be made.
    put("c:\\Windows\\INF", "not a folder");
    EXPECT_EQ(inst_PlaceInfInOther(PLATFORM_CLASS_WIN40, "c:\\Medium\\model.inf", "QUARN"), INSTALL_FAIL_INF_OTHER);
    // The stray file has to go, or the next call would stop at the folder and never reach the
    // missing usbprint.inf.
    std::filesystem::remove(native("c:\\Windows\\INF"));
    // No "usbprint.inf" beside the INF.
    EXPECT_EQ(inst_PlaceUsbPrintInf(PLATFORM_CLASS_WIN40, "c:\\Medium\\model.inf", "QUARN"), INSTALL_FAIL_COPY);
    win32::set_folder_path(CSIDL_WINDOWS, u"");
    EXPECT_EQ(inst_PlaceInfInOther(PLATFORM_CLASS_WIN40, "c:\\Medium\\model.inf", "QUARN"), INSTALL_FAIL_WINDOWS_FOLDER);
    // Restores the folder set outside the fixture's own members, so that placements after this
    // test find c:\Windows again.
    win32::set_folder_path(CSIDL_WINDOWS, u"c:\\Windows");
}

using Redirection = CopyFixture;

TEST_F(Redirection, TheSwitchComesFromTheSystemsKernel32)
{
    // Empties the record of earlier switches; the exact list compared below would otherwise
    // include them.
    win32::wow64_redirection_take();
    RedirectionSwitch redirection;
    ASSERT_EQ(inst_BindRedirectionSwitch(redirection), INSTALL_OK);
    inst_RedirectionOff(redirection);
    inst_RedirectionOn(redirection);
    inst_FreeRedirectionSwitch(redirection);
    inst_RedirectionOff(redirection);  // freed: switches nothing
    // One entry for each switch that took effect: false for off, true for on. The call after the
    // release adds none.
    EXPECT_EQ(win32::wow64_redirection_take(), (std::vector<bool>{false, true}));

    win32::set_folder_path(CSIDL_SYSTEM, u"");
    // Kernel32 is looked up through the system folder, so without that folder the binding fails
    // with its own code and leaves no function pointer behind.
    EXPECT_EQ(inst_BindRedirectionSwitch(redirection), INSTALL_FAIL_KERNEL32);
    EXPECT_EQ(redirection.enable, nullptr);
    win32::set_folder_path(CSIDL_SYSTEM, u"c:\\Windows\\System32");
}
