// The UserSettingInfo record: built from and applied to the settings block, cleared, saved and loaded per user.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/resource.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace {

constexpr WCHAR kValueName[] = u"UserSettingInfo";
constexpr UINT kDefaultUserNameString = 5052;
constexpr DWORD kDefaultUserNameChars = 32;
constexpr DWORD kEmptyUserNameFlag = 0x2000000;
// Byte offsets where the groups begin in the record; group B is treated as running to the record's
// end.
constexpr std::size_t kGroupAStart = 74;
constexpr std::size_t kGroupBStart = 432;

// Stores the low byte first: 0x1234 in a 2-byte field becomes 34 12. At most four bytes are
// written, so those beyond the fourth in a wider field keep their contents.
void put_number(BYTE* at, WORD size, ULONG_PTR value)
{
    for (WORD i = 0; i < size && i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

// Reverses put_number without sign extension: FF FF in a 2-byte field reads as 65535, not -1.
ULONG_PTR get_number(const BYTE* at, WORD size)
{
    ULONG_PTR value = 0;
    for (WORD i = 0; i < size && i < 4; ++i)
        value |= static_cast<ULONG_PTR>(at[i]) << (8 * i);
    return value;
}

// Copies a text into a field, cut to the field with its terminator.
void put_text(BYTE* field, WORD size, const WCHAR* text)
{
    std::memset(field, 0, size);
    if (!text)
        return;
    // The size is in bytes and one character is kept for the terminator: a 64-byte field takes 31
    // characters. The zero fill above supplies the terminator and wipes older text.
    std::size_t room = size / 2 ? size / 2 - 1 : 0;
    std::size_t n = 0;
    while (n < room && text[n])
        ++n;
    std::memcpy(field, text, n * sizeof(WCHAR));
}

int build_list(const UserSettingField* list, const void* settings_block, BYTE* record)
{
    for (const UserSettingField* f = list; f->func_id; ++f) {
        WORD type = 0;
        LONG length = 0;
        ULONG_PTR cell = 0;
        // One item that cannot be read fails the whole build, leaving the fields already written.
        // For a text item the cell holds a pointer to the text, otherwise the number itself.
        if (dm_GetValue(f->func_id, nullptr, settings_block, &type, &length, &cell) != ITEM_DONE)
            return 0;
        if (f->value_type == VALUE_WTEXT)
            put_text(record + f->offset, f->size, reinterpret_cast<const WCHAR*>(cell));
        else
            put_number(record + f->offset, f->size, cell);
    }
    return 1;
}

int apply_list(const UserSettingField* list, void* settings_block, const BYTE* record)
{
    for (const UserSettingField* f = list; f->func_id; ++f) {
        WORD code = 0;
        if (f->value_type == VALUE_WTEXT) {
            // Its own copy, terminated within the field as the item holds it: a stored field
            // need not hold a terminator, and one that does not is cut to its last character.
            std::vector<WCHAR> text(f->size / 2 ? f->size / 2 : 1, 0);
            std::memcpy(text.data(), record + f->offset, (text.size() - 1) * sizeof(WCHAR));
            const WCHAR* pointer = text.data();
            // The setter takes the address of the value, so a text passes a pointer to its
            // pointer. The buffer lives only until the end of this round.
            code = dm_SetValue(f->func_id, nullptr, settings_block, f->value_type, f->size, &pointer);
        } else {
            ULONG_PTR value = get_number(record + f->offset, f->size);
            code = dm_SetValue(f->func_id, nullptr, settings_block, f->value_type, f->size, &value);
        }
        // Items set before the failing one stay set; nothing is undone.
        if (code != ITEM_DONE)
            return 0;
    }
    return 1;
}

// A cleared record holds empty texts but the default user name in these, and 0 but 1 in these.
static const WORD kDefaultUserNameItems[] = {5150, 5174};
static const WORD kOnByDefaultItems[] = {5169, 5171, 5173};

template <std::size_t N>
bool listed(const WORD (&items)[N], WORD func_id)
{
    return std::find(std::begin(items), std::end(items), func_id) != std::end(items);
}

void clear_group(const UserSettingField* list, BYTE* record, const WCHAR* user_name)
{
    for (const UserSettingField* f = list; f->func_id; ++f) {
        BYTE* at = record + f->offset;
        if (f->value_type == VALUE_WTEXT)
            put_text(at, f->size, listed(kDefaultUserNameItems, f->func_id) ? user_name : nullptr);
        else
            put_number(at, f->size, listed(kOnByDefaultItems, f->func_id) ? 1 : 0);
    }
}

int name_empty_switch(DddContext* context)
{
    return context && ddd_HasModelFlag(context, kEmptyUserNameFlag) ? 1 : 0;
}

}  // namespace

int usr_BuildUserSettingInfo(DddContext* context, const void* settings_block, BYTE* record)
{
    if (!context || !settings_block || !record)
        return 0;
    // Zeroing first gives the gaps between fields a fixed value, as the field writers touch only
    // their own bytes.
    std::memset(record, 0, kUserSettingInfoSize);
    put_number(record, 2, kUserSettingInfoVersion);
    put_number(record + kGroupASizeOffset, 2, kGroupASize);
    put_number(record + kGroupBSizeOffset, 2, kGroupBSize);
    if (!build_list(kUserSettingHeader, settings_block, record) ||
        !build_list(kUserSettingGroupA, settings_block, record) ||
        !build_list(kUserSettingGroupB, settings_block, record))
        return 0;
    WORD status = 0;
    WCHAR* model = ddd_GetModelName(context, &status);
    if (!model)
        return 0;
    // The text stored at kUserNameOffset is the model name, cut to the field.
    put_text(record + kUserNameOffset, kUserNameBytes, model);
    std::free(model);
    return 1;
}

int usr_ApplyUserSettingInfo(void* settings_block, const BYTE* record, int selector)
{
    if (!settings_block || !record)
        return 0;
    // Group A goes first and stays applied when group B then fails. The header list is not
    // applied.
    if (selector != 1 && !apply_list(kUserSettingGroupA, settings_block, record))
        return 0;
    if (selector != 2 && selector != 3 && !apply_list(kUserSettingGroupB, settings_block, record))
        return 0;
    return 1;
}

int usr_ClearPersonalFields(int name_empty, BYTE* record)
{
    if (!record)
        return 1;
    WCHAR name[kDefaultUserNameChars + 1] = {};
    // LoadStringW returns 0 when the string cannot be loaded; the name is then empty and the clear
    // still succeeds.
    if (!name_empty && LoadStringW(GetResourceInstance(), kDefaultUserNameString, name, kDefaultUserNameChars + 1) <= 0)
        name[0] = 0;
    clear_group(kUserSettingGroupA, record, name);
    clear_group(kUserSettingGroupB, record, name);
    return 1;
}

void usr_BlankSharedFields(BYTE* record)
{
    if (!record)
        return;
    // Job-owner names and scrambled secrets live in group B; group A holds secrets too.
    std::memset(record + kGroupBStart, 0, kUserSettingInfoSize - kGroupBStart);
    for (const UserSettingField* f = kUserSettingGroupA; f->func_id; ++f)
        if (IsSecretSetting(f->func_id))
            std::memset(record + f->offset, 0, f->size);
}

int usr_SaveUserSettingInfo(HANDLE printer, DddContext* context, const BYTE* record, int mode)
{
    if (!record)
        return 0;
    // Works on a copy, so neither blanking nor merging changes the caller's record.
    std::vector<BYTE> out(record, record + kUserSettingInfoSize);
    if (mode == USI_SAVE_SHARED) {
        usr_BlankSharedFields(out.data());
        return usr_WriteSharedRecord(printer, out.data());
    }
    if (mode == USI_SAVE_GROUP_B || mode == USI_SAVE_GROUP_A) {
        std::vector<BYTE> stored(kUserSettingInfoSize, 0);
        int code = usr_ReadUserValue(printer, context, stored.data(), kUserSettingInfoSize, nullptr, kValueName);
        // A read error stops the save, because writing now would replace the stored group this
        // mode has to keep. Code 1, nothing to read, goes on and writes the caller's whole record.
        if (code < 0)
            return 0;
        if (code == 0) {
            // The stored group's own size word says how much of it to keep, bounded by the layout.
            std::size_t size_at = mode == USI_SAVE_GROUP_B ? kGroupASizeOffset : kGroupBSizeOffset;
            std::size_t start = mode == USI_SAVE_GROUP_B ? kGroupAStart : kGroupBStart;
            std::size_t limit = mode == USI_SAVE_GROUP_B ? kGroupASize : kGroupBSize;
            // With a stored size of 100, if the limits allow it, USI_SAVE_GROUP_B takes bytes 74
            // to 173 from the stored record and the rest from the caller's.
            std::size_t size = get_number(stored.data() + size_at, 2);
            if (size > limit)
                size = limit;
            if (mode == USI_SAVE_GROUP_A && size > kUserSettingInfoSize - kGroupBStart)
                size = kUserSettingInfoSize - kGroupBStart;
            // Ends the copy of group A before group B's size word, which must stay that of the new
            // group B.
            if (mode == USI_SAVE_GROUP_B && size > kGroupBSizeOffset - kGroupAStart)
                size = kGroupBSizeOffset - kGroupAStart;
            std::memcpy(out.data() + start, stored.data() + start, size);
        }
    } else if (mode != USI_SAVE_WHOLE) {
        return 0;
    }
    return usr_WriteUserValue(printer, context, out.data(), kUserSettingInfoSize, REG_BINARY, nullptr, kValueName);
}

int usr_LoadUserSettingInfo(HANDLE printer, DddContext* context, BYTE* record, int mode, int old_record)
{
    if (!record)
        return 0;
    std::vector<BYTE> stored(kUserSettingInfoSize, 0);
    bool have = false, shared = false;
    // The user's own record wins; the printer-wide one is read when that is missing or when
    // USI_SAVE_SHARED asks for it. A negative code returns 0 instead of falling back.
    if (mode != USI_SAVE_SHARED) {
        int code = usr_ReadUserValue(printer, context, stored.data(), kUserSettingInfoSize, nullptr, kValueName);
        if (code < 0)
            return 0;
        have = code == 0;
    }
    if (!have) {
        int code = usr_ReadSharedRecord(printer, stored.data());
        // Code 0 ends the load before the caller's record is touched; code 2, none stored, leads
        // to the defaults below.
        if (code == 0)
            return 0;
        have = shared = code == 1;
    }
    const int name_empty = name_empty_switch(context);
    // Defaults go in first, so with nothing stored the caller still gets them and 1: success does
    // not mean that a record was found.
    usr_ClearPersonalFields(name_empty, record);
    if (!have)
        return 1;
    // A short record of a version that needs more bytes reads as zeros beyond what was stored.
    if (!dma_UpgradeUserSettingInfo(stored.data(), record, old_record != 0))
        usr_ClearPersonalFields(name_empty, record);
    if (shared) {
        // Group B of a shared record gives way to the defaults, since usr_BlankSharedFields saved
        // it as zeros. They are made in a copy so that group A stays as loaded.
        std::vector<BYTE> cleared(record, record + kUserSettingInfoSize);
        usr_ClearPersonalFields(name_empty, cleared.data());
        std::memcpy(record + kGroupBStart, cleared.data() + kGroupBStart, kUserSettingInfoSize - kGroupBStart);
    }
    return 1;
}
