// The user-interface module of a printer's driver as the spooler loads and calls it.
#include "platform/spooler/driver_ui.h"

#include <algorithm>
#include <cstring>

#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// The printers whose DEVMODE this thread is asking their driver for.
thread_local std::vector<std::u16string> t_devmode_calls;

// Marks a printer as being asked for its DEVMODE while the object lives, so that
// in_driver_devmode_call recognises a call made from inside the driver on the same thread. Nested
// calls form a stack, and the destructor pops on early returns too. A copy would pop an entry it
// did not push, hence the deleted operations.
class DevmodeCall {
public:
    explicit DevmodeCall(const std::u16string& printer_name) { t_devmode_calls.push_back(printer_name); }
    ~DevmodeCall() { t_devmode_calls.pop_back(); }
    DevmodeCall(const DevmodeCall&) = delete;
    DevmodeCall& operator=(const DevmodeCall&) = delete;
};

std::u16string parent_directory(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Asks the driver to convert `in` (null: make its default) into `out`: the size first, then
// the bytes. False when the driver refuses.
bool convert(PFN_DrvConvertDevMode convert_devmode, const std::u16string& printer_name, const DEVMODEW* in,
             DWORD mode, std::vector<BYTE>& out)
{
    std::u16string name = printer_name;
    LONG size = 0;
    // With no output buffer the driver has to fail with ERROR_INSUFFICIENT_BUFFER and leave the
    // needed size. Success, another error or a size below a whole DEVMODEW counts as a refusal.
    if (convert_devmode(name.data(), const_cast<DEVMODEW*>(in), nullptr, &size, mode) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || size < static_cast<LONG>(sizeof(DEVMODEW)))
        return false;
    out.assign(static_cast<std::size_t>(size), 0);
    if (!convert_devmode(name.data(), const_cast<DEVMODEW*>(in), reinterpret_cast<DEVMODEW*>(out.data()), &size,
                         mode))
        return false;
    const auto* made = reinterpret_cast<const DEVMODEW*>(out.data());
    // The record's own header gives its length: dmSize 220 and dmDriverExtra 1000 cut a 1300-byte
    // buffer to 1220. A total below the structure or beyond the buffer is refused, since readers
    // of the result go by those two fields.
    const std::size_t bytes = std::size_t{made->dmSize} + made->dmDriverExtra;
    if (bytes < sizeof(DEVMODEW) || bytes > out.size())
        return false;
    out.resize(bytes);
    return true;
}

}  // namespace

// Goes from printer to driver record to the driver's config file, which is the module loaded. An
// unknown printer, an unknown driver or an empty config file ends the search without loading
// anything.
DriverUi::DriverUi(const std::u16string& printer_name)
{
    const std::optional<PrinterRecord> printer = store_find_printer(printer_name);
    if (!printer)
        return;
    const std::optional<DriverRecord> driver = store_find_driver(printer->driver);
    if (!driver || driver->config_file.empty())
        return;
    module_ = LoadLibraryW(driver->config_file.c_str());
}

DriverUi::~DriverUi()
{
    if (module_ != nullptr) {
        // FreeLibrary may change the last error, so the value left by the driver or set by
        // driver_convert_devmode is carried past it to the caller.
        const DWORD error = GetLastError();
        FreeLibrary(module_);
        SetLastError(error);
    }
}

bool in_driver_devmode_call(const std::u16string& printer_name)
{
    return std::any_of(t_devmode_calls.begin(), t_devmode_calls.end(),
                       [&](const std::u16string& p) { return win32::wide_compare_nocase(p, printer_name) == 0; });
}

// The result is empty both when the driver lacks the entry point and when it refuses, so callers
// cannot tell the two apart.
std::vector<BYTE> driver_default_devmode(const std::u16string& printer_name)
{
    DriverUi ui(printer_name);
    auto convert_devmode = ui.entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    std::vector<BYTE> out;
    if (convert_devmode == nullptr)
        return out;
    DevmodeCall call(printer_name);
    if (!convert(convert_devmode, printer_name, nullptr, CDM_DRIVER_DEFAULT, out))
        out.clear();
    return out;
}

bool driver_convert_devmode(const std::u16string& printer_name, const DEVMODEW* in, std::vector<BYTE>& out)
{
    DriverUi ui(printer_name);
    auto convert_devmode = ui.entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    if (convert_devmode == nullptr) {
        const auto* bytes = reinterpret_cast<const BYTE*>(in);
        // Without the entry point the input passes unchanged, its length taken from its header.
        // `in` must not be null, nor point into `out`, which is refilled while `in` is still being
        // read.
        out.assign(bytes, bytes + in->dmSize + in->dmDriverExtra);
        return true;
    }
    DevmodeCall call(printer_name);
    if (convert(convert_devmode, printer_name, in, CDM_CONVERT, out))
        return true;
    out.clear();
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

bool driver_query_print(HANDLE printer, const std::u16string& printer_name, const std::vector<BYTE>& devmode,
                        std::u16string& reason)
{
    reason.clear();
    DriverUi ui(printer_name);
    auto query = ui.entry<PFN_DevQueryPrintEx>("DevQueryPrintEx");
    if (query == nullptr)
        return true;
    // The driver reads the DEVMODE by its own header: a copy padded to a whole record at least,
    // and to the sizes its header gives, since a job's stored DEVMODE may be cut short.
    std::vector<BYTE> copy = devmode;
    // This first padding keeps the header copy below within bounds.
    if (!copy.empty() && copy.size() < sizeof(DEVMODEW))
        copy.resize(sizeof(DEVMODEW), 0);
    if (!copy.empty()) {
        DEVMODEW head;
        std::memcpy(&head, copy.data(), sizeof head);
        // The maximum keeps the copy from shrinking: 800 stored bytes with dmSize 220 and
        // dmDriverExtra 1000 grow to 1220, while a longer copy keeps its length.
        copy.resize(std::max<std::size_t>(copy.size(), std::size_t{head.dmSize} + head.dmDriverExtra), 0);
    }
    WCHAR text[512] = {};
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer,
                            copy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(copy.data()), text, 512, 0};
    if (query(&info))
        return true;
    // The driver fills this buffer, so the terminator is forced before the text is read as a
    // string.
    text[511] = 0;
    reason = text;
    return false;
}

BOOL driver_printer_event(const std::u16string& printer_name, int event)
{
    DriverUi ui(printer_name);
    auto printer_event = ui.entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
    // A driver without the entry point does not take part in printer events, which counts as
    // success.
    if (printer_event == nullptr)
        return TRUE;
    std::u16string name = printer_name;
    return printer_event(name.data(), event, 0, 0);
}

BOOL driver_upgrade_printer(const std::u16string& printer_name, const std::u16string& old_driver_directory)
{
    DriverUi ui(printer_name);
    auto upgrade = ui.entry<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
    if (upgrade == nullptr)
        return TRUE;
    // The structure takes writable pointers, so the driver is given copies and the caller's
    // strings stay untouched.
    std::u16string name = printer_name, directory = old_driver_directory;
    DRIVER_UPGRADE_INFO_1 info{name.data(), directory.data()};
    return upgrade(1, reinterpret_cast<LPBYTE>(&info));
}

// "C:\D\3\UI.DLL" gives "C:\D\3"; a path without a separator gives an empty string.
std::u16string driver_directory_of(const std::u16string& driver_path) { return parent_directory(driver_path); }

}  // namespace spooler
