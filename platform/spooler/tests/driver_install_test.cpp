// Drivers per environment and their folders, AddPrinterDriverA's copies into the version
// subfolder, monitors, and the driver-package functions of "WinSpool.drv".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/setup/oem_inf.h"
#include "platform/spooler/driver_environments.h"
#include "platform/spooler/driver_packages.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/monitors.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/pending_moves.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

// Installs drivers, monitors and driver packages through the public spooler calls, then checks the
// result in the driver store, in the registry and in the files on disk. DriverInstall supplies the
// helpers that place files, read them back and add a driver; DriverPackage adds a package folder
// and an INF built from text. Order matters in the tests: files must be placed before the call
// that looks for them, and an INF must be staged before an install can search for it. Paths are
// written in Windows form and mapped to native ones only where a helper touches the disk.
constexpr const char* kX64Drivers = "c:\\Windows\\System32\\Spool\\Drivers\\x64";

// Fixture for the tests of drivers and monitors. Its helpers return marker texts such as
// "<missing>" instead of failing, so a test can expect a failure with the same comparison as a
// value.
class DriverInstall : public FreshStateDir {
protected:
    void TearDown() override
    {
        // The emulated system version outlives a test, so it goes back to the default here;
        // otherwise the next test could look in another environment's folder.
        win32::set_version({});
        FreshStateDir::TearDown();
    }
    // Writes a file at a Windows path, making its parent folders first because a stream does not
    // create them.
    static void put(const std::string& windows, const std::string& bytes)
    {
        const std::string path = win32::native_path(win32::utf8_to_wide(windows));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string bytes_of(const std::string& windows)
    {
        std::ifstream in(win32::native_path(win32::utf8_to_wide(windows)), std::ios::binary);
        // An empty file gives an empty string, so the marker tells a file that cannot be opened
        // from one without content.
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }
    // Returns the folder of an environment, or the last error as text, so that one table can hold
    // both outcomes. A null environment asks for that of the running system.
    static std::string directory(const char* environment)
    {
        char folder[260] = {};
        DWORD needed = 0;
        if (!GetPrinterDriverDirectoryA(nullptr, const_cast<char*>(environment), 1, reinterpret_cast<LPBYTE>(folder),
                                        sizeof folder, &needed))
            return "<failed " + std::to_string(GetLastError()) + ">";
        // The size reported by the A call counts the terminating zero as well.
        EXPECT_EQ(needed, std::string(folder).size() + 1);
        return folder;
    }
    // Reads a text value below HKEY_LOCAL_MACHINE, with separate markers for a key that does not
    // open and a value that cannot be read.
    static std::u16string key_value(const std::u16string& key_path, const char16_t* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return u"<no key>";
        WCHAR value[260] = {};
        // Two bytes are held back from the zeroed buffer, so the text ends in a zero even if the
        // stored value has none.
        DWORD size = sizeof value - 2;
        const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS ? std::u16string(value) : u"<no value>";
    }
    // Adds the driver "QX" at level 3. Driver and config file are bare names that may be looked up
    // in the driver folder, while the data file is a full path. `dependents` is a list of
    // zero-terminated names closed by an empty one; the literal's own final zero closes it, so
    // "\0" is an empty list.
    static BOOL add_driver(DWORD version, const char* environment, const char* dependents)
    {
        DRIVER_INFO_3A info{version,
                            const_cast<char*>("QX"),
                            const_cast<char*>(environment),
                            const_cast<char*>("drv.dll"),
                            const_cast<char*>("c:\\elsewhere\\data.ddd"),
                            const_cast<char*>("ui.dll"),
                            nullptr,
                            const_cast<char*>(dependents),
                            const_cast<char*>("Mon"),
                            const_cast<char*>("RAW")};
        return AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
    }
};

TEST_F(DriverInstall, EachEnvironmentHasItsFolderAndTheSystemsIsTheDefault)
{
    struct Case {
        win32::VersionSettings system;
        const char* asked;
        std::string folder;
    };
    win32::VersionSettings x86;
    x86.system_64bit = false;
    win32::VersionSettings win9x;
    win9x.platform = VER_PLATFORM_WIN32_WINDOWS;
    win9x.major = 4;
    win9x.minor = 10;
    // Default settings stand for a 64-bit NT system. A null and an empty name both pick the
    // running system's folder, and names match without regard to case, as "windows nt x86" shows.
    const Case cases[] = {
        {{}, nullptr, kX64Drivers},
        {{}, "", kX64Drivers},
        {x86, nullptr, "c:\\Windows\\System32\\Spool\\Drivers\\W32X86"},
        {win9x, nullptr, "c:\\Windows\\System32\\Spool\\Drivers\\WIN40"},
        {{}, "windows nt x86", "c:\\Windows\\System32\\Spool\\Drivers\\W32X86"},
        {{}, "Windows 4.0", "c:\\Windows\\System32\\Spool\\Drivers\\WIN40"},
        {{}, "Windows IA64", "<failed " + std::to_string(ERROR_INVALID_ENVIRONMENT) + ">"},
    };
    for (const Case& c : cases) {
        win32::set_version(c.system);
        EXPECT_EQ(directory(c.asked), c.folder) << (c.asked ? c.asked : "(null)");
    }
    // The last case left its own version set, and the W calls below expect the x64 folder.
    win32::set_version({});
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The W call counts bytes, not characters: the folder has 37 characters, so with the zero it
    // needs 38 * 2 = 76.
    EXPECT_EQ(needed, (std::string(kX64Drivers).size() + 1) * 2);
    EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(DriverInstall, NamedFilesFoundInTheDriverFolderGoToTheVersionSubfolder)
{
    // These three files lie in the environment's folder itself, where the install looks for bare
    // names; absent.dll is deliberately not written.
    put(std::string(kX64Drivers) + "\\drv.dll", "driver");
    put(std::string(kX64Drivers) + "\\ui.dll", "ui");
    put(std::string(kX64Drivers) + "\\dep.dat", "dep");
    ASSERT_TRUE(add_driver(3, nullptr, "dep.dat\0COLOR\\p.icm\0absent.dll\0"));
    const std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(u"QX", u"Windows x64");
    ASSERT_TRUE(driver.has_value());
    EXPECT_EQ(driver->driver_path, u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\drv.dll");
    EXPECT_EQ(driver->config_file, u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\ui.dll");
    EXPECT_EQ(driver->data_file, u"c:\\elsewhere\\data.ddd") << "a full path stays";
    // Only dep.dat is both a bare name and present, so only it gets the version folder. A name
    // with a folder in it and a name without a file are recorded as given.
    EXPECT_EQ(driver->dependent_files,
              (std::vector<std::u16string>{u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\dep.dat", u"COLOR\\p.icm",
                                           u"absent.dll"}));
    EXPECT_EQ(bytes_of(std::string(kX64Drivers) + "\\3\\drv.dll"), "driver");
    // The environment's registry key has a level for the driver version, here Version-3, and its
    // Driver value holds the full path after the copy.
    const std::u16string key = u"System\\CurrentControlSet\\control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\QX";
    EXPECT_EQ(key_value(key, u"Driver"), driver->driver_path);
    EXPECT_EQ(key_value(key, u"Monitor"), u"Mon");
}

TEST_F(DriverInstall, AVersionUnfitForTheEnvironmentIsRefused)
{
    // The rows fix which versions fit: 3 alone of those tried for x64, 2 and 3 for x86, and 0 but
    // not 3 for Windows 4.0. Row order matters, as x86 version 3 must come after version 2 for the
    // check of replacement below.
    const struct {
        DWORD version;
        const char* environment;
        bool accepted;
    } cases[] = {{3, "Windows x64", true},     {6, "Windows x64", false},     {2, "Windows x64", false},
                 {2, "Windows NT x86", true},  {3, "Windows NT x86", true},   {0, "Windows 4.0", true},
                 {3, "Windows 4.0", false},    {3, "Windows ARM", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(add_driver(c.version, c.environment, "\0") != FALSE, c.accepted) << c.version << " " << c.environment;
        if (!c.accepted) {
            // An unknown environment has its own error; a known one with an unfit version gives an
            // invalid parameter.
            EXPECT_EQ(GetLastError(), std::string(c.environment) == "Windows ARM" ? ERROR_INVALID_ENVIRONMENT
                                                                                  : ERROR_INVALID_PARAMETER);
        }
    }
    // One driver name in three environments; the running system's is the printers' one.
    EXPECT_EQ(spooler::store_drivers().size(), 3u);
    // A lookup without an environment finds the running system's driver, and "qx" finds "QX".
    EXPECT_EQ(spooler::store_find_driver(u"qx")->environment, u"Windows x64");
    EXPECT_EQ(spooler::store_find_driver(u"QX", u"Windows NT x86")->version, 3u) << "version 3 replaced version 2";
    // The Windows 4.0 key has no version level. The value stays a bare name because no drv.dll was
    // put into that environment's folder.
    EXPECT_EQ(key_value(u"System\\CurrentControlSet\\control\\Print\\Environments\\Windows 4.0\\Drivers\\QX", u"Driver"),
              u"drv.dll");
}

TEST_F(DriverInstall, AnInstalledFileInUseIsReplacedAtTheRestart)
{
    // An older copy already stands in the version subfolder, so the install has to replace it
    // instead of just adding a file.
    put(std::string(kX64Drivers) + "\\3\\drv.dll", "old");
    put(std::string(kX64Drivers) + "\\drv.dll", "new");
    // Share mode 0 keeps others from opening the file while the handle is held, which makes the
    // installed copy count as in use.
    HANDLE held = CreateFileA((std::string(kX64Drivers) + "\\3\\drv.dll").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(add_driver(3, nullptr, "\0"));
    CloseHandle(held);
    // Closing the handle does not bring the new file in; the replacement stays queued until the
    // restart moves run.
    EXPECT_EQ(bytes_of(std::string(kX64Drivers) + "\\3\\drv.dll"), "old");
    EXPECT_EQ(win32::pending_moves().size(), 1u);
    // The handle has to be closed by now, or the queued move would meet the same file in use.
    EXPECT_EQ(win32::perform_restart_moves(), 0);
    EXPECT_EQ(bytes_of(std::string(kX64Drivers) + "\\3\\drv.dll"), "new");
}

// Lists the monitor names with the usual two calls: the first fails but reports the size, the
// second fills the buffer. The names are copied out because pName must not be used once the buffer
// is gone.
std::vector<std::string> monitor_names()
{
    DWORD needed = 0, count = 0;
    EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumMonitorsA(nullptr, 1, buffer.data(), needed, &needed, &count))
        return {"<failed>"};
    std::vector<std::string> out;
    for (DWORD i = 0; i < count; ++i)
        out.push_back(reinterpret_cast<MONITOR_INFO_1A*>(buffer.data())[i].pName);
    return out;
}

TEST_F(DriverInstall, MonitorsAreRegisteredOnceWithTheirFileInTheSystemFolder)
{
    // The monitors of a fresh state, in an order that ignores case: by character code "LPR Port"
    // would come before "Local Port".
    const std::vector<std::string> fresh = {"Local Port", "LPR Port", "Standard TCP/IP Port", "USB Monitor"};
    EXPECT_EQ(monitor_names(), fresh);
    MONITOR_INFO_2A info{const_cast<char*>("Our Monitor"), const_cast<char*>("Windows x64"), const_cast<char*>("ourmon.dll")};
    EXPECT_FALSE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), 126u) << "the file is not in the system folder";
    put("c:\\Windows\\System32\\ourmon.dll", "monitor");
    EXPECT_TRUE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    // The same call a second time, now with the file in place, fails because the name is taken and
    // not because of the file.
    EXPECT_FALSE(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    EXPECT_EQ(key_value(std::u16string(spooler::kMonitorsKey) + u"\\Our Monitor", u"Driver"), u"ourmon.dll");
    EXPECT_EQ(monitor_names().size(), 5u);
    DWORD needed = 0, count = 0;
    EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumMonitorsW(nullptr, 2, buffer.data(), needed, &needed, &count));
    const auto* records = reinterpret_cast<MONITOR_INFO_2W*>(buffer.data());
    // Index 2 lies after "Local Port" and "LPR Port" and before "Standard TCP/IP Port", so the new
    // monitor is sorted in and not appended.
    EXPECT_EQ(std::u16string(records[2].pName), u"Our Monitor") << "listed in name order";
    EXPECT_EQ(std::u16string(records[2].pDLLName), u"ourmon.dll");
}

// A small driver package on drive d: and what its install leaves.
class DriverPackage : public DriverInstall {
protected:
    // Writes the package's source files. Each one contains its own name, so a check of the bytes
    // also shows which source a copy came from.
    void SetUp() override
    {
        DriverInstall::SetUp();
        for (const char* file : {"drv.dll", "ui.dll", "data.ddd", "extra.dat", "mon.dll", "p.icc"})
            put(std::string("d:\\pkg\\") + file, std::string("bytes of ") + file);
    }
    // Builds an INF with one model for x64 and x86, in which only the [Files] section varies. Each
    // line of `driver_files` must end in a line break, since the next section header follows
    // directly. The x64 install also copies a monitor, a profile and the single file named with
    // '@'; the x86 install copies just [Files].
    static std::string inf(const std::string& driver_files)
    {
        return "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
               "[Manufacturer]\r\n%MFG%=Models,NTamd64,NTx86\r\n"
               "[Models.NTamd64]\r\n\"QX Printer\"=Install64\r\n"
               "[Models.NTx86]\r\n\"QX Printer\"=Install32\r\n"
               "[Install64]\r\nCopyFiles=Files,MonitorFiles,ColourFiles,@extra.dat\r\nDataSection=Data\r\n"
               "DataFile=data.ddd\r\nLanguageMonitor=%LM%\r\n"
               "[Install32]\r\nCopyFiles=Files\r\nDataSection=Data\r\nDataFile=data.ddd\r\n"
               "[Data]\r\nDriverFile=drv.dll\r\nConfigFile=ui.dll\r\nDefaultDataType=RAW\r\n"
               "[Files]\r\n" + driver_files +
               "[MonitorFiles]\r\nmon.dll\r\n[ColourFiles]\r\np.icc\r\n"
               "[DestinationDirs]\r\nFiles=66000\r\nMonitorFiles=66002\r\nColourFiles=66003\r\n"
               "[Strings]\r\nMFG=\"QX Maker\"\r\nLM=\"QX Monitor,mon.dll\"\r\n";
    }
    // Writes the INF into the package folder, has it copied among the system's INFs and returns
    // the path of that copy. The media path d:\pkg tells a later install where the source files
    // are.
    static std::string stage(const std::string& text)
    {
        put("d:\\pkg\\qx.inf", text);
        char staged[260];
        EXPECT_TRUE(SetupCopyOEMInfA("d:\\pkg\\qx.inf", "d:\\pkg", SPOST_PATH, 0, staged, sizeof staged, nullptr, nullptr));
        return staged;
    }
};

TEST_F(DriverPackage, TheDriverOfAStagedInfIsInstalledWithItsMonitorAndProfile)
{
    stage(inf("drv.dll\r\nui.dll\r\ndata.ddd\r\n"));
    // Without an INF path the staged INFs are searched for one that has the driver.
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, nullptr, "QX Printer", nullptr, 0), S_OK);
    const std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(u"QX Printer", u"Windows x64");
    ASSERT_TRUE(driver.has_value());
    const std::u16string folder = u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\";
    EXPECT_EQ(driver->driver_path, folder + u"drv.dll");
    EXPECT_EQ(driver->data_file, folder + u"data.ddd");
    EXPECT_EQ(driver->config_file, folder + u"ui.dll");
    // Of the copied files only extra.dat is a dependent one: the driver, data and config files
    // have fields of their own, and the monitor and profile go to other folders.
    EXPECT_EQ(driver->dependent_files, std::vector<std::u16string>{folder + u"extra.dat"});
    // The INF gives "QX Monitor,mon.dll": the part before the comma becomes the monitor's name,
    // the part after it the registered file.
    EXPECT_EQ(driver->monitor_name, u"QX Monitor");
    EXPECT_EQ(driver->default_datatype, u"RAW");
    EXPECT_EQ(bytes_of("c:\\Windows\\System32\\mon.dll"), "bytes of mon.dll");
    EXPECT_EQ(bytes_of("c:\\Windows\\System32\\Spool\\Drivers\\Color\\p.icc"), "bytes of p.icc");
    EXPECT_EQ(bytes_of(std::string(kX64Drivers) + "\\drv.dll"), "<missing>") << "the staging copies go";
    EXPECT_EQ(key_value(std::u16string(spooler::kMonitorsKey) + u"\\QX Monitor", u"Driver"), u"mon.dll");
    // Installed again over itself, the monitor stays registered once.
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, nullptr, "QX Printer", nullptr, 0), S_OK);
}

