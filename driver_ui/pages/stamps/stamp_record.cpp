// The stamp between the settings and the store: CollectStampRecord, WriteStampRecord,
// LoadStampIntoSettings, MarkStampItemsChanged, RefreshStampList, StampNameFromText and
// SyncStampWithStore.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Carries a stamp between the settings items, a fixed-layout byte record and the printer's store.
// CollectStampRecord packs the items into a record, and WriteStampRecord unpacks the same offsets
// back into the items, both using kNumbers for the plain numbers. LoadStampIntoSettings reads a
// record from the store and hands it to WriteStampRecord. SyncStampWithStore goes the other way
// first: it collects the settings' stamp, compares it with the stored one and then either writes
// the store or reloads the settings. StampStore supplies the printer, model and seed base that the
// store calls need.
constexpr int kMessageCaption = 265;
constexpr int kNotStoredNowStored = 430;
constexpr int kCannotBeStored = 431;
constexpr int kDiffersFromStored = 429;
constexpr int kStoreFailed = 9366;
constexpr WORD kStampName = 297, kStampText = 299, kStampColour = 301, kStampLight = 1287, kStampFrame = 302,
               kStampPosition = 303, kStampRepeat = 1288, kStampChoice = 300, kStampFont = 304, kStampScale = 1856,
               kStampPath = 1857, kStampListItem = 298;

// The numbers of the record, each with its item and its bytes.
struct NumberField {
    WORD func_id;
    DWORD offset;
    // 4 selects a 32-bit field; any other value is handled as 16 bits.
    DWORD bytes;
};
// Both directions walk this table, so an entry added here is packed and unpacked alike. The scale
// (1856) is not in it and is handled after the font.
constexpr NumberField kNumbers[] = {
    {kStampColour, kStampColourOffset, 4}, {kStampLight, kStampLightOffset, 4},
    {kStampFrame, kStampFrameOffset, 2},   {kStampPosition, kStampPositionOffset, 2},
    {kStampRepeat, kStampRepeatOffset, 4}, {kStampChoice, kStampChoiceOffset, 2},
};

// A text item into its zero-filled field, cut to the field less its terminator.
bool read_text(WORD func_id, const void* devmode, const void* settings, BYTE* field, DWORD bytes)
{
    std::u16string text;
    // Zeroing first supplies the terminator and clears the tail behind a short text.
    std::memset(field, 0, bytes);
    // An item that holds no text is an empty one.
    WORD type = 0;
    LONG length = 0;
    alignas(8) BYTE value[8] = {};
    // The type is checked before the text is fetched, so an item of another type makes the whole
    // collection fail.
    if (dm_GetValue(func_id, devmode, settings, &type, &length, value) != ITEM_DONE || type != VALUE_WTEXT)
        return false;
    dm_ReadText(func_id, devmode, settings, &text);
    // One character is kept back for the terminator: a field of 66 bytes takes at most 66 / 2 - 1
    // = 32 characters. The subtraction is unsigned, so the field must have at least 2 bytes.
    const std::size_t chars = std::min<std::size_t>(text.size(), bytes / 2 - 1);
    std::memcpy(field, text.data(), chars * 2);
    return true;
}

bool read_number(WORD func_id, const void* devmode, const void* settings, BYTE* field, DWORD bytes)
{
    LONG value = 0;
    if (!dm_ReadNumber(func_id, devmode, settings, &value))
        return false;
    // A 2-byte field keeps the low 16 bits: 65537 would be stored as 1.
    if (bytes == 4)
        store32(field, static_cast<DWORD>(value));
    else
        store16(field, static_cast<WORD>(value));
    return true;
}

// The text of a record's field, up to its first zero or the field's end.
std::u16string field_text(const BYTE* field, DWORD bytes)
{
    std::u16string text;
    // Testing i + 1 keeps the read of the second byte inside the field, even for an odd size.
    for (DWORD i = 0; i + 1 < bytes; i += 2) {
        // The low byte comes first: 41 00 gives U+0041. Working by bytes needs no alignment of the
        // record.
        const char16_t c = static_cast<char16_t>(field[i] | field[i + 1] << 8);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

void show(HWND page, int text_id, UINT style)
{
    ShowResourceMessage(page, kMessageCaption, nullptr, style, text_id, nullptr);
}

}  // namespace

StampStore::StampStore(HWND page)
{
    // Without sheet state or a model the members keep their initial values.
    SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->model == nullptr)
        return;
    // A failed call may have left something in seed_base_, so it is freed and nulled; afterwards
    // it is either a complete name or null.
    if (ddd_GetRegistryKeyName(&state->model->primary, 0, &seed_base_) != DDD_OK) {
        std::free(seed_base_);
        seed_base_ = nullptr;
    }
    // Printer and model are taken over from the sheet state and are not released here; the
    // destructor frees the seed base alone.
    printer_ = state->printer;
    model_ = state->model;
}

StampStore::~StampStore()
{
    std::free(seed_base_);
}

