// The page-mark escapes an application may send on its printer DC: enable and disable, the
// capability query and the identity, raster blocks, the colour override, the duplex and
// pages-per-sheet overrides and a data block. Each answers 1 done, 0 not available, or its small
// negative code.
#include <cstring>

#include "driver_core/base/setting_ids.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/devmode.h"
#include "render/compose/job_sequence.h"
#include "render/device/graphics_state.h"
#include "render/device/page_attributes.h"
#include "render/frontend/escapes.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/raster_block.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

// Handles escapes 4209 to 4216 through one dispatcher, which lets 4209 in at any time and the
// others once 4209 has set the enabled flag. The flag, the overrides and the raster block's
// sequence live in the PDEV's page-mark state, so one call depends on those before it. Raster,
// colour and layout calls first pass the same capability check that answers the application's
// query. Overrides are just recorded here, while a raster piece goes straight to the graphics
// state and the data block is kept in the PDEV.
constexpr LONG kDone = 1;
constexpr LONG kFailed = -1;
constexpr LONG kUnknownFunction = -2;
constexpr LONG kNotAvailable = -3;
constexpr LONG kWrongSize = -4;
constexpr LONG kBadValue = -5;
constexpr LONG kWrongState = -6;

// The fixed input record: its own size as a DWORD, then a function word at offset 4 and an
// argument word at offset 6.
constexpr DWORD kRecordSize = 8;
constexpr DWORD kCapabilityBytes = 18;
// Both ends are accepted.
constexpr DWORD kProtocolFirst = 0x3000000, kProtocolLast = 0x3010000;
constexpr WORD kCapRaster = 0x1102, kCapColour = 0x1103, kCapLayout = 0x1104;
constexpr DWORD kDuplexBits = 0x4 | 0x8;
// With the length DWORD in front, the largest input used is 0xFFFC + 4 = 0x10000 bytes.
constexpr DWORD kLargestDataBlock = 0xFFFC;
constexpr BYTE kIdentity[4] = {'Q', 'K', 'T', 'V'};

// The id is what callers look up; the id and the minimum version stay here, and the other four
// fields go into the answer.
struct CapabilityRow {
    WORD id;
    WORD escape;
    DWORD minimum_version;
    DWORD flags;
    DWORD value2;
    DWORD value3;
};

// The colour row's minimum equals the last accepted version, so colour is available at exactly
// 0x3010000.
static const CapabilityRow kCapabilities[] = {
    {0x1101, 4209, 0x3000000, 15, 0xFF00, 0xFF00}, {0x1102, 4210, 0x3000000, 0, 0, 0},
    {0x1103, 4211, 0x3010000, 0x1F, 0, 0},         {0x1104, 4212, 0x3000000, 0x31F, 0x8B, 0},
    {0x1105, 4213, 0x3000000, 0, 0, 0},            {0x1106, 4215, 0x3000000, 0, 0, 0},
    {0x1107, 4215, 0x3000000, 0, 0, 0},
};

// The value starts at zero, so a setting whose read writes nothing counts as 0.
LONG number(const PDEV* pdev, WORD id)
{
    LONG value = 0;
    dm_ReadNumber(id, pdev->settings_image, pdev->settings_block, &value);
    return value;
}

