// The record directory of a model-data file: kind sections, lookups by position, id and child.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_elements.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/setting_ids.h"
#include "platform/win32/byte_order.h"

// Kinds in the order of their directory slots.
static const WORD ddd_kind_order[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
constexpr int DDD_KIND_SLOTS = sizeof(ddd_kind_order) / sizeof(ddd_kind_order[0]);
// Directory slots and section entries are both 7 bytes long, with a 4-byte offset after the first
// three bytes. In a section entry those three are the source byte and a 2-byte id.
constexpr DWORD DDD_ENTRY_SIZE = 7;

// Slots do not follow the kind numbers: 17 sits between 6 and 7, so kind 6 has slot 3, kind 17
// slot 4 and kind 7 slot 5. An unlisted kind gives -1.
static int ddd_kind_slot(WORD kind)
{
    for (int k = 0; k < DDD_KIND_SLOTS; ++k)
        if (ddd_kind_order[k] == kind)
            return k;
    return -1;
}

// The offset of a kind's section and its entry count.
static WORD ddd_section(DddImage* primary, WORD kind, DWORD* section, WORD* count)
{
    int slot = ddd_kind_slot(kind);
    if (slot < 0)
        return DDD_ABSENT;
    if (!primary || !primary->loaded)
        return DDD_BAD;
    WORD code = DDD_OK;
    DWORD directory = ddd_DirectoryStart(primary, &code);
    if (code != DDD_OK)
        return code;
    // The slots start 6 bytes into the directory, and 3 more bytes lead to a slot's offset. For
    // kind 7, slot 5, the skip is 6 + 35 + 3 = 44 bytes.
    if (ddd_Seek(primary, directory) != DDD_OK || ddd_Skip(primary, 6 + DDD_ENTRY_SIZE * slot + 3) != DDD_OK ||
        ddd_ReadU32(primary, section) != DDD_OK)
        return DDD_BAD;
    // A section opens with 4 bytes that are passed over and a 2-byte count, which is why its
    // entries begin at section + 6.
    if (ddd_Seek(primary, *section) != DDD_OK || ddd_Skip(primary, 4) != DDD_OK ||
        ddd_ReadU16(primary, count) != DDD_OK)
        return DDD_BAD;
    return DDD_OK;
}

// Every failure comes back as 0, so a caller cannot tell an empty section from an unknown kind or
// an unreadable file.
WORD ddd_GetRecordCount(DddImage* primary, WORD kind)
{
    DWORD section = 0;
    WORD count = 0;
    if (!primary || !primary->loaded || ddd_section(primary, kind, &section, &count) != DDD_OK)
        return 0;
    return count;
}

// Finds a record through the primary's directory, by 1-based position or by id, and leaves the
// cursor of the image that holds it at the record's first byte. Callers read on from there, so
// nothing may move that cursor in between. The image and source outputs are written only on
// success.
WORD ddd_LocateRecord(DddImage* primary, DddImage* base, WORD kind, WORD position, WORD id, bool by_id,
                      DddImage** image, WORD* source)
{
    DWORD section = 0;
    WORD count = 0;
    WORD code = ddd_section(primary, kind, &section, &count);
    if (code != DDD_OK)
        return code;
    // A position past the end is merely absent, so a caller can step upward until DDD_ABSENT;
    // position 0 is an error.
    if (!by_id && position > count)
        return DDD_ABSENT;
    if (!by_id && position == 0)
        return DDD_BAD;
    BYTE entry_source = 0;
    WORD entry_id = 0;
    DWORD offset = 0;
    bool found = false;
    // A lookup by position becomes a walk over one entry, so both lookups share the loop. By id in
    // an empty section the range is 1 to 0, the loop never runs and the result is DDD_ABSENT.
    WORD first = by_id ? 1 : position;
    WORD last = by_id ? count : position;
    // Entries are read in place, each checked against the image's end: a lookup by id walks
    // the whole section, and a default image looks up every setting.
    for (DWORD i = first; i <= last; ++i) {
        // The sum is done in 64 bits so that a section offset near the 32-bit limit cannot wrap
        // past the check below. For section 100 and entry 3 it gives 100 + 6 + 14 = 120.
        const std::uint64_t at = std::uint64_t{section} + 6 + DDD_ENTRY_SIZE * (i - 1);
        if (at + DDD_ENTRY_SIZE > primary->size)
            return DDD_BAD;
        const BYTE* entry = primary->data + at;
        entry_source = entry[0];
        entry_id = load16(entry + 1);
        offset = load32(entry + 3);
        // The first entry with the id wins; a later duplicate is not reached.
        if (!by_id || entry_id == id) {
            found = true;
            break;
        }
    }
    if (!found)
        return DDD_ABSENT;
    DddImage* holder = primary;
    // Any source byte other than DDD_SOURCE_PRIMARY sends the lookup to the base file, and the
    // entry's offset then counts from the start of that file.
    if (entry_source != DDD_SOURCE_PRIMARY) {
        if (!base || !base->loaded) {
            log_Print(u"ddd_GetRecord: kind %d record %d lies in a base file that is not loaded", kind, entry_id);
            return DDD_BAD;
        }
        holder = base;
    }
    if (ddd_Seek(holder, offset) != DDD_OK)
        return DDD_BAD;
    *image = holder;
    *source = entry_source == DDD_SOURCE_PRIMARY ? DDD_SOURCE_PRIMARY : DDD_SOURCE_BASE;
    return DDD_OK;
}

// Builds from the cursor position that ddd_LocateRecord has just set, which is why the two calls
// follow each other directly. The source is stamped afterwards because it comes from the directory
// entry, not from the record.
static WORD ddd_build_located(int mode, DddImage* primary, DddImage* base, WORD kind, WORD position, WORD id,
                              bool by_id, DddRecord** out)
{
    DddImage* image = nullptr;
    WORD source = 0;
    WORD code = ddd_LocateRecord(primary, base, kind, position, id, by_id, &image, &source);
    if (code != DDD_OK)
        return code;
    code = ddd_BuildRecord(mode, image, primary, base, kind, out);
    if (code == DDD_OK)
        (*out)->source = source;
    return code;
}

WORD ddd_GetRecordByIndex(int mode, DddImage* primary, DddImage* base, WORD kind, WORD position, DddRecord** out)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    return ddd_build_located(mode, primary, base, kind, position, 0, false, out);
}

