// Printer DCs: CreateDCW opens one printer handle for the DC, loads the printer's
// user-interface module (the driver record's config file) and rendering module (its driver
// path), and enables a PDEV and its surface; ResetDCW enables a new PDEV in place of the old
// one; DeleteDC gives everything back.
#include <algorithm>
#include <cstring>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/printer/printer_device.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// A spooler record fetched with the two-call size protocol; empty when the call fails.
template <typename Call>
std::vector<BYTE> fetch(Call call)
{
    // The first call has no room for a record and is made only for its size answer, so its result
    // is ignored. A size still at 0 means the spooler had nothing to report.
    DWORD needed = 0;
    call(nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    // The buffer has the size of the first answer, so a record that outgrew it in between makes
    // this call fail and the result empty.
    if (!call(buffer.data(), needed, &needed))
        return {};
    // Pointers inside a spooler record point into this same buffer. Returning the vector keeps its
    // heap block, so they stay valid as long as the caller keeps the vector.
    return buffer;
}

std::vector<WCHAR> writable(const std::u16string& text)
{
    std::vector<WCHAR> out(text.begin(), text.end());
    // The text's own range leaves out the terminating zero, so it is added: "WINSPOOL" becomes 9
    // elements.
    out.push_back(0);
    return out;
}

// Keeps the first error of a failure while the rest is given back.
class ErrorKeeper {
public:
    // The error is read at construction, so the object must be declared before the first cleanup
    // call of its block. The destructor writes it back after that cleanup, and an error of 0
    // becomes ERROR_INVALID_PARAMETER so that a failure is not reported as success.
    ErrorKeeper() : error_(GetLastError()) {}
    ~ErrorKeeper() { SetLastError(error_ != ERROR_SUCCESS ? error_ : ERROR_INVALID_PARAMETER); }

private:
    DWORD error_;
};

// Disables a PDEV: its surface first, then the PDEV, then GDI's record of it.
void disable_device(DriverModule& driver, DeviceState& device)
{
    // Each part is given back only if it was made, so this also serves a device whose enabling
    // stopped halfway.
    if (device.surface)
        if (auto disable_surface = driver_function<PFN_DrvDisableSurface>(driver, INDEX_DrvDisableSurface))
            disable_surface(device.dhpdev);
    if (device.dhpdev)
        if (auto disable_pdev = driver_function<PFN_DrvDisablePDEV>(driver, INDEX_DrvDisablePDEV))
            disable_pdev(device.dhpdev);
    if (device.hdev)
        remove(device.hdev, Kind::Device);
    // Clearing the handles makes a second call on the same state do nothing.
    device = DeviceState{};
}

// Enables a PDEV for a DEVMODE (DrvEnablePDEV, DrvCompletePDEV, DrvEnableSurface); false with
// the last error set, nothing left enabled.
bool enable_device(PrinterDevice& printer, const std::u16string& port, DEVMODEW* devmode, DeviceState& device)
{
    DriverModule& driver = *printer.driver;
    auto enable_pdev = driver_function<PFN_DrvEnablePDEV>(driver, INDEX_DrvEnablePDEV);
    auto enable_surface = driver_function<PFN_DrvEnableSurface>(driver, INDEX_DrvEnableSurface);
    // Both entry points are checked before anything is made, so this failure has nothing to undo.
    if (!enable_pdev || !enable_surface) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    device = DeviceState{};
    // GDI's device record is made first because DrvEnablePDEV is given its handle.
    device.hdev = static_cast<HDEV>(add(std::make_unique<Device>()));
    std::vector<WCHAR> port_name = writable(port);
    std::vector<WCHAR> device_name = writable(printer.name);
    // An error left from earlier work must not be taken for the driver's. If the driver fails
    // without setting one, ErrorKeeper finds 0 and reports ERROR_INVALID_PARAMETER.
    SetLastError(ERROR_SUCCESS);
    device.dhpdev = enable_pdev(devmode, port_name.data(), HS_DDI_MAX, device.patterns, sizeof device.caps,
                                reinterpret_cast<ULONG*>(&device.caps), sizeof device.info, &device.info, device.hdev,
                                device_name.data(), printer.printer);
    if (!device.dhpdev) {
        ErrorKeeper keep;
        // No PDEV and no surface exist yet, so this removes just the device record.
        disable_device(driver, device);
        return false;
    }
    // The record gets the driver's PDEV handle and its DrvCopyBits before the driver is called
    // again with this device.
    with<Device>(device.hdev, Kind::Device, [&](Device& d) {
        d.dhpdev = device.dhpdev;
        d.copy_bits = driver_function<PFN_DrvCopyBits>(driver, INDEX_DrvCopyBits);
    });
    if (auto complete = driver_function<PFN_DrvCompletePDEV>(driver, INDEX_DrvCompletePDEV))
        complete(device.dhpdev, device.hdev);
    device.surface = enable_surface(device.dhpdev);
    SURFOBJ* surface = device.surface ? surface_object(device.surface) : nullptr;
    if (!surface) {
        ErrorKeeper keep;
        // A handle without a surface object counts as no surface. Clearing it keeps disable_device
        // from calling DrvDisableSurface, while the PDEV is still disabled.
        device.surface = nullptr;
        disable_device(driver, device);
        return false;
    }
    // A surface the driver did not associate is the PDEV's all the same, with no hooks.
    if (!surface->hdev)
        EngAssociateSurface(device.surface, device.hdev, 0);
    // A default palette that cannot be read leaves the plain ColourFormat and does not fail the
    // device. The result is kept twice, here and in GDI's record.
    if (!palette_format(device.info.hpalDefault, &device.colours))
        device.colours = ColourFormat{};
    with<Device>(device.hdev, Kind::Device, [&](Device& d) { d.colours = device.colours; });
    return true;
}

// What the printer's record says of its port and default DEVMODE.
struct PrinterFacts {
    std::u16string port;
    std::vector<BYTE> devmode;
};

PrinterFacts printer_facts(HANDLE printer)
{
    // Port and DEVMODE are copied out because the record they lie in ends with this function. A
    // failed fetch leaves both empty.
    PrinterFacts facts;
    std::vector<BYTE> info = fetch([&](LPBYTE b, DWORD size, LPDWORD needed) {
        return GetPrinterW(printer, 2, b, size, needed);
    });
    if (info.empty())
        return facts;
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (record->pPortName)
        facts.port = record->pPortName;
    if (const DEVMODEW* dm = record->pDevMode) {
        // The stored DEVMODE is taken only within the bytes the spooler handed over.
        const auto* bytes = reinterpret_cast<const BYTE*>(dm);
        // The copy stops at the end of the fetched buffer. With dmSize 220 and dmDriverExtra 4000
        // the claim is 4220 bytes; if 300 remain in the buffer, 300 are copied. A DEVMODE that
        // does not reach dmFields by both counts is left out.
        const std::size_t held = static_cast<std::size_t>(info.data() + info.size() - bytes);
        const std::size_t claimed = static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra;
        if (held >= offsetof(DEVMODEW, dmFields) && claimed >= offsetof(DEVMODEW, dmFields))
            facts.devmode.assign(bytes, bytes + std::min(claimed, held));
    }
    return facts;
}

// Gives back what a printer device holds besides its PDEV.
void release_printer(PrinterDevice& printer)
{
    driver_module_release(printer.driver);
    printer.driver = nullptr;
    if (printer.ui_module)
        FreeLibrary(printer.ui_module);
    printer.ui_module = nullptr;
    // The function lies in the module just unloaded, so the pointer goes with it and
    // raise_document_event finds no module.
    printer.document_event = nullptr;
    if (printer.printer)
        ClosePrinter(printer.printer);
    printer.printer = nullptr;
}

}  // namespace

