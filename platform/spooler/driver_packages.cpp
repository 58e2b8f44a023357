// The driver-package functions of "WinSpool.drv": a driver of a staged INF found for an
// environment, its files queued from the INF's source folder to the driver, system and colour
// folders, its language monitor registered and the driver added at level 3.
#include "platform/spooler/driver_packages.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/setup/file_queue.h"
#include "platform/setup/inf_file.h"
#include "platform/setup/oem_inf.h"
#include "platform/spooler/driver_environments.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/monitors.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

// Destination-folder ids of an INF's [DestinationDirs].
constexpr long kDirSystem = 11;
constexpr long kDirColour = 23;
constexpr long kDirPrinterDriver = 66000;
constexpr long kDirMonitor = 66002;
constexpr long kDirIcm = 66003;

// The models-section decoration of each environment; empty: the undecorated section.
struct EnvironmentDecoration {
    const char16_t* environment;
    const char* decoration;
    bool undecorated_too;  // the undecorated section serves when no decoration matches
};
static const EnvironmentDecoration kDecorations[] = {
    {spooler::kEnvironmentX64, "NTamd64", false},
    {spooler::kEnvironmentNtX86, "NTx86", true},
    {spooler::kEnvironmentWin40, "", true},
};

enum class Folder { driver, system, colour };