// Copied bytewise because the caller's buffer need not be aligned. The length is not checked here:
// callers must have tested it.
DWORD u32_at(const void* p)
{
    DWORD v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

WORD u16_at(const void* p, DWORD at)
{
    WORD v;
    std::memcpy(&v, static_cast<const BYTE*>(p) + at, sizeof v);
    return v;
}

bool pages_per_sheet_value(LONG n)
{
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32;
}

// 0 when the capability is available, its row copied; -1 when not.
int query_capability(const PDEV* pdev, WORD id, CapabilityRow* out)
{
    // Raster blocks are not available while the job storage setting is on, whatever the protocol
    // version.
    if (!pdev || (id == kCapRaster && number(pdev, FUNC_JOB_STORAGE) != 0))
        return -1;
    const PageMarkState& state = pdev->escapes.page_marks;
    for (const CapabilityRow& row : kCapabilities) {
        if (row.id != id)
            continue;
        if (state.protocol_version < kProtocolFirst || state.protocol_version > kProtocolLast ||
            state.protocol_version < row.minimum_version)
            return -1;
        if (id == kCapColour && (pdev->trailer.colourEnforced != 0 || state.colour_support != 1 ||
                                 number(pdev, FUNC_MONOCHROME_ONLY) == 1))
            return -1;
        // Callers that need just the yes or no pass null. The bits are cleared in the copy, as the
        // table is shared: without duplex support the layout flags 0x31F become 0x313.
        if (out) {
            *out = row;
            if (id == kCapLayout && state.duplex_support == 0)
                out->flags &= ~kDuplexBits;
        }
        return 0;
    }
    return -1;
}

// The answer is packed: size at 0, escape at 4, then three DWORDs at 6, 10 and 14, which makes 18
// bytes. Copying the row as a struct would give another layout.
void write_capability(const CapabilityRow& row, BYTE* out)
{
    const DWORD size = kCapabilityBytes;
    std::memcpy(out, &size, 4);
    std::memcpy(out + 4, &row.escape, 2);
    std::memcpy(out + 6, &row.flags, 4);
    std::memcpy(out + 10, &row.value2, 4);
    std::memcpy(out + 14, &row.value3, 4);
}

LONG page_mark_4209(PDEV* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    if (!pvIn)
        return kFailed;
    if (cjIn < kRecordSize || u32_at(pvIn) != kRecordSize)
        return kWrongSize;
    const WORD function = u16_at(pvIn, 4), argument = u16_at(pvIn, 6);
    PageMarkState& state = pdev->escapes.page_marks;
    switch (function) {
    case 1: state.enabled = 1; return kDone;
    case 2: state.enabled = 0; return kDone;
    // The argument is the capability id. A buffer of exactly 18 bytes is taken without reading it;
    // a larger one must already hold 18 in its first DWORD, so 32 bytes marked 32 are refused with
    // -4.
    case 3: {
        if (!pvOut)
            return kFailed;
        // The output's own size word may say 18, but never more than cjOut is written.
        if (cjOut < kCapabilityBytes || (cjOut != kCapabilityBytes && u32_at(pvOut) != kCapabilityBytes))
            return kWrongSize;
        CapabilityRow row{};
        if (query_capability(pdev, argument, &row) != 0)
            return kNotAvailable;
        write_capability(row, static_cast<BYTE*>(pvOut));
        return kDone;
    }
    case 0x6585:
        if (!pvOut)
            return kFailed;
        if (cjOut < sizeof kIdentity)
            return kWrongSize;
        std::memcpy(pvOut, kIdentity, sizeof kIdentity);
        return kDone;
    default: return kUnknownFunction;
    }
}

// Draws one piece of a raster block.
LONG raster_block(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn)
        return kFailed;
    // The order of the tests sets the answer: a header outside the input gives 0, then a missing
    // capability or a ROP other than copy gives 0, and just then does any other read error give
    // -5.
    RasterPiece piece{};
    const int read = esc_ReadRasterPiece(static_cast<const BYTE*>(pvIn), cjIn, &piece);
    if (read == RASTER_HEADER_OUTSIDE)
        return 0;
    if (query_capability(pdev, kCapRaster, nullptr) != 0 || (read == RASTER_OK && piece.header.rop != kRasterCopyRop))
        return 0;
    if (read != RASTER_OK)
        return kBadValue;
    if (job_BeginMark(pdev) != 0)
        return kFailed;
    // A fax that sends its cover sheet alone draws nothing of the document.
    if (job_SendsCoverAlone(pdev))
        return kDone;
    PageMarkState& state = pdev->escapes.page_marks;
    // The sequence number doubles as the success answer, so 0 is free to mean that the piece does
    // not fit the block in progress.
    const WORD id = esc_RasterBlockSequence(&state, piece);
    if (id == 0)
        return kWrongSize;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    // Images queued earlier go out first, so that they keep their place in the drawing order
    // before this piece.
    int result = pdev->objects.image_queue ? img_FlushQueue(pdev, 1) : 0;
    // The piece at offset 0 sets clip, ROP and placement for the whole block; later pieces send
    // data alone and rely on that state. Each step runs only if the one before it returned 0.
    if (result == 0 && piece.offset == 0) {
        result = piece.clipped ? gs_SetRectangleClip(cache, piece.clip[0], piece.clip[1], piece.clip[2], piece.clip[3])
                               : gs_InitClip(cache);
        // Bits 16 to 23 of a Win32 ROP code are its ROP3 index: 0x00CC0020 gives 0xCC.
        if (result == 0)
            result = gs_SetRopMode(cache, 2, (piece.header.rop >> 16) & 0xFF);
        if (result == 0)
            result = lay_BuildRasterPlacement(pdev, piece);
    }
    if (result == 0)
        result = gs_SendImageData(cache, piece.data, piece.length);
    // Done after a failure too, since part of the piece may already have been sent.
    job_ResetMarkRecord(&pdev->job.state.page_attributes);
    if (result != 0) {
        // A failed block is forgotten, so its id does not stay behind as the current one.
        state.block_id = 0;
        return kFailed;
    }
    return id;
}

// The input is a bare code word, without the size record the layout escape uses.
LONG colour_override(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn < sizeof(WORD))
        return kFailed;
    if (query_capability(pdev, kCapColour, nullptr) != 0)
        return 0;
    const WORD code = u16_at(pvIn, 0);
    PageMarkState& state = pdev->escapes.page_marks;
    const bool started = (pdev->job.state.flags & JOB_DOCUMENT_OPEN) != 0;
    switch (code) {
    case 0x1201:
    case 0x1202:
        // The override can be switched on or off only before the document is open; the kind below
        // has no such limit but needs the override on.
        if (started)
            return kWrongState;
        state.colour_override = code == 0x1201 ? 1 : 0;
        // Either switch drops a kind chosen earlier.
        state.colour_kind = 0;
        return kDone;
    case 0x1203:
    case 0x1204:
    case 0x1205:
        if (!state.colour_override)
            return kWrongState;
        state.colour_kind = code == 0x1203 ? 1 : code == 0x1204 ? 2 : 0;
        return kDone;
    default: return kNotAvailable;
    }
}