// The id of child n in the item list of a setting record, read straight from the file.
static WORD ddd_child_id(DddImage* image, WORD child, WORD* id)
{
    WORD name_length = 0;
    WORD count = 0;
    // The name's length decides where the list lies. With a 10-byte name the count is at 6 + 2 +
    // 10 + 9 = 27 bytes from the record's start and the ids begin at 29, so child 3 is at 29 + 4 =
    // 33.
    if (ddd_Skip(image, 6) != DDD_OK || ddd_ReadU16(image, &name_length) != DDD_OK ||
        ddd_Skip(image, name_length + 9u) != DDD_OK || ddd_ReadU16(image, &count) != DDD_OK)
        return DDD_BAD;
    // Children count from 1. Both callers deal with child 0 beforehand, because child - 1 would
    // wrap to a huge skip.
    if (child > count)
        return DDD_ABSENT;
    if (ddd_Skip(image, 2u * (child - 1)) != DDD_OK || ddd_ReadU16(image, id) != DDD_OK)
        return DDD_BAD;
    return DDD_OK;
}

// With child 0 this builds the record itself. Otherwise it takes the child's id from the setting's
// item list and builds that option: kind 13 under a setting of kind 3, kind 14 under kind 4.
WORD ddd_GetRecordById(int mode, DddImage* primary, DddImage* base, WORD kind, WORD id, WORD child, DddRecord** out)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    if (child == 0)
        return ddd_build_located(mode, primary, base, kind, 0, id, true, out);
    if (kind != 3 && kind != 4)
        return DDD_BAD;
    DddImage* image = nullptr;
    WORD source = 0;
    // The parent is only located, not built, so there is nothing to free on the way to the child.
    // The child's id is then looked up from the primary's directory again, even when the parent
    // came from the base file.
    WORD code = ddd_LocateRecord(primary, base, kind, 0, id, true, &image, &source);
    WORD child_id = 0;
    if (code == DDD_OK)
        code = ddd_child_id(image, child, &child_id);
    if (code != DDD_OK)
        return code;
    return ddd_build_located(mode, primary, base, kind == 3 ? 13 : 14, 0, child_id, true, out);
}