bool IsStampStoreError(int code)
{
    // STAMP_NOT_STORED and STAMP_CHANGED are left out on purpose of the test: they are answers of
    // a comparison, not failures, and SyncStampWithStore handles them separately.
    return code == STAMP_NO_KEY || code == STAMP_ENUM_FAILED || code == STAMP_WRITE_FAILED || code == STAMP_MISSING;
}

void ShowStampStoreError(HWND owner)
{
    show(owner, kStoreFailed, MB_OK | MB_ICONWARNING);
}

// Gives 1 when every field was filled. On 0 the record may be partly filled, so a caller must not
// use it. The page and model arguments are not used.
int CollectStampRecord(HWND, DddContext*, const void* devmode, const void* settings, BYTE* record)
{
    if (devmode == nullptr || record == nullptr)
        return 0;
    // Bytes that no item covers become zero instead of whatever the caller's buffer held.
    std::memset(record, 0, kStampRecordBytes);
    if (!read_text(kStampName, devmode, settings, record, kStampNameBytes) ||
        !read_text(kStampText, devmode, settings, record + kStampTextOffset, kStampTextBytes))
        return 0;
    for (const NumberField& n : kNumbers)
        if (!read_number(n.func_id, devmode, settings, record + n.offset, n.bytes))
            return 0;
    WORD type = 0;
    LONG length = 0;
    alignas(8) BYTE value[8] = {};
    const LOGFONTW* font = nullptr;
    if (dm_GetValue(kStampFont, devmode, settings, &type, &length, value) != ITEM_DONE || type != VALUE_LOGFONT)
        return 0;
    // For a font the eight-byte value holds a pointer to the LOGFONTW, not the font itself; the
    // font is copied into the record from there.
    std::memcpy(&font, value, sizeof font);
    if (font == nullptr)
        return 0;
    std::memcpy(record + kStampFontOffset, font, sizeof(LOGFONTW));
    return read_number(kStampScale, devmode, settings, record + kStampScaleOffset, 2) &&
                   read_text(kStampPath, devmode, settings, record + kStampPathOffset, kStampPathBytes)
               ? 1
               : 0;
}

// The inverse of CollectStampRecord. It stops at the first item that cannot be written, and the
// items written before it keep their new values.
int WriteStampRecord(const BYTE* record, void* devmode, void* settings)
{
    if (record == nullptr || devmode == nullptr)
        return 0;
    const std::u16string name = field_text(record, kStampNameBytes);
    const std::u16string text = field_text(record + kStampTextOffset, kStampTextBytes);
    if (!dm_WriteText(kStampName, devmode, settings, name.c_str()) ||
        !dm_WriteText(kStampText, devmode, settings, text.c_str()))
        return 0;
    for (const NumberField& n : kNumbers) {
        const LONG value = n.bytes == 4 ? static_cast<LONG>(load32(record + n.offset)) : load16(record + n.offset);
        if (!dm_WriteNumber(n.func_id, devmode, settings, value))
            return 0;
    }
    // A local copy gives the font proper alignment and lets its face name be changed while the
    // record stays const.
    LOGFONTW font;
    std::memcpy(&font, record + kStampFontOffset, sizeof font);
    // A record whose face name fills all 32 characters would otherwise have no terminator.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    // The setter gets the address of a pointer to the font, the same form in which the value is
    // read, while the length is that of the font.
    const LOGFONTW* cell = &font;
    const std::u16string path = field_text(record + kStampPathOffset, kStampPathBytes);
    return dm_SetValueChecked(kStampFont, devmode, settings, sizeof font, VALUE_LOGFONT, &cell) &&
                   dm_WriteNumber(kStampScale, devmode, settings, load16(record + kStampScaleOffset)) &&
                   dm_WriteText(kStampPath, devmode, settings, path.c_str())
               ? 1
               : 0;
}

int LoadStampIntoSettings(const WCHAR* name, HWND page, int mode, DddContext* model, void* devmode, void* settings)
{
    // An empty name and a null one mean the same from here on.
    if (name != nullptr && name[0] == 0)
        name = nullptr;
    StampStore store(page);
    BYTE record[kStampRecordBytes] = {};
    int code = STAMP_MISSING;
    switch (mode) {
    case STAMP_LOAD_EMPTY:
        // The name argument is ignored in this mode; null is passed for it.
        code = stamp_ReadStamp(store.printer(), nullptr, record, 0, model, store.seed_base());
        // No stamp: the default record's look without its name and text.
        std::memset(record, 0, kStampNameBytes);
        std::memset(record + kStampTextOffset, 0, kStampTextBytes);
        break;
    case STAMP_LOAD_STORED:
        code = stamp_ReadStamp(store.printer(), name, record, 0, model, store.seed_base());
        break;
    case STAMP_LOAD_BUILT_IN:
        // The 1 is what sets this read apart from that of a stored stamp.
        code = stamp_ReadStamp(store.printer(), name, record, 1, model, store.seed_base());
        break;
    default:
        return STAMP_LOAD_UNREADABLE;
    }
    // The settings are untouched up to this point, so a failed read leaves the previous stamp in
    // them.
    if (code != STAMP_DONE)
        return STAMP_LOAD_UNREADABLE;
    // Success is 0 here, while WriteStampRecord reports it as 1.
    return WriteStampRecord(record, devmode, settings) ? 0 : STAMP_LOAD_UNWRITABLE;
}

