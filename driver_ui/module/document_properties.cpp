// DrvDocumentProperties and DrvAdvancedDocumentProperties, and the DEVMODE they answer
// without a sheet (DocPropsNoUI).
#include "driver_ui/module/document_properties.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_version.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/module/export_bracket.h"
#include "driver_ui/module/public_devmode.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "settings_items/item_types.h"

namespace {

// On: an output of the global heap takes as much as its block holds.
constexpr WORD kSizeByGlobalBlock = 1341;

constexpr WORD kMergeFromCaller = 2;
constexpr DWORD kTraceDevmodes = 0x40000;
constexpr LONG kIdOk = 1;
constexpr LONG kIdCancel = 2;
// DM_PROMPT in this mode is what sends DrvAdvancedDocumentProperties to the document sheet.
constexpr DWORD kAdvancedMode = DM_PROMPT | DM_COPY | DM_ADVANCED;

// The model context, the whole DEVMODE buffer and the settings block of one answer.
struct NoUiBuffers {
    DddContext* context = nullptr;
    void* devmode = nullptr;
    std::vector<BYTE> settings = std::vector<BYTE>(kSettingsBlockSize, 0);
    // Covers each early return of DocPropsNoUI once the buffers exist; either pointer may still be
    // null.
    ~NoUiBuffers()
    {
        if (devmode != nullptr)
            GlobalFree(devmode);
        if (context != nullptr)
            ddd_CloseContext(context);
    }
};

bool read_number(const void* devmode, WORD func_id, LONG* out) { return dm_ReadNumber(func_id, devmode, nullptr, out); }

// The items of a DEVMODE for the trace, read from a copy of the bytes it claims, so that
// nothing past a caller's short DEVMODE is read.
void trace_devmode(LPCWSTR title, const DEVMODEW* devmode, DWORD bytes)
{
    if (devmode == nullptr)
        return;
    std::vector<BYTE> copy(kDevmodeBufferSize, 0);
    // A claim of 5000 bytes copies 1576; a claim of 220 copies 220, and the rest of the zeroed
    // copy reads as 0.
    std::memcpy(copy.data(), devmode, std::min<DWORD>(bytes, kDriverDevmodeBytes));
    log_DumpItems(kTraceDevmodes, title, copy.data(), nullptr);
}

DWORD claimed_bytes(const DEVMODEW* devmode)
{
    const DEVMODEW public_part = CopyPublicDevmode(devmode);
    // A dmSize of 220 with a dmDriverExtra of 1356 claims 1576 bytes.
    return devmode != nullptr ? DWORD{public_part.dmSize} + public_part.dmDriverExtra : 0;
}

// How much of the driver's DEVMODE the output gets. The size of an output block of the
// global heap is known: one under 1576 bytes takes only the public part, and one under that
// nothing. For any other output the input tells: a caller that handed no driver part keeps none.
LONG copy_length(DddContext* context, const void* devmode, const void* settings, const DEVMODEW* in,
                 const void* out)
{
    // GlobalSize sets the last error when the output is no block of the global heap, so the
    // caller's value is kept around the probe.
    const DWORD error = GetLastError();
    const SIZE_T block = GlobalSize(const_cast<void*>(out));
    SetLastError(error);
    // A size of 0 means the block is unknown and skips the size tests. Known blocks: 219 bytes
    // fail, 220 to 1575 get 220 bytes, and 1576 or more go on to the tests below.
    if (block != 0 && block < static_cast<SIZE_T>(kPublicDevmodeOnlyBytes))
        return -1;
    if (block != 0 && block < static_cast<SIZE_T>(kDriverDevmodeBytes))
        return kPublicDevmodeOnlyBytes;
    LONG by_block = 0;
    if (block != 0 && dm_ReadNumber(kSizeByGlobalBlock, devmode, settings, &by_block) && by_block != 0)
        return kDriverDevmodeBytes;
    // The input's version and size must both be accepted before its dmDriverExtra counts. With no
    // input, or one that is refused, the whole 1576 bytes are copied, so such a caller must have
    // room for them.
    if (in != nullptr && InvokeSettingHandler(context, FUNC_DM_SPEC_VERSION, in, nullptr, HANDLER_VALIDATE) &&
        InvokeSettingHandler(context, FUNC_DM_SIZE, in, nullptr, HANDLER_VALIDATE)) {
        LONG extra = 0;
        // An extra size that cannot be read is treated like 0: only the public part is copied.
        return !read_number(in, FUNC_DM_DRIVER_EXTRA, &extra) || extra == 0 ? kPublicDevmodeOnlyBytes : kDriverDevmodeBytes;
    }
    return kDriverDevmodeBytes;
}

}  // namespace

void CarryColorRequest(const DEVMODEW* in, void* out)
{
    if (in == nullptr || out == nullptr || !IsWin8OrLater())
        return;
    const DEVMODEW public_part = CopyPublicDevmode(in);
    // dmColor lies at offset 92 and takes two bytes, so a dmSize under 94 does not reach it and
    // its value must not be used.
    if (public_part.dmSize < offsetof(DEVMODEW, dmColor) + sizeof(public_part.dmColor) ||
        (public_part.dmFields & DM_COLOR) == 0)
        return;
    const SHORT color = public_part.dmColor;
    dm_SetValue(FUNC_DM_COLOR, out, nullptr, 2, sizeof color, &color);
}