int raise_document_event(PrinterDevice& printer, HDC dc, int event, ULONG in_size, PVOID in, ULONG out_size,
                         PVOID out)
{
    // UNSUPPORTED differs from FAILURE, and callers here stop only on FAILURE, so a printer
    // without a module goes on as if the event had been allowed.
    if (!printer.document_event)
        return DOCUMENTEVENT_UNSUPPORTED;
    // The module's own calls from inside an event (escapes, the pages it adds for its marks)
    // are its work, not the application's: they raise no event of their own.
    if (printer.in_event)
        return DOCUMENTEVENT_UNSUPPORTED;
    printer.in_event = true;
    const int answer = printer.document_event(printer.printer, dc, event, in_size, in, out_size, out);
    printer.in_event = false;
    return answer;
}

bool printer_dc(HDC dc, Dc** d, PrinterDevice** printer)
{
    // Both outputs are set only on success. The device pointer is borrowed: the DC keeps owning
    // it, and it ends with delete_printer_dc.
    Dc* found = find_dc(dc);
    if (!found || !found->printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    *d = found;
    *printer = found->printer.get();
    return true;
}

HDC create_printer_dc(LPCWSTR device, const DEVMODEW* devmode)
{
    auto printer = std::make_unique<PrinterDevice>();
    if (!OpenPrinterW(const_cast<LPWSTR>(device), &printer->printer, nullptr))
        return nullptr;
    // The driver's paths are read from this buffer down to driver_module_acquire, so it has to
    // live through the whole function.
    std::vector<BYTE> driver_info = fetch([&](LPBYTE b, DWORD size, LPDWORD needed) {
        return GetPrinterDriverW(printer->printer, nullptr, 2, b, size, needed);
    });
    const auto* driver_record = reinterpret_cast<const DRIVER_INFO_2W*>(driver_info.data());
    if (!driver_record || !driver_record->pDriverPath) {
        ErrorKeeper keep;
        release_printer(*printer);
        return nullptr;
    }
    printer->name = device;
    // A driver may name no config file, and its DC then raises no events. A file that is named but
    // does not load fails the creation.
    if (driver_record->pConfigFile && driver_record->pConfigFile[0]) {
        printer->ui_module = LoadLibraryW(driver_record->pConfigFile);
        if (!printer->ui_module) {
            ErrorKeeper keep;
            release_printer(*printer);
            return nullptr;
        }
        printer->document_event =
            win32::proc_as<PFN_DrvDocumentEvent>(GetProcAddress(printer->ui_module, "DrvDocumentEvent"));
    }
    PrinterFacts facts = printer_facts(printer->printer);
    printer->port = facts.port;
    // The application's DEVMODE goes before the printer's own; with neither, it is null. It can
    // point into facts, which must therefore outlive enable_device.
    DEVMODEW* initial = devmode ? const_cast<DEVMODEW*>(devmode)
                                : facts.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(facts.devmode.data());

    // The user-interface module may hand out the DEVMODE the DC is made with.
    std::vector<WCHAR> driver_name = writable(u"WINSPOOL");
    std::vector<WCHAR> device_name = writable(printer->name);
    DOCEVENT_CREATEDCPRE pre{driver_name.data(), device_name.data(), initial, FALSE};
    DEVMODEW* handed = nullptr;
    // This event comes before the rendering module is loaded, because its answer decides the
    // DEVMODE of the PDEV and may refuse the DC. No DC exists yet, so the handle is null.
    const int prepared =
        raise_document_event(*printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handed, &handed);
    // After a failure past CREATEDCPRE the module frees what it handed out and drops its record.
    auto fail_after_pre = [&](HDC made) {
        // The error is kept first, since the events and releases below may change it. The events
        // must precede release_printer, which unloads the module that receives them.
        ErrorKeeper keep;
        if (prepared != DOCUMENTEVENT_FAILURE)
            raise_document_event(*printer, made, DOCUMENTEVENT_CREATEDCPOST, sizeof handed, &handed, 0, nullptr);
        raise_document_event(*printer, made, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
        release_printer(*printer);
        return static_cast<HDC>(nullptr);
    };
    if (prepared == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return fail_after_pre(nullptr);
    }
    printer->driver = driver_module_acquire(driver_record->pDriverPath);
    if (!printer->driver)
        return fail_after_pre(nullptr);
    // What the module handed out wins over the initial DEVMODE. On failure enable_device has
    // already undone its own work, so only the events and modules are left.
    if (!enable_device(*printer, printer->port, handed ? handed : initial, printer->device))
        return fail_after_pre(nullptr);

    auto dc = std::make_unique<Dc>();
    dc->palette = default_palette();
    // Ownership moves to the DC and then to the handle table, so this plain pointer serves the
    // rest of the function.
    PrinterDevice* kept = printer.get();
    dc->printer = std::move(printer);
    HDC made = static_cast<HDC>(add(std::move(dc)));
    if (raise_document_event(*kept, made, DOCUMENTEVENT_CREATEDCPOST, sizeof handed, &handed, 0, nullptr) ==
        DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        ErrorKeeper keep;
        raise_document_event(*kept, made, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
        // The PDEV goes while its driver module is still loaded. The DC is removed last because it
        // owns the device used until then.
        disable_device(*kept->driver, kept->device);
        release_printer(*kept);
        remove(made, Kind::Dc);
        return nullptr;
    }
    return made;
}

void delete_printer_dc(HDC dc, Dc& d)
{
    PrinterDevice& printer = *d.printer;
    // An open document is ended first, as that needs the PDEV, the modules and the printer handle.
    // The abort is forced, so a failing event cannot stop the deletion.
    if (printer.document)
        abort_document(dc, printer, true);
    raise_document_event(printer, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    drawing_forget_realizations(*d.drawing);
    disable_device(*printer.driver, printer.device);
    release_printer(printer);
    d.printer.reset();
}

bool printer_draw_target(Dc& dc, DrawTarget* target)
{
    PrinterDevice* printer = dc.printer.get();
    SURFOBJ* surface = printer ? surface_object(printer->device.surface) : nullptr;
    if (!surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const DriverModule& driver = *printer->driver;
    // The target borrows: its colours and patterns point into the printer's device state and hold
    // only as long as this PDEV. Driver functions that the DRVFN table lacks are null in it.
    target->surface = surface;
    target->hooks = surface_hooks(printer->device.surface);
    target->caps = printer->device.info.flGraphicsCaps;
    target->colours = &printer->device.colours;
    target->hatch_patterns = printer->device.patterns;
    target->stroke = driver_function<PFN_DrvStrokePath>(driver, INDEX_DrvStrokePath);
    target->fill = driver_function<PFN_DrvFillPath>(driver, INDEX_DrvFillPath);
    target->stroke_and_fill = driver_function<PFN_DrvStrokeAndFillPath>(driver, INDEX_DrvStrokeAndFillPath);
    target->bit_blt = driver_function<PFN_DrvBitBlt>(driver, INDEX_DrvBitBlt);
    target->copy_bits = driver_function<PFN_DrvCopyBits>(driver, INDEX_DrvCopyBits);
    target->realize = driver_function<PFN_DrvRealizeBrush>(driver, INDEX_DrvRealizeBrush);
    target->text_out = driver_function<PFN_DrvTextOut>(driver, INDEX_DrvTextOut);
    target->stretch_blt = driver_function<PFN_DrvStretchBlt>(driver, INDEX_DrvStretchBlt);
    target->stretch_blt_rop = driver_function<PFN_DrvStretchBltROP>(driver, INDEX_DrvStretchBltROP);
    target->dpi_x = static_cast<LONG>(printer->device.caps.ulLogPixelsX);
    target->dpi_y = static_cast<LONG>(printer->device.caps.ulLogPixelsY);
    return true;
}

}  // namespace gdi

using namespace gdi;

extern "C" HDC ResetDCW(HDC dc, const DEVMODEW* devmode)
{
    Dc* d = nullptr;
    PrinterDevice* printer = nullptr;
    if (!printer_dc(dc, &d, &printer))
        return nullptr;
    // The event takes the address of a DEVMODE pointer, so its input size is that of a pointer,
    // not of the DEVMODE.
    DEVMODEW* asked = const_cast<DEVMODEW*>(devmode);
    DEVMODEW* handed = nullptr;
    if (raise_document_event(*printer, dc, DOCUMENTEVENT_RESETDCPRE, sizeof asked, &asked, sizeof handed, &handed) ==
        DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    // The new PDEV is built beside the old one, which stays untouched until the new one is
    // accepted. A failed reset therefore leaves the DC as it was.
    DeviceState fresh;
    bool reset = enable_device(*printer, printer->port, handed ? handed : asked, fresh);
    if (reset) {
        auto reset_pdev = driver_function<PFN_DrvResetPDEV>(*printer->driver, INDEX_DrvResetPDEV);
        // The driver sees both PDEVs enabled in this call, old one first. DrvResetPDEV is
        // optional; without it the new PDEV is taken as it is.
        if (reset_pdev && !reset_pdev(printer->device.dhpdev, fresh.dhpdev)) {
            ErrorKeeper keep;
            disable_device(*printer->driver, fresh);
            reset = false;
        }
    }
    if (reset) {
        drawing_forget_realizations(*d->drawing);
        disable_device(*printer->driver, printer->device);
        // DeviceState has plain handles and no destructor, so copying it hands the PDEV over and
        // fresh needs no cleanup.
        printer->device = fresh;
    }
    // The module frees what it handed out, whether the reset was made or not.
    const DWORD error = GetLastError();
    const int posted =
        raise_document_event(*printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof handed, &handed, 0, nullptr);
    if (!reset) {
        SetLastError(error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (posted == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    return dc;
}