// Puts the low 16 bits of a Win32 error under 0x80070000, so ERROR_INVALID_PARAMETER, 87, becomes
// 0x80070057. Error 0 is mapped apart, as 0x80070000 would read as a failure.
HRESULT from_win32(DWORD error)
{
    return error == 0 ? S_OK : static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

// Case-blind equality. The sizes are compared first, so strncasecmp gets a length valid for both
// texts, and the empty test keeps a possibly null data() pointer away from it.
bool same(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

const EnvironmentDecoration& decoration_of(const spooler::DriverEnvironment& environment)
{
    for (const EnvironmentDecoration& d : kDecorations)
        if (std::u16string_view(d.environment) == environment.name)
            return d;
    return kDecorations[2];
}

// "NTamd64" or "NTamd64.6.0" for the decoration "NTamd64".
bool decoration_fits(std::string_view written, std::string_view decoration)
{
    // The empty decoration of Windows 4.0 fits nothing here, which sends that environment to the
    // undecorated section. The character after the prefix must be a dot, so "NTamd64x" is refused
    // for "NTamd64"; the size test before it keeps the index in range.
    return !decoration.empty() && written.size() >= decoration.size() &&
           same(written.substr(0, decoration.size()), decoration) &&
           (written.size() == decoration.size() || written[decoration.size()] == '.');
}

// The install section of the driver in a models section of the INF for the environment.
std::string install_section_of(const SetupInf& inf, const EnvironmentDecoration& environment, const std::string& driver)
{
    const SetupInfSection* manufacturer = setup_InfSection(inf, "Manufacturer");
    if (manufacturer == nullptr)
        return {};
    // A line's first field is the base name of a models section, the rest are the decorations it
    // comes in: "Models", "NTx86", "NTamd64.6.0" give "Models.NTamd64.6.0" for x64. Sections are
    // tried in written order, and the first that names a non-empty install section for the driver
    // wins.
    for (const SetupInfLine& line : manufacturer->lines) {
        const std::string& models = line.fields.front();
        std::vector<std::string> sections;
        for (std::size_t i = 1; i < line.fields.size(); ++i)
            if (decoration_fits(line.fields[i], environment.decoration))
                sections.push_back(models + "." + line.fields[i]);
        // The plain section is a fallback, not an extra choice: with a fitting "NTx86" the x86
        // environment does not look there. x64 does not use it at all, so a driver listed without
        // a decoration is not taken for a 64-bit one.
        if (sections.empty() && environment.undecorated_too)
            sections.push_back(models);
        for (const std::string& name : sections)
            if (const SetupInfLine* model = setup_InfLine(setup_InfSection(inf, name), driver))
                if (!model->fields.front().empty())
                    return model->fields.front();
    }
    return {};
}

// What the install takes from the INF.
struct PackageDriver {
    std::string inf_path;
    std::string source_folder;
    std::string driver_file, data_file, config_file, help_file, datatype, monitor_name, monitor_file;
    std::vector<std::string> driver_folder_files;  // all files for the driver folder, in order
    SetupFileQueue queue;
};

// Turns one parsed INF into a PackageDriver for one environment. It keeps a reference to the INF,
// which must outlive the reader. The target folders are worked out once in the constructor; a
// failure there leaves a folder empty, and read reports it as ERROR_PATH_NOT_FOUND.
class PackageReader {
public:
    PackageReader(const SetupInf& inf, const spooler::DriverEnvironment& environment)
        : inf_(inf), decoration_(decoration_of(environment)), driver_folder_(win32::wide_to_ansi(spooler::driver_directory(environment))),
          colour_folder_(win32::wide_to_ansi(spooler::colour_directory()))
    {
        char system[MAX_PATH];
        const UINT length = GetSystemDirectoryA(system, MAX_PATH);
        system_folder_ = length > 0 && length < MAX_PATH ? std::string(system, length) : std::string();
    }

    // ERROR_UNKNOWN_PRINTER_DRIVER when the INF lacks the driver for the environment,
    // ERROR_INVALID_PARAMETER for a name that is not plain.
    DWORD read(const std::string& driver, PackageDriver& out)
    {
        const std::string base = install_section_of(inf_, decoration_, driver);
        if (base.empty())
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        const SetupInfSection* install = decorated_install_section(base);
        if (install == nullptr)
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        const SetupInfSection* data = setup_InfSection(inf_, setup_InfValue(install, "DataSection"));
        // The install section wins over the data section, and the fallback serves when neither has
        // the key. For an install section "MODEL1" without DriverFile and ConfigFile, driver_file
        // becomes "MODEL1" and config_file follows it, which is why driver_file is set first.
        auto value = [&](const char* key, const std::string& fallback) {
            return setup_InfValue(install, key, setup_InfValue(data, key, fallback));
        };
        out.driver_file = value("DriverFile", base);
        out.data_file = value("DataFile", base);
        out.config_file = value("ConfigFile", out.driver_file);
        out.help_file = value("HelpFile", "");
        out.datatype = value("DefaultDataType", "");
        if (const SetupInfLine* monitor = setup_InfLine(install, "LanguageMonitor")) {
            // "name,file", written out or as one [Strings] text holding the comma.
            std::vector<std::string> parts = monitor->fields;
            if (parts.size() == 1 && parts.front().find(',') != std::string::npos) {
                // The first comma splits the text: "Monitor X,MONX.DLL" gives the name "Monitor X"
                // and the file "MONX.DLL".
                const std::string both = parts.front();
                parts = {both.substr(0, both.find(',')), both.substr(both.find(',') + 1)};
            }
            out.monitor_name = parts.front();
            out.monitor_file = parts.size() > 1 ? parts[1] : std::string();
        }
        // The names end up joined to folder paths, so one that is not a plain file name stops the
        // read before a copy is queued.
        for (const std::string* name : {&out.driver_file, &out.data_file, &out.config_file})
            if (!setup_PlainFileName(*name))
                return ERROR_INVALID_PARAMETER;
        if ((!out.help_file.empty() && !setup_PlainFileName(out.help_file)) ||
            (!out.monitor_name.empty() && (out.monitor_name.find('\\') != std::string::npos || !setup_PlainFileName(out.monitor_file))))
            return ERROR_INVALID_PARAMETER;
        if (driver_folder_.empty() || system_folder_.empty() || colour_folder_.empty())
            return ERROR_PATH_NOT_FOUND;
        // Queueing comes last because queue needs the checked folders and compares targets with
        // monitor_file. CopyFiles may stand on several lines, and their items are taken in written
        // order.
        for (const SetupInfLine& line : install->lines)
            if (same(line.key, "CopyFiles"))
                for (const std::string& item : line.fields)
                    if (!queue_item(item, out))
                        return ERROR_INVALID_PARAMETER;
        return ERROR_SUCCESS;
    }

private:
    const SetupInfSection* decorated_install_section(const std::string& base) const
    {
        // "MODEL1.NTamd64" is preferred to "MODEL1". The bare decoration is what gets tried,
        // without a version suffix such as ".6.0", even if the models section had one.
        if (decoration_.decoration[0] != 0)
            if (const SetupInfSection* s = setup_InfSection(inf_, base + "." + decoration_.decoration))
                return s;
        return setup_InfSection(inf_, base);
    }

    Folder folder_of_section(const std::string& section) const
    {
        const SetupInfSection* dirs = setup_InfSection(inf_, "DestinationDirs");
        // The section's own entry comes first, then DefaultDestDir. With neither, strtol reads the
        // empty text as 0, which leads to the driver folder like other unlisted ids.
        const std::string id = setup_InfValue(dirs, section, setup_InfValue(dirs, "DefaultDestDir", ""));
        const long number = std::strtol(id.c_str(), nullptr, 10);
        if (number == kDirSystem || number == kDirMonitor)
            return Folder::system;
        if (number == kDirColour || number == kDirIcm)
            return Folder::colour;
        return Folder::driver;  // kDirPrinterDriver, and any other
    }

    const std::string& folder(Folder f) const
    {
        return f == Folder::system ? system_folder_ : f == Folder::colour ? colour_folder_ : driver_folder_;
    }

    bool queue(PackageDriver& out, const std::string& target, const std::string& source, Folder f)
    {
        // The language monitor's file goes to the system folder whatever section lists it. This
        // has to precede the record below: the file then stays out of driver_folder_files, so
        // add_driver neither names it as a dependent file nor deletes it.
        if (same(target, out.monitor_file))
            f = Folder::system;
        if (!setup_QueueCopy(out.queue, out.source_folder, source, folder(f), target))
            return false;
        if (f == Folder::driver)
            out.driver_folder_files.push_back(target);
        return true;
    }

    // Handles one value of a CopyFiles line: "@NAME" copies that single file under its own name,
    // other text names a section that lists files. False means a copy was refused, which read
    // turns into ERROR_INVALID_PARAMETER.
    bool queue_item(const std::string& item, PackageDriver& out)
    {
        if (item.empty())
            return true;
        if (item.front() == '@')
            return queue(out, item.substr(1), item.substr(1), Folder::driver);
        const SetupInfSection* files = setup_InfSection(inf_, item);
        if (files == nullptr)
            return true;  // a section of the system's own INFs
        const Folder f = folder_of_section(item);
        for (const SetupInfLine& line : files->lines) {
            // The target stands first and an optional source name second: "A.DLL,A_64.DLL" copies
            // A_64.DLL as A.DLL, while "A.DLL" alone serves as both. Where the line has a key, the
            // key is the target.
            const std::string& target = line.key.empty() ? line.fields.front() : line.key;
            const std::string& source = line.fields.size() > 1 && !line.fields[1].empty() ? line.fields[1] : target;
            if (!queue(out, target, source, f))
                return false;
        }
        return true;
    }

    const SetupInf& inf_;
    const EnvironmentDecoration& decoration_;
    std::string driver_folder_;
    std::string colour_folder_;
    std::string system_folder_;
};

// A bare file name yields ".", the current folder, so the result can serve as a source folder in
// either case.
std::string folder_part(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The driver read from the named INF, or from the first staged INF that has it.
DWORD find_package_driver(const char* inf_path, const spooler::DriverEnvironment& environment, const std::string& driver,
                          PackageDriver& out)
{
    std::vector<std::string> candidates;
    if (inf_path != nullptr && inf_path[0] != 0)
        candidates.push_back(inf_path);
    else
        candidates = setup_StagedInfs();
    // The first INF that installs the driver; else the first reason one that has it cannot.
    DWORD error = inf_path != nullptr && inf_path[0] != 0 ? ERROR_FILE_NOT_FOUND : ERROR_UNKNOWN_PRINTER_DRIVER;
    bool driver_seen = false;
    for (const std::string& candidate : candidates) {
        SetupInf inf;
        if (!setup_ReadInfFile(candidate, inf))
            continue;
        // A fresh record per candidate keeps the names and queued copies of an INF that failed
        // halfway from mixing with those of the next.
        PackageDriver found;
        found.inf_path = candidate;
        found.source_folder = setup_StagedInfSource(candidate);
        if (found.source_folder.empty())
            found.source_folder = folder_part(candidate);
        const DWORD read = PackageReader(inf, environment).read(driver, found);
        if (read == ERROR_SUCCESS) {
            out = std::move(found);
            return read;
        }
        // Once an INF that has the driver fails, its error stays: unknown driver, invalid
        // parameter, unknown driver ends as ERROR_INVALID_PARAMETER, which tells the caller more
        // than the last result would.
        if (!driver_seen)
            error = read;
        driver_seen = driver_seen || read != ERROR_UNKNOWN_PRINTER_DRIVER;
    }
    return error;
}

bool monitor_registered(const std::u16string& name)
{
    for (const spooler::MonitorRegistration& m : spooler::registered_monitors())
        if (win32::wide_compare_nocase(m.name, name) == 0)
            return true;
    return false;
}

std::u16string wide(const std::string& text)
{
    std::u16string out;
    win32::ansi_to_wide(text.data(), text.size(), out);
    return out;
}

DWORD add_driver(const PackageDriver& package, const spooler::DriverEnvironment& environment, DWORD version,
                 const std::string& name)
{
    // The monitor is registered before the driver that names it. A monitor that turns out to be
    // installed already counts as success, so the driver is still added.
    if (!package.monitor_name.empty() && !monitor_registered(wide(package.monitor_name))) {
        std::u16string monitor = wide(package.monitor_name), env = environment.name, file = wide(package.monitor_file);
        MONITOR_INFO_2W info{monitor.data(), env.data(), file.data()};
        if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) && GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
            return GetLastError();
    }
    std::u16string dependents;
    std::vector<std::string> listed;
    // Collects the dependent files: what went to the driver folder, less the four files that
    // DRIVER_INFO_3W names in fields of their own, and less repeats. Names are compared
    // case-blind, so "a.dll" after "A.DLL" is dropped.
    for (const std::string& file : package.driver_folder_files) {
        bool skip = false;
        for (const std::string* f : {&package.driver_file, &package.data_file, &package.config_file, &package.help_file})
            skip = skip || same(file, *f);
        for (const std::string& l : listed)
            skip = skip || same(file, l);
        if (skip)
            continue;
        listed.push_back(file);
        dependents += wide(file) + u'\0';
    }
    // The extra zero ends the multi-string: B.DLL and C.DLL become "B.DLL\0C.DLL\0\0". With no
    // dependent file, this zero and the string's own terminator form an empty list.
    dependents += u'\0';
    // The structure below holds bare pointers into these strings, so they must live until
    // AddPrinterDriverW returns.
    std::u16string driver_name = wide(name), env = environment.name, driver = wide(package.driver_file),
                   data = wide(package.data_file), config = wide(package.config_file), help = wide(package.help_file),
                   monitor = wide(package.monitor_name), datatype = wide(package.datatype);
    DRIVER_INFO_3W info{version,                 driver_name.data(), env.data(),
                        driver.data(),           data.data(),        config.data(),
                        help.empty() ? nullptr : help.data(),        dependents.data(),
                        monitor.empty() ? nullptr : monitor.data(),  datatype.empty() ? nullptr : datatype.data()};
    // A last error of 0 after a failure is replaced, since from_win32 would turn it into S_OK.
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)))
        return GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_INVALID_PARAMETER;
    // The driver's files now lie in its version subfolder; the copies it was added from go.
    if (version != 0) {
        // Version 0 has no subfolder: there the files in the driver folder are the installed ones,
        // so deleting them would remove the driver itself.
        const std::string folder = win32::wide_to_ansi(spooler::driver_directory(environment));
        for (const std::string& file : package.driver_folder_files)
            DeleteFileA((folder + "\\" + file).c_str());
    }
    return ERROR_SUCCESS;
}

}  // namespace

