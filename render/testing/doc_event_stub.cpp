// A stand-in for the user-interface module's document events, installed as a printer's
// config file until that module exists: CREATEDCPRE and RESETDCPRE hand out the DEVMODE the
// rendering module accepts (the printer's default DevmodeBuffer with the application's public
// fields merged, dmDriverExtra 5356 and the trailer), CREATEDCPOST and RESETDCPOST free it;
// every other event answers done.
#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/model/ddd_locale.h"
#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "platform/gdi/printer/doc_event.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

// Plays the part of a printer's user-interface module for the rendering tests. Before a device
// context is created or reset, the event handler builds a DEVMODE from the printer's default and
// the application's own, and passes its pointer back through the output buffer. The buffer then
// belongs to the caller until the matching POST event hands the pointer in again to be freed. The
// process-attach call sets up the locks, the module handle and the locale services beforehand.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Counts what follows the public DEVMODEW, the trailer included, so dmSize plus dmDriverExtra
// covers the whole buffer.
constexpr DWORD kHandedDriverExtra = kDcDevmodeBytes - sizeof(DEVMODEW);

// The DEVMODE of a device context of `printer`, or null.
DEVMODEW* hand_out(HANDLE printer, const DEVMODEW* application)
{
    DddContext* context = ddd_OpenContext(printer);
    if (!context)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(std::calloc(1, kDcDevmodeBytes));
    auto* block = static_cast<BYTE*>(std::calloc(1, kSettingsBlockSize));
    BOOL converted = FALSE;
    // Runs only when both allocations succeeded; otherwise info stays null and the shared cleanup
    // below handles the failure.
    PRINTER_INFO_2W* info =
        bytes && block ? dm_ValidateForPrinter(printer, context, bytes, kDevmodeBufferSize, &converted) : nullptr;
    // The chain stops at the first failure, and its order matters: the merge needs the loaded
    // settings block, and dmDriverExtra is written after the merge so that the merge cannot have
    // the last word on it.
    bool made = info != nullptr && LoadSettingsBlock(printer, block, context) &&
                (!application || MergeDevmode(context, bytes, application, block, printer, HANDLER_VALIDATE) != 0) &&
                dm_WriteNumber(FUNC_DM_DRIVER_EXTRA, bytes, block, kHandedDriverExtra);
    if (made) {
        DcDevmodeTrailer trailer{};
        trailer.trailerSize = sizeof trailer;
        // Stays 0 if the read stores nothing, since its result is not checked.
        LONG paper = 0;
        dm_ReadNumber(FUNC_DM_PAPER_SIZE, bytes, block, &paper);
        trailer.paperSize = trailer.paperNumber = static_cast<WORD>(paper);
        trailer.formDb = static_cast<DWORD>(dme_GetFormDbSetting(context, block));
        trailer.colourEnforced = dme_IsEnforced(FUNC_COLOR_MODE, context->overrides) ? 1 : 0;
        // The trailer sits directly behind the driver's own buffer, at offset kDevmodeBufferSize.
        std::memcpy(bytes + kDevmodeBufferSize, &trailer, sizeof trailer);
    }
    if (info)
        GlobalFree(info);
    // The block and the context are temporary on both paths; the DEVMODE bytes are freed here only
    // on failure.
    std::free(block);
    ddd_CloseContext(context);
    if (!made) {
        std::free(bytes);
        return nullptr;
    }
    return reinterpret_cast<DEVMODEW*>(bytes);
}

}  // namespace

STUB_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    // Thread notices fall through both branches and return TRUE.
    if (reason == DLL_PROCESS_ATTACH) {
        if (!rt_CreateLocks(RT_MODULE_USER_INTERFACE))
            return FALSE;
        SetModuleHandle(module);
        rt_InstallLocaleServices();
    } else if (reason == DLL_PROCESS_DETACH) {
        rt_DeleteLocks();
    }
    return TRUE;
}

STUB_EXPORT int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut)
{
    switch (iEsc) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_RESETDCPRE: {
        if (!pvIn || !pvOut || cbOut < sizeof(DEVMODEW*))
            return DOCUMENTEVENT_FAILURE;
        // The two events wrap the application's DEVMODE differently: one in a structure with a pdm
        // member, the other as a pointer to a pointer. A null DEVMODE is accepted and skips the
        // merge.
        const DEVMODEW* application = iEsc == DOCUMENTEVENT_CREATEDCPRE
                                          ? static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn)->pdm
                                          : *static_cast<DEVMODEW* const*>(pvIn);
        DEVMODEW* handed = hand_out(hPrinter, application);
        if (!handed)
            return DOCUMENTEVENT_FAILURE;
        *static_cast<DEVMODEW**>(pvOut) = handed;
        return DOCUMENTEVENT_SUCCESS;
    }
    // pvIn points to the pointer handed out earlier, which came from calloc and so must go to
    // free.
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
        if (pvIn)
            std::free(*static_cast<DEVMODEW**>(pvIn));
        return DOCUMENTEVENT_SUCCESS;
    default: return DOCUMENTEVENT_SUCCESS;
    }
}