WORD ddd_GetRecord(int mode, DddImage* primary, DddImage* base, WORD kind, WORD id, WORD child, DddRecord** out)
{
    return ddd_GetRecordById(mode, primary, base, kind, id, child, out);
}

// Reads just the name of a record, or of a setting's child, without building the record. The
// string is not released here, so it passes to the caller.
WORD ddd_GetSettingItemText(DddImage* primary, DddImage* base, WORD kind, WORD id, WORD child, WCHAR** out)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    bool named = (kind >= 3 && kind <= 6) || kind == 10 || kind == 11 || kind == 13 || kind == 14;
    if (!named)
        return DDD_BAD;
    DddImage* image = nullptr;
    WORD source = 0;
    WORD code = ddd_LocateRecord(primary, base, kind, 0, id, true, &image, &source);
    if (code == DDD_OK && child != 0) {
        if (kind != 3 && kind != 4)
            return DDD_BAD;
        WORD child_id = 0;
        code = ddd_child_id(image, child, &child_id);
        if (code == DDD_OK)
            code = ddd_LocateRecord(primary, base, kind == 3 ? 13 : 14, 0, child_id, true, &image, &source);
    }
    if (code != DDD_OK)
        return code;
    // The cursor is at the start of the located record, the child's if one was asked for; its name
    // follows the first 6 bytes.
    if (ddd_Skip(image, 6) != DDD_OK)
        return DDD_BAD;
    DddText text{};
    code = ddd_ReadText(image, &text);
    if (code != DDD_OK)
        return code;
    if (!text.text)
        return DDD_ABSENT;
    *out = text.text;
    return DDD_OK;
}

// Follows an option to the record it points at and builds that record as a separate one for the
// caller. The target kind is reported before the lookup, so it is set even when the lookup then
// fails.
WORD ddd_GetItemTarget(int mode, DddImage* primary, DddImage* base, const DddRecord* option, DddRecord** out,
                       WORD* kind)
{
    if (!option || !out || (option->kind != 13 && option->kind != 14))
        return DDD_BAD;
    *out = nullptr;
    auto* item = reinterpret_cast<const DddOptionRecord*>(option);
    if (item->target_kind == 0)
        return DDD_ABSENT;
    if (kind)
        *kind = item->target_kind;
    return ddd_GetRecordById(mode, primary, base, item->target_kind, static_cast<WORD>(item->target.a), 0, out);
}

WORD ddd_GetListChild(int mode, int want_default, DddImage* primary, DddImage* base, const DddRecord* setting,
                      WORD position, DddRecord** out, WORD* kind)
{
    if (!setting || !out || (setting->kind != 3 && setting->kind != 4))
        return DDD_BAD;
    *out = nullptr;
    auto* record = reinterpret_cast<const DddSettingRecord*>(setting);
    if (want_default)
        position = record->default_position;
    else if (position == 0)
        return DDD_BAD;
    // A default of 0 ends here as DDD_ABSENT, while an explicit position of 0 was already refused
    // as DDD_BAD. With 3 items, positions 1 to 3 pass and map to array indexes 0 to 2.
    if (position == 0 || position > record->items.count)
        return DDD_ABSENT;
    WORD child_kind = setting->kind == 3 ? 13 : 14;
    if (kind)
        *kind = child_kind;
    return ddd_GetRecordById(mode, primary, base, child_kind, static_cast<WORD>(record->items.items[position - 1].a),
                             0, out);
}

