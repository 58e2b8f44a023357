// AddPrinterDriverW and GetPrinterDriverW over the driver store: a printer's driver by its name.
// An added driver's files named bare and found in its environment's driver folder are copied
// into the version subfolder, and the driver gets its key in the environment's registry tree.
#include "platform/setup/file_queue.h"
#include "platform/spooler/driver_environments.h"
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/record_packer.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

// A null text and an empty one become the same empty string, which DriverFiles::place hands back
// untouched, so an optional file name may be missing.
std::u16string text_or_empty(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

// The names of a zero-separated list ended by an empty name.
std::vector<std::u16string> names_of(LPCWSTR list)
{
    std::vector<std::u16string> out;
    // Each step skips the name just read and its zero: for "a\0bc\0\0" the reads are at 0 and 2,
    // and the zero at 5 ends the loop. A null list gives no names.
    for (LPCWSTR at = list; at != nullptr && *at != 0; at += out.back().size() + 1) out.emplace_back(at);
    return out;
}

// The reverse of names_of, with the final empty name included: {a, bc} gives a, 0, b, c, 0, 0, six
// characters. No names give a single zero, so the result has at least one character, which
// write_driver_key relies on when it drops the last.
std::u16string names_list(const std::vector<std::u16string>& names)
{
    std::u16string out;
    for (const std::u16string& n : names) out += n + u'\0';
    return out + u'\0';
}

bool file_present(const std::u16string& path)
{
    // A directory of that name does not count as the file.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Where the driver's files go: a bare name found in the driver folder is queued for the version
// subfolder, one already there is named there, any other stays as given.
class DriverFiles {
public:
    // installed_ is built from folder_, so folder_ must stay declared first: members are
    // initialised in the order of their declaration, not of this list.
    DriverFiles(const spooler::DriverEnvironment& environment, DWORD version)
        : folder_(spooler::driver_directory(environment)), installed_(folder_ + spooler::version_subfolder(version))
    {
    }

    std::u16string place(const std::u16string& name)
    {
        // A name with a separator or a drive colon already says where it is, and an empty one
        // stands for a file the caller did not give.
        if (name.empty() || folder_.empty() || name.find_first_of(u"\\/:") != std::u16string::npos)
            return name;
        if (installed_ == folder_)  // no version subfolder: the driver folder is where it stays
            return file_present(folder_ + u"\\" + name) ? folder_ + u"\\" + name : name;
        // The driver folder is looked at before the subfolder, so a file put there is queued even
        // when the subfolder already holds one of that name.
        if (file_present(folder_ + u"\\" + name)) {
            const std::string ansi = win32::wide_to_ansi(name);
            setup_QueueCopy(queue_, win32::wide_to_ansi(folder_), ansi, win32::wide_to_ansi(installed_), ansi);
            // The file may not be there yet: the path can be relied on only once commit has
            // succeeded.
            return installed_ + u"\\" + name;
        }
        return file_present(installed_ + u"\\" + name) ? installed_ + u"\\" + name : name;
    }

    // Copies what was queued; false with the last error set.
    bool commit() const
    {
        // With nothing to copy, the last error is left as it was.
        if (queue_.copies.empty())
            return true;
        if (setup_CommitQueue(queue_).ok)
            return true;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }

private:
    std::u16string folder_;
    std::u16string installed_;
    SetupFileQueue queue_;
};

void set_text(HKEY key, const char16_t* name, const std::u16string& text, DWORD type = REG_SZ)
{
    // The size is in bytes and counts the closing zero: "RAW" is 4 characters, 8 bytes.
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

// The driver's key below its environment, with the values the spooler keeps there.
bool write_driver_key(const spooler::DriverEnvironment& environment, const spooler::DriverRecord& driver)
{
    HKEY key = nullptr;
    const std::u16string path = spooler::driver_key(environment, driver.version, driver.name);
    // An existing key is opened rather than refused, so adding the same driver and version again
    // writes over its values.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    set_text(key, u"Driver", driver.driver_path);
    set_text(key, u"Data File", driver.data_file);
    set_text(key, u"Configuration File", driver.config_file);
    set_text(key, u"Help File", driver.help_file);
    set_text(key, u"Monitor", driver.monitor_name);
    set_text(key, u"Datatype", driver.default_datatype);
    // For {a, bc} five characters are left after the pop, and set_text counts the string's own
    // zero as the sixth.
    std::u16string files = names_list(driver.dependent_files);
    files.pop_back();  // the value's own terminator ends the list
    set_text(key, u"Dependent Files", files, REG_MULTI_SZ);
    RegSetValueExW(key, u"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&driver.version), sizeof(DWORD));
    RegCloseKey(key);
    return true;
}

}  // namespace

// The steps that change nothing come first: the record is checked, the final paths are worked out
// and the copies queued. Then the files are copied, the driver is stored and its key written, and
// last the printers that use it are upgraded.
extern "C" BOOL AddPrinterDriverW(LPWSTR, DWORD Level, LPBYTE pDriverInfo)
{
    // The level decides how much of the record may be read, so it is checked before the record is
    // touched.
    if (Level != 2 && Level != 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(pDriverInfo);
    // The name, the driver file and the data file are required; the configuration file may be null
    // and is then kept as an empty text.
    if (!info || !info->pName || !info->pName[0] || !info->pDriverPath || !info->pDataFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const spooler::DriverEnvironment* environment = spooler::find_environment(info->pEnvironment);
    if (environment == nullptr) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    if (!spooler::environment_accepts(*environment, info->cVersion)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DriverFiles files(*environment, info->cVersion);
    spooler::DriverRecord driver;
    driver.name = info->pName;
    driver.environment = environment->name;
    driver.version = info->cVersion;
    driver.driver_path = files.place(info->pDriverPath);
    driver.data_file = files.place(info->pDataFile);
    driver.config_file = files.place(text_or_empty(info->pConfigFile));
    if (Level == 3) {
        // The level-3 record begins with the level-2 one.
        auto* more = reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
        driver.help_file = files.place(text_or_empty(more->pHelpFile));
        for (const std::u16string& name : names_of(more->pDependentFiles))
            driver.dependent_files.push_back(files.place(name));
        driver.monitor_name = text_or_empty(more->pMonitorName);
        driver.default_datatype = text_or_empty(more->pDefaultDataType);
    }
    // Copying before storing means that a failed copy leaves the store and the registry as they
    // were.
    if (!files.commit())
        return FALSE;
    // This has to come before the put: a later lookup could find the record just stored, and the
    // old driver's directory would be lost.
    const std::optional<spooler::DriverRecord> replaced = spooler::store_find_driver(driver.name, driver.environment);
    if (!spooler::store_put_driver(driver))
        return FALSE;
    if (!write_driver_key(*environment, driver)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Printers of a replaced driver are brought to the new one by the new driver itself.
    if (replaced) {
        const std::u16string old_directory = spooler::driver_directory_of(replaced->driver_path);
        // store_printers returns a copy and has let go of the store's lock, so an upgrade may
        // change printers while the loop runs.
        for (const spooler::PrinterRecord& printer : spooler::store_printers())
            if (lstrcmpiW(printer.driver.c_str(), driver.name.c_str()) == 0)
                spooler::driver_upgrade_printer(printer.name, old_directory);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// The way goes from the handle to the printer's name, and from the printer's present record to its
// driver. A driver changed through SetPrinterW is therefore seen through a handle opened earlier.
extern "C" BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                  LPDWORD pcbNeeded)
{
    std::optional<spooler::PrinterHandle> handle = spooler::printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != spooler::PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Level < 1 || Level > 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::optional<spooler::PrinterRecord> printer = spooler::store_find_printer(handle->name);
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(printer->driver);
    if (!driver) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    // Indexed by Level; the zero only fills the place of level 0, which is refused above.
    static const DWORD kFixed[] = {0, sizeof(DRIVER_INFO_1W), sizeof(DRIVER_INFO_2W), sizeof(DRIVER_INFO_3W)};
    spooler::RecordPacker packer(pDriverInfo, cbBuf, kFixed[Level]);
    if (Level == 1) {
        DRIVER_INFO_1W info{};
        info.pName = packer.text(driver->name);
        if (LPBYTE fixed = packer.fixed(0))
            std::memcpy(fixed, &info, sizeof info);
    } else {
        // DRIVER_INFO_3W begins with the fields of DRIVER_INFO_2W, so one record serves both
        // levels. Level 2 copies out only the front part, since the packer was given no more than
        // that as its fixed size.
        DRIVER_INFO_3W info{};
        info.cVersion = driver->version;
        info.pName = packer.text(driver->name);
        info.pEnvironment = packer.text(driver->environment);
        info.pDriverPath = packer.text(driver->driver_path);
        info.pDataFile = packer.text(driver->data_file);
        info.pConfigFile = packer.text(driver->config_file);
        if (Level == 3) {
            info.pHelpFile = packer.text(driver->help_file);
            // The blob's size is in bytes and takes in the zeros: {a, bc} is 6 characters, 12
            // bytes. A driver without dependent files gives a single zero, an empty list.
            const std::u16string files = names_list(driver->dependent_files);
            info.pDependentFiles = static_cast<LPWSTR>(
                packer.blob(files.data(), static_cast<DWORD>(files.size() * sizeof(WCHAR)), alignof(WCHAR)));
            info.pMonitorName = driver->monitor_name.empty() ? nullptr : packer.text(driver->monitor_name);
            info.pDefaultDataType = packer.text(driver->default_datatype);
        }
        if (LPBYTE fixed = packer.fixed(0))
            std::memcpy(fixed, &info, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
    }
    // The size is reported on success and on a short buffer alike, so a caller can ask first and
    // call again with that much.
    if (pcbNeeded)
        *pcbNeeded = packer.needed();
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}