namespace spooler {

HRESULT install_package_driver_version(const char* inf_path, const char* driver_name, const char* environment_name,
                                       DWORD version)
{
    if (driver_name == nullptr || driver_name[0] == 0)
        return from_win32(ERROR_INVALID_PARAMETER);
    const win32::WideArgument name(environment_name);
    const DriverEnvironment* environment = name.ok() ? find_environment(name.get()) : nullptr;
    if (environment == nullptr)
        return from_win32(ERROR_INVALID_ENVIRONMENT);
    // The sentinel must become a real version before the check, which would refuse it: x64 and NT
    // x86 give 3, Windows 4.0 gives 0.
    if (version == kPackageFirstVersion)
        version = environment->versions[0];
    if (!environment_accepts(*environment, version))
        return from_win32(ERROR_INVALID_PARAMETER);
    PackageDriver package;
    DWORD error = find_package_driver(inf_path, *environment, driver_name, package);
    if (error != ERROR_SUCCESS)
        return from_win32(error);
    // The files are put in place before the driver is added, because add_driver passes bare file
    // names that are looked for in the driver folder. A failed commit leaves the driver
    // unregistered.
    const SetupCommitResult copied = setup_CommitQueue(package.queue);
    if (!copied.ok)
        return from_win32(ERROR_FILE_NOT_FOUND);
    return from_win32(add_driver(package, *environment, version, driver_name));
}

}  // namespace spooler

