// DevmodeBuffer sizes and copies, the header test of the driver's own DEVMODE, custom paper slots.
#include <cstdlib>
#include <cstring>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_input.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/byte_order.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_table.h"

namespace {


// Handles DEVMODE buffers of two fixed sizes and decides whether a caller's DEVMODE looks like the
// driver's own. For that test, dm_NormalizeInput first copies the input into a zeroed buffer of
// full size, and the validate handlers of a few items then run on the copy, stopping at the first
// that refuses. The rest turns custom paper codes into slots and back, carries the custom size
// between two pairs of settings, and looks up rows of the item table by checked index.
bool header_passes(DddContext* context, const void* copy, const WORD* items, int count)
{
    for (int i = 0; i < count; ++i)
        if (!InvokeSettingHandler(context, items[i], copy, nullptr, HANDLER_VALIDATE))
            return false;
    return true;
}

}  // namespace

// Any kind other than the public one gets the full buffer size.
DWORD dm_DevmodeSize(int kind)
{
    return kind == DEVMODE_KIND_PUBLIC ? static_cast<DWORD>(kDevmodeAreaSize) : static_cast<DWORD>(kDevmodeBufferSize);
}

// The block comes zeroed from calloc, or null when memory runs out; it is released with std::free.
void* dm_AllocDevmode(int kind)
{
    return std::calloc(1, dm_DevmodeSize(kind));
}

// Both buffers must hold the full size of the kind, since the sizes in the header are not looked
// at here.
void dm_CopyDevmode(void* dst, const void* src, int kind)
{
    if (dst && src)
        std::memcpy(dst, src, dm_DevmodeSize(kind));
}

void dm_ZeroDevmode(void* buffer, int kind)
{
    if (buffer)
        std::memset(buffer, 0, dm_DevmodeSize(kind));
}

bool dm_NormalizeInput(const void* devmode, BYTE* copy, DevmodeInputShape* shape)
{
    // The copy must have room for kDevmodeBufferSize bytes. It and the shape are cleared even when
    // there is no input, so a false answer leaves no old data behind.
    std::memset(copy, 0, kDevmodeBufferSize);
    if (shape)
        *shape = {};
    if (!devmode)
        return false;
    const BYTE* in = static_cast<const BYTE*>(devmode);
    // Bytes 68 and 70 are dmSize and dmDriverExtra of the wide DEVMODE.
    const WORD size = load16(in + 68), extra = load16(in + 70);
    // Only what the header says the caller holds is read. Every private item has its fixed
    // place from byte 220, whatever dmSize says, so the private part is taken from there.
    size_t public_bytes = size < kPrivateDevmodeOffset ? size : kPrivateDevmodeOffset;
    // At least 72 bytes are taken, which covers both size fields even when dmSize claims less.
    if (public_bytes < 72)
        public_bytes = 72;
    std::memcpy(copy, in, public_bytes);
    // The sum is made in size_t, so two large WORDs cannot wrap. A dmSize of 156 with 100 extra
    // bytes ends at 256, which leaves 36 private bytes from 220 on; an end at or before 220 leaves
    // none.
    size_t end = size_t{size} + extra;
    if (end > kDevmodeBufferSize)
        end = kDevmodeBufferSize;
    size_t private_bytes = end > kPrivateDevmodeOffset ? end - kPrivateDevmodeOffset : 0;
    std::memcpy(copy + kPrivateDevmodeOffset, in + kPrivateDevmodeOffset, private_bytes);
    if (shape) {
        shape->size = size;
        shape->extra = extra;
        shape->private_bytes = static_cast<DWORD>(private_bytes);
    }
    return true;
}

bool IsDriverDevmode(DddContext* context, const void* devmode, const void*)
{
    static const WORD kItems[] = {2, 4, 5, 258, 259};
    auto* copy = static_cast<BYTE*>(std::malloc(kDevmodeBufferSize));
    DevmodeInputShape shape{};
    // The order matters: the shape is filled by dm_NormalizeInput. The last test uses the declared
    // sizes because the copy has full length whatever the caller held.
    bool own = copy && dm_NormalizeInput(devmode, copy, &shape) && header_passes(context, copy, kItems, 5) &&
               DWORD{shape.size} + shape.extra >= kDevmodeAreaSize;
    std::free(copy);
    return own;
}