TEST_F(DriverPackage, AnInfWithoutTheDriverOrWithAnUnsafeNameInstallsNothing)
{
    // These HRESULTs carry a Win32 error code in their low 16 bits under the prefix 0x8007.
    const HRESULT unknown = static_cast<HRESULT>(0x80070000u | ERROR_UNKNOWN_PRINTER_DRIVER);
    const HRESULT invalid = static_cast<HRESULT>(0x80070000u | ERROR_INVALID_PARAMETER);
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, nullptr, "QX Printer", nullptr, 0), unknown) << "nothing staged";
    // A parent path, an absolute path and a subfolder: a file name in the INF has to be a bare
    // name. Each pass stages one more INF, and they stay staged for the checks after the loop.
    for (const char* bad : {"..\\..\\x.dll\r\n", "c:\\x.dll\r\n", "sub\\x.dll\r\n"}) {
        const std::string staged = stage(inf(std::string("drv.dll\r\n") + bad));
        // The staged path is given so that this very INF is tried, not an earlier one that also
        // has the driver.
        EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, staged.c_str(), "QX Printer", nullptr, 0), invalid) << bad;
        EXPECT_FALSE(spooler::store_find_driver(u"QX Printer").has_value()) << bad;
        // drv.dll stands before the bad name in the list, so its absence shows that the install
        // leaves no part of the package behind.
        EXPECT_EQ(bytes_of(std::string(kX64Drivers) + "\\drv.dll"), "<missing>") << bad;
        EXPECT_EQ(bytes_of("c:\\Windows\\System32\\mon.dll"), "<missing>") << bad;
    }
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, nullptr, "QX Printer", nullptr, 0), invalid)
        << "the first staged INF that has the driver says why it cannot install";
    // This fourth INF is usable, so the search has to go on past the three that fail. It leaves
    // data.ddd out of [Files], and the install still succeeds.
    stage(inf("drv.dll\r\nui.dll\r\n"));
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, nullptr, "QX Printer", nullptr, 0), S_OK)
        << "a later staged INF that installs it";
    // No staged INF lists this model, so the error is the unknown driver and not the reason an
    // unusable INF failed.
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, nullptr, "Other", nullptr, 0), unknown);
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, nullptr, "QX Printer", "Windows ARM", 0),
              static_cast<HRESULT>(0x80070000u | ERROR_INVALID_ENVIRONMENT));
}