// Builds the kind 18 record that the icon id names, then returns an independent copy of it, so the
// built record can be freed before returning.
WORD ddd_GetIconBlob(DddImage* primary, DddImage* base, const DddRecord* record, DddBlobRecord** out)
{
    if (!record || !out)
        return DDD_BAD;
    *out = nullptr;
    SHORT icon = 0;
    if (record->kind == 3 || record->kind == 4)
        icon = reinterpret_cast<const DddSettingRecord*>(record)->icon.a;
    else if (record->kind == 13 || record->kind == 14)
        icon = reinterpret_cast<const DddOptionRecord*>(record)->icon.a;
    else
        return DDD_BAD;
    if (icon == 0)
        return DDD_ABSENT;
    DddRecord* found = nullptr;
    WORD code = ddd_GetRecordById(DDD_FULL, primary, base, 18, static_cast<WORD>(icon), 0, &found);
    if (code != DDD_OK)
        return code;
    auto* blob = reinterpret_cast<DddBlobRecord*>(found);
    auto* copy = static_cast<DddBlobRecord*>(std::calloc(1, sizeof(DddBlobRecord)));
    // An empty blob needs no buffer: the calloc leaves its bytes null and the copy stands. A null
    // copy after this block therefore means only that memory ran out.
    if (copy && blob->size) {
        copy->bytes = static_cast<BYTE*>(std::malloc(blob->size));
        if (!copy->bytes) {
            std::free(copy);
            copy = nullptr;
        } else {
            std::memcpy(copy->bytes, blob->bytes, blob->size);
        }
    }
    if (!copy) {
        // The built record must go on this path too; -1 frees it by the kind stored in it.
        ddd_FreeRecordByKind(&found, -1);
        return DDD_NO_MEMORY;
    }
    copy->head = blob->head;
    // Must come after the head is copied, which would otherwise bring the source record's kind
    // back.
    copy->head.kind = DDD_KIND_BLOB;
    copy->size = blob->size;
    ddd_FreeRecordByKind(&found, -1);
    *out = copy;
    return DDD_OK;
}

// The device settings, described by records of kind 3; every other setting has one of kind 4.
static const struct {
    // Both ends are inclusive. The gaps matter: 4129 and 4363 to 4365 are in no range and so stay
    // kind 4.
    WORD first;
    WORD last;
} ddd_device_settings[] = {{4097, 4128}, {4130, 4362}, {4366, 4368}};

// Which record describes a setting.
WORD ddd_KindOfFuncID(WORD func_id, WORD value, WORD* kind, WORD* id)
{
    if (!kind || !id)
        return DDD_BAD;
    *kind = 4;
    *id = func_id;
    // The id stays func_id here. In the three ranges below, every setting shares the record of the
    // first id in its range, and the later single cases take the record id from value instead.
    if (func_id == FUNC_DM_DEVICE_NAME || func_id == FUNC_MODEL_NAME) {
        *kind = DDD_KIND_HEADER;
    } else if (func_id >= FUNC_BRIGHTNESS_FIRST && func_id <= FUNC_BRIGHTNESS_LAST) {
        *id = FUNC_BRIGHTNESS_FIRST;
    } else if (func_id >= FUNC_SATURATION_FIRST && func_id <= FUNC_SATURATION_LAST) {
        *id = FUNC_SATURATION_FIRST;
    } else if (func_id >= FUNC_CONTRAST_FIRST && func_id <= FUNC_CONTRAST_LAST) {
        *id = FUNC_CONTRAST_FIRST;
    } else if (func_id == FUNC_PAPER_RECORDS) {
        *kind = 10;
        *id = value;
    } else if (func_id == FUNC_SOURCE_CLASSES) {
        *kind = 5;
        *id = value;
    } else if (func_id == FUNC_OUTPUT_CLASSES) {
        *kind = 6;
        *id = value;
    } else if (func_id == FUNC_MEDIA_CHOICES) {
        *kind = 19;
        *id = value;
    } else {
        // Reached only when no special case matched. For example, 4130 falls in the second range
        // and gives kind 3.
        for (const auto& range : ddd_device_settings)
            if (func_id >= range.first && func_id <= range.last)
                *kind = 3;
    }
    return DDD_OK;
}