// Works in buffers of its own: the printer's validated DEVMODE is loaded, the caller's input
// merged over it, and only then is the output written. Each failure returns before that copy and
// leaves pdmOut as it was.
LONG DocPropsNoUI(DOCUMENTPROPERTYHEADER* header)
{
    if (header == nullptr)
        return -1;
    // Set before the first return, so a size query gets the size in the header as well as in the
    // result.
    header->cbOut = kDriverDevmodeBytes;
    if (header->fMode == 0 || header->pdmOut == nullptr)
        return kDriverDevmodeBytes;
    // With neither flag there is nothing to write, so the call succeeds without opening the
    // printer's model.
    if ((header->fMode & (DM_UPDATE | DM_COPY)) == 0)
        return 1;
    NoUiBuffers buffers;
    buffers.context = ddd_OpenContext(header->hPrinter);
    buffers.devmode = GlobalAlloc(GPTR, kDevmodeBufferSize);
    BOOL converted = FALSE;
    // A missing context or buffer skips the validation and joins its failure in one null test.
    PRINTER_INFO_2W* info = buffers.context == nullptr || buffers.devmode == nullptr
                                ? nullptr
                                : dm_ValidateForPrinter(header->hPrinter, buffers.context, buffers.devmode,
                                                        header->cbOut, &converted);
    if (info == nullptr)
        return -1;
    // The printer information serves only as the sign of success; the DEVMODE needed is already in
    // the buffer.
    GlobalFree(info);
    if (!LoadSettingsBlock(header->hPrinter, buffers.settings.data(), buffers.context))
        return -1;
    const DEVMODEW* in = header->pdmIn;
    // An input whose size is refused is passed over, not failed: the caller then gets the
    // printer's own DEVMODE.
    if (in != nullptr && (header->fMode & DM_USER_DEFAULT) == 0 &&
        InvokeSettingHandler(buffers.context, FUNC_DM_SIZE, in, nullptr, HANDLER_VALIDATE)) {
        if (!MergeDevmode(buffers.context, buffers.devmode, in, buffers.settings.data(), header->hPrinter,
                          kMergeFromCaller))
            return -1;
        // Must follow the merge, so that the colour asked for has the last word over what the
        // merge left in the buffer.
        CarryColorRequest(in, buffers.devmode);
    }
    const LONG length = copy_length(buffers.context, buffers.devmode, buffers.settings.data(), in, header->pdmOut);
    if (length < 0) {
        // Tells the caller that the output block is too small, as opposed to the other -1 answers,
        // which set no error here.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    std::memcpy(header->pdmOut, buffers.devmode, static_cast<std::size_t>(length));
    // The copied public part still carries the driver part's size. Left so, a reader would look
    // for driver data past the 220 bytes that were written.
    if (length != kDriverDevmodeBytes) {
        const WORD no_extra = 0;  // the output too may lie at any address
        std::memcpy(reinterpret_cast<BYTE*>(header->pdmOut) + offsetof(DEVMODEW, dmDriverExtra), &no_extra,
                    sizeof no_extra);
    }
    trace_devmode(u"<INPUT  DEVMODE>", in, claimed_bytes(in));
    trace_devmode(u"<OUTPUT DEVMODE>", header->pdmOut, static_cast<DWORD>(length));
    return 1;
}

LONG DocumentPropertiesEntry(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out, DEVMODEW* in,
                             DWORD mode)
{
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, device_name, in, out, 0, mode};
    if ((mode & DM_PROMPT) != 0)
        return ShowDocumentSheet(parent, &header);
    return DocPropsNoUI(&header);
}

extern "C" LONG DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out, DEVMODEW* in,
                                      DWORD mode)
{
    export_enter(u"DrvDocumentProperties");
    LONG result = kDriverDevmodeBytes;
    if (mode != 0 && out != nullptr) {
        result = DocumentPropertiesEntry(parent, printer, device_name, out, in, mode);
        // Maps 1 to 1, 0 (cancelled) to 2 and leaves -1 as it is, because the spooler expects IDOK
        // or IDCANCEL here.
        result = result > 0 ? kIdOk : result == 0 ? kIdCancel : result;
    }
    export_leave(u"DrvDocumentProperties RetValue = %d", result, true);
    return result;
}

extern "C" LONG DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out,
                                              DEVMODEW* in)
{
    export_enter(u"DrvAdvancedDocumentProperties");
    LONG result = kDriverDevmodeBytes;
    // Unlike DrvDocumentProperties, cancel (0) and failure (-1) are not told apart: both answer
    // FALSE.
    if (out != nullptr)
        result = DocumentPropertiesEntry(parent, printer, device_name, out, in, kAdvancedMode) > 0 ? TRUE : FALSE;
    export_leave(u"DrvAdvancedDocumentProperties RetValue = %d", result, true);
    return result;
}