int MarkStampItemsChanged(MsgContext* context)
{
    static const WORD kItems[] = {297, 299, 301, 1855, 1287, 302, 303, 1288, 300, 304, 300, 305, 306, 307,
                                  308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 1856, 1857};
    // Ties the table to the count passed below: a changed number of ids does not compile until
    // both agree.
    static_assert(sizeof kItems / sizeof kItems[0] == 28);
    return AddChangedIds(context, kItems, 28);
}

int RefreshStampList(HWND page, MsgContext* context, const CtrlInfo*)
{
    if (page == nullptr || context == nullptr)
        return 0;
    // The list is the stamp tab's; a dialog of another tab has none to rebuild.
    if (GetTabCtrlTableHeader(page, kStampTab) != nullptr)
        ReloadSettingOptions(page, kStampTab, kStampListItem);
    static const WORD kNames[] = {kStampName, kStampListItem};
    // The refresh flag is set only after both ids were recorded as changed.
    if (!AddChangedIds(context, kNames, 2))
        return 0;
    MsgCtxSetRefreshFlag(context, 1);
    return 1;
}

std::u16string StampNameFromText(const std::u16string& text)
{
    // The truncation works in place on a zero-terminated buffer, so it gets a copy and the
    // caller's text stays whole.
    std::vector<WCHAR> cut(text.begin(), text.end());
    cut.push_back(0);
    int shortened = 0;
    if (TruncateToAnsiBytes(kStampNameChars, cut.data(), &shortened))
        return std::u16string(cut.data());
    // A text without an exact ANSI form: its first 32 characters, never half a pair.
    std::u16string name = text.substr(0, kStampNameChars);
    // With 31 plain characters followed by a surrogate pair, the cut at 32 ends on the pair's
    // first half; dropping it leaves 31.
    if (name.size() == kStampNameChars && name.back() >= 0xD800 && name.back() <= 0xDBFF)
        name.pop_back();
    return name;
}

// Gives 1 when the settings' stamp needs no action or was settled with the store, and 0 when a
// step failed. It may show message boxes and may replace the stamp in the settings.
int SyncStampWithStore(HWND page)
{
    SheetRecord* sheet = GetPageData(page);
    if (sheet == nullptr || sheet->current.devmode == nullptr)
        return 0;
    void* devmode = sheet->current.devmode;
    void* settings = sheet->current.settings;
    StampStore store(page);
    BYTE record[kStampRecordBytes] = {};
    // A stamp that cannot be collected, or has no name, has nothing to compare and counts as
    // settled.
    if (!CollectStampRecord(page, store.model(), devmode, settings, record) || (record[0] == 0 && record[1] == 0))
        return 1;
    const std::u16string name = field_text(record, kStampNameBytes);
    const int compared = stamp_IsUnchanged(store.printer(), record, store.model(), store.seed_base());
    if (compared == STAMP_DONE)
        return 1;
    if (compared == STAMP_NOT_STORED) {
        // The record is written only if this lookup answers STAMP_DONE; a store error ends the
        // call, and any other answer empties the settings' stamp.
        const int found = stamp_FindStamp(store.printer(), name.c_str(), store.model(), 0, store.seed_base());
        if (found == STAMP_DONE) {
            show(page, kNotStoredNowStored, MB_OK | MB_ICONWARNING);
            const int written = stamp_WriteStamp(store.printer(), record, store.model(), store.seed_base());
            if (written != STAMP_DONE) {
                if (IsStampStoreError(written))
                    ShowStampStoreError(page);
                return 0;
            }
            // The list was filled before this stamp was written, so it is read again.
            ReloadSettingOptions(page, kStampTab, kStampListItem);
            return 1;
        }
        if (IsStampStoreError(found)) {
            ShowStampStoreError(page);
            return 0;
        }
        show(page, kCannotBeStored, MB_OK | MB_ICONWARNING);
        return LoadStampIntoSettings(nullptr, page, STAMP_LOAD_EMPTY, store.model(), devmode, settings) == 0 ? 1 : 0;
    }
    if (compared == STAMP_CHANGED) {
        // OK writes the settings' version over the stored one; Cancel goes the other way and loads
        // the stored version over the settings.
        if (ShowResourceMessage(page, kMessageCaption, nullptr, MB_OKCANCEL | MB_ICONWARNING, kDiffersFromStored,
                                nullptr) == IDOK) {
            const int written = stamp_WriteStamp(store.printer(), record, store.model(), store.seed_base());
            if (IsStampStoreError(written))
                ShowStampStoreError(page);
            return written == STAMP_DONE ? 1 : 0;
        }
        return LoadStampIntoSettings(name.c_str(), page, STAMP_LOAD_STORED, store.model(), devmode, settings) == 0
                   ? 1
                   : 0;
    }
    // What remains is neither a match, a missing stamp nor a difference; a store error among it is
    // shown.
    if (IsStampStoreError(compared))
        ShowStampStoreError(page);
    return 0;
}