extern "C" HRESULT InstallPrinterDriverFromPackageA(LPCSTR, LPCSTR pszInfPath, LPCSTR pszDriverName,
                                                    LPCSTR pszEnvironment, DWORD)
{
    return spooler::install_package_driver_version(pszInfPath, pszDriverName, pszEnvironment,
                                                   spooler::kPackageFirstVersion);
}

extern "C" HRESULT UploadPrinterDriverPackageA(LPCSTR, LPCSTR pszInfPath, LPCSTR pszEnvironment, DWORD, HWND,
                                               LPSTR pszDestInfPath, ULONG* pcchDestInfPath)
{
    // The environment is checked for existence and plays no further part; the staging below does
    // not depend on it.
    const win32::WideArgument environment_name(pszEnvironment);
    if (!environment_name.ok() || spooler::find_environment(environment_name.get()) == nullptr)
        return from_win32(ERROR_INVALID_ENVIRONMENT);
    if (pszInfPath == nullptr || pszInfPath[0] == 0 || pcchDestInfPath == nullptr)
        return from_win32(ERROR_INVALID_PARAMETER);
    const std::string staged = setup_StageInf(pszInfPath, folder_part(pszInfPath));
    if (staged.empty())
        return from_win32(GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_FILE_NOT_FOUND);
    // The caller's capacity is read before the same variable is overwritten with the needed size.
    // The INF is staged by then, so a call whose buffer is too small has still staged it.
    const ULONG room = *pcchDestInfPath;
    *pcchDestInfPath = static_cast<ULONG>(staged.size() + 1);
    if (pszDestInfPath == nullptr || room < staged.size() + 1)
        return from_win32(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pszDestInfPath, staged.c_str(), staged.size() + 1);
    return S_OK;
}

namespace {

// The null pair ends the table. It stands above g_winspool_install because objects of one source
// file are initialised from top to bottom, and that object's constructor hands the table over.
const win32::BuiltinExport kWinSpoolExports[] = {
    {"InstallPrinterDriverFromPackageA",
     reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&InstallPrinterDriverFromPackageA))},
    {"UploadPrinterDriverPackageA", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&UploadPrinterDriverPackageA))},
    {nullptr, nullptr},
};

// Programs bind the package functions by name from the spooler's "WinSpool.drv".
struct WinSpoolInstall {
    WinSpoolInstall() { win32::register_builtin_module("WinSpool.drv", kWinSpoolExports); }
} g_winspool_install;

}  // namespace