TEST_F(DriverPackage, AnUploadedPackageInstallsTheX86DriverByItsPath)
{
    put("d:\\pkg\\qx.inf", inf("drv.dll\r\nui.dll\r\n"));
    HMODULE winspool = LoadLibraryA("WinSpool.drv");
    ASSERT_NE(winspool, nullptr);
    // The functions are taken from the loaded module as an application would find them; decltype
    // keeps the pointer types in step with the declarations.
    auto upload = win32::proc_as<decltype(&UploadPrinterDriverPackageA)>(GetProcAddress(winspool, "UploadPrinterDriverPackageA"));
    auto install =
        win32::proc_as<decltype(&InstallPrinterDriverFromPackageA)>(GetProcAddress(winspool, "InstallPrinterDriverFromPackageA"));
    ASSERT_NE(upload, nullptr);
    ASSERT_NE(install, nullptr);
    char uploaded[260] = {};
    // Four characters cannot hold the path of the uploaded INF, so the call must report the short
    // buffer. `size` is set again before the next call, since it is passed by address.
    ULONG size = 4;
    EXPECT_EQ(upload(nullptr, "d:\\pkg\\qx.inf", "Windows NT x86", UPLOAD_PRINTER_DRIVER_PACKAGE_UPLOAD_ALWAYS, nullptr,
                     uploaded, &size),
              static_cast<HRESULT>(0x80070000u | ERROR_INSUFFICIENT_BUFFER));
    size = sizeof uploaded;
    ASSERT_EQ(upload(nullptr, "d:\\pkg\\qx.inf", "Windows NT x86", 2, nullptr, uploaded, &size), S_OK);
    // The upload that failed for its buffer has not used up a number: the INF is still oem0.
    EXPECT_STREQ(uploaded, "c:\\Windows\\INF\\oem0.inf");
    // The path from the upload goes straight into the install, which here adds an x86 driver on a
    // system that is x64 by default.
    EXPECT_EQ(install(nullptr, uploaded, "QX Printer", "Windows NT x86", 0), S_OK);
    const std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(u"QX Printer", u"Windows NT x86");
    ASSERT_TRUE(driver.has_value());
    // The INF names no version, yet the driver is recorded as version 3 and its file lies in the
    // matching subfolder.
    EXPECT_EQ(driver->version, 3u);
    EXPECT_EQ(driver->driver_path, u"c:\\Windows\\System32\\Spool\\Drivers\\W32X86\\3\\drv.dll");
    EXPECT_EQ(upload(nullptr, "d:\\pkg\\missing.inf", "Windows NT x86", 2, nullptr, uploaded, &size),
              static_cast<HRESULT>(0x80070000u | ERROR_FILE_NOT_FOUND));
    FreeLibrary(winspool);
}

}  // namespace