void write_u16(void* out, WORD value)
{
    std::memcpy(out, &value, sizeof value);
}

// Codes 0x1301 and 0x1303 read the settings, not the overrides that 0x1302 and 0x1304 store in the
// page-mark state.
LONG layout_override(PDEV* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    if (!pvIn)
        return kFailed;
    if (query_capability(pdev, kCapLayout, nullptr) != 0)
        return 0;
    if (cjIn < kRecordSize || u32_at(pvIn) != kRecordSize)
        return kWrongSize;
    const WORD code = u16_at(pvIn, 4), value = u16_at(pvIn, 6);
    PageMarkState& state = pdev->escapes.page_marks;
    const bool has_out = pvOut && cjOut >= sizeof(WORD);
    switch (code) {
    case 0x1301: {
        if (!has_out)
            return kWrongSize;
        const LONG duplex = number(pdev, FUNC_DM_DUPLEX);
        if (duplex < 1 || duplex > 3)
            return kFailed;
        // Duplex 1 to 3 is answered as 0x1311 to 0x1313, the same codes 0x1302 takes.
        write_u16(pvOut, static_cast<WORD>(0x1310 + duplex));
        return kDone;
    }
    case 0x1302:
        if (value == 0x1311) {
            state.duplex = 1;
        } else if (value == 0x1312 || value == 0x1313) {
            // Two-sided values need the DEVMODE to mark its duplex field as set; 0x1311 and 0x1314
            // do not.
            if (!(static_cast<DWORD>(number(pdev, FUNC_DM_FIELDS)) & DM_DUPLEX))
                return kWrongState;
            state.duplex = static_cast<SHORT>(value - 0x1310);
        } else if (value == 0x1314) {
            state.duplex = -1;
        } else {
            return kBadValue;
        }
        return kDone;
    case 0x1303: {
        if (!has_out)
            return kWrongSize;
        // A special layout has no plain page count, so the answer is 0 pages and still a success.
        if (number(pdev, FUNC_SPECIAL_LAYOUT) != 0) {
            write_u16(pvOut, 0);
            return kDone;
        }
        const LONG n = number(pdev, FUNC_PAGES_PER_SHEET);
        if (!pages_per_sheet_value(n))
            return kFailed;
        write_u16(pvOut, static_cast<WORD>(n));
        return kDone;
    }
    case 0x1304:
        if (value == 0) {
            // Zero puts all five layout fields to -1, where a real count leaves values of 0 or
            // more in all but the second layout value.
            state.pages_per_sheet = state.layout = state.layout_values[0] = state.layout_values[1] = -1;
            state.layout_third = -1;
            return kDone;
        }
        if (!pages_per_sheet_value(value))
            return kBadValue;
        state.pages_per_sheet = static_cast<SHORT>(value);
        // One page gives layout 0, two give 1, and 4 to 32 give 3.
        state.layout = value == 1 ? 0 : value == 2 ? 1 : 3;
        state.layout_values[0] = 1;
        state.layout_values[1] = -1;
        state.layout_third = 0;
        return kDone;
    default: return kNotAvailable;
    }
}

LONG data_block(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn < sizeof(DWORD))
        return kFailed;
    const DWORD length = u32_at(pvIn);
    // The cap is tested first, so adding the four length bytes cannot wrap.
    if (length > kLargestDataBlock || length + sizeof(DWORD) > cjIn)
        return kWrongSize;
    HeldBlock& block = pdev->escapes.shared_block;
    // A length of 1 to 3 replaces the held block with an empty one and still answers failure; 0
    // takes the normal path below.
    if (length >= 1 && length <= 3) {
        esc_ReplaceBlock(pdev, &block, 0, nullptr);
        return kFailed;
    }
    return esc_ReplaceBlock(pdev, &block, length, static_cast<const BYTE*>(pvIn) + sizeof(DWORD));
}

}  // namespace

LONG esc_PageMark(PDEV* pdev, ULONG code, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    if (!pdev)
        return kFailed;
    // Must come before the enabled test, because function 1 of this escape is what turns the flag
    // on.
    if (code == 4209)
        return page_mark_4209(pdev, cjIn, pvIn, cjOut, pvOut);
    if (code < 4209 || code > 4216 || code == 4213 || code == 4214 || code == 4215)
        return 0;
    if (pdev->escapes.page_marks.enabled != 1)
        return 0;
    switch (code) {
    case 4210: return raster_block(pdev, cjIn, pvIn);
    case 4211: return colour_override(pdev, cjIn, pvIn);
    case 4212: return layout_override(pdev, cjIn, pvIn, cjOut, pvOut);
    case 4216: return data_block(pdev, cjIn, pvIn);
    default: return 0;
    }
}