bool dm_CheckForQueryPrint(const void* devmode)
{
    static const WORD kItems[] = {2, 4, 5, 258};
    auto* copy = static_cast<BYTE*>(std::malloc(kDevmodeBufferSize));
    // There is no context and no size test here, so a DEVMODE too short for IsDriverDevmode can
    // still pass.
    bool passes = copy && dm_NormalizeInput(devmode, copy, nullptr) && header_passes(nullptr, copy, kItems, 4);
    std::free(copy);
    return passes;
}

bool dm_IsCustomPaper(int code)
{
    return dm_CustomPaperSlot(code) >= 0;
}

bool dm_IsUserPaper(int code)
{
    return code == 256 || dm_IsCustomPaper(code);
}

// Two separate code ranges form one run of slots: 262 to 266 are slots 0 to 4, and 287 to 301 are
// slots 5 to 19. Codes between the ranges, such as 270, give -1.
int dm_CustomPaperSlot(int code)
{
    if (code >= 262 && code <= 266)
        return code - 262;
    if (code >= 287 && code <= 301)
        return code - 282;
    return -1;
}

// The inverse of dm_CustomPaperSlot: slot 7 gives 289, which gives slot 7 again. Both must change
// together.
int dm_CustomPaperCode(int slot)
{
    if (slot >= 0 && slot <= 4)
        return 262 + slot;
    if (slot >= 5 && slot <= 19)
        return 282 + slot;
    return -1;
}

bool dm_IsCustomPaperFuncID(WORD func_id)
{
    return func_id >= FUNC_SLOT_WIDTH_FIRST && func_id <= FUNC_SLOT_LENGTH_LAST;
}

bool dm_GetCustomSize(const void* devmode, const void* settings_block, LONG* width, LONG* length)
{
    return width && length && dm_ReadNumber(FUNC_FREE_WIDTH, devmode, settings_block, width) &&
           dm_ReadNumber(FUNC_FREE_LENGTH, devmode, settings_block, length);
}

// Mode 0 copies the free size to the DEVMODE paper fields and mode 1 copies it back. Both numbers
// are read before the first write, so a failed read leaves the target as it was; a failed second
// write leaves the new width with the old length.
bool dm_SetCustomSize(int mode, void* devmode, void* settings_block)
{
    LONG width = 0, length = 0;
    if (mode == 0)
        return dm_GetCustomSize(devmode, settings_block, &width, &length) &&
               dm_WriteNumber(FUNC_DM_PAPER_WIDTH, devmode, settings_block, width) &&
               dm_WriteNumber(FUNC_DM_PAPER_LENGTH, devmode, settings_block, length);
    if (mode == 1)
        return dm_ReadNumber(FUNC_DM_PAPER_WIDTH, devmode, settings_block, &width) &&
               dm_ReadNumber(FUNC_DM_PAPER_LENGTH, devmode, settings_block, &length) &&
               dm_WriteNumber(FUNC_FREE_WIDTH, devmode, settings_block, width) &&
               dm_WriteNumber(FUNC_FREE_LENGTH, devmode, settings_block, length);
    return false;
}

// An unreadable setting gives 0, which the caller cannot tell from a stored 0.
LONG dm_GetFreeSizeAsGiven(const void* devmode, const void* settings_block)
{
    LONG value = 0;
    return dm_ReadNumber(FUNC_FREE_SIZE_AS_GIVEN, devmode, settings_block, &value) ? value : 0;
}

namespace {
const SettingRange* walk_range(int row)
{
    return row >= 0 && row < kSettingRangeCount ? &SettingItemTable[row] : nullptr;
}
}  // namespace

bool SettingItemTable_GetArea(int row, WORD* area)
{
    const SettingRange* range = walk_range(row);
    if (!range || !area)
        return false;
    *area = range->area;
    return true;
}

WORD SettingItemTable_GetFuncID(int row, int n)
{
    const SettingRange* range = walk_range(row);
    if (!range || n < 0)
        return 0;
    // The item list ends with id 0, so an n beyond its end stops there and gives 0, the same
    // answer as for a bad row.
    for (int i = 0; range->items[i].func_id != 0; ++i)
        if (i == n)
            return static_cast<WORD>(range->items[i].func_id);
    return 0;
}
