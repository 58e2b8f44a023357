// Option settings from the model's device-information records: each record names device
// attributes, reads them and maps the answer through its (device value, setting value) pairs
// into one setting entry of list A (list code 3) or list B.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/device_options.h"
#include "settings_items/item_types.h"

namespace {

constexpr WORD kDeviceInfoKind = 22;
constexpr WORD kListCodeA = 3;
// A record whose byte5 has this value goes through the mappings; any other byte5 is itself the
// attribute kind that read_direct asks for.
constexpr WORD kMappedAttribute = 129;

// Flag bits of a record.
constexpr WORD kFlagTrayIndex = 0x1;
constexpr WORD kFlagPresenceOnly = 0x8;
constexpr WORD kMapVersion = 0x40;
constexpr WORD kMapExact = 0x80;
constexpr WORD kMapThreshold = 0x100;
constexpr WORD kMapExactByte = 0x200;
constexpr WORD kMapMask = 0x400;
constexpr WORD kMapTyped = 0x800;
// The mappings in the order their bits are tried.
constexpr WORD kMappings[] = {kMapVersion, kMapExact, kMapThreshold, kMapMask, kMapExactByte, kMapTyped};
// The mask is a 32-bit number with one bit for each name, so a 33rd name would have no bit.
constexpr WORD kMostMaskNames = 32;

// The pointers are borrowed from ddd_GetTypedEntry and not freed here; pairs are used only while
// their record is still held.
struct Pair {
    WORD device_type;
    DWORD device_length;
    const void* device;
    WORD setting_type;
    DWORD setting_length;
    const void* setting;
};

// Bytes of the value types that hold a number. 0 marks a type without one, which number_of
// refuses.
DWORD width_of(WORD type)
{
    switch (type) {
    case 1: case 4: case 5: case 10: return 4;
    case 2: case 3: return 2;
    case 8: return 1;
    default: return 0;
    }
}

// A number held by a typed model value; false for a type without one or too few bytes.
bool number_of(WORD type, DWORD length, const void* value, LONG* out)
{
    // The length is checked before the value is read, so a type 2 value with only one byte is
    // refused instead of being read past its end.
    const DWORD width = width_of(type);
    if (width == 0 || length < width || value == nullptr)
        return false;
    *out = ValueAsLong(value, type);
    return true;
}

// The record's pairs, each read whole; false when their count is odd or one cannot be read.
bool read_pairs(const DddRecord* record, std::vector<Pair>* pairs)
{
    WORD count = 0;
    if (ddd_GetEntryCount(record, &count) != DDD_OK || count % 2 != 0)
        return false;
    // Entries count from 1, device value first: a count of 4 gives the pairs (1, 2) and (3, 4). A
    // count of 0 succeeds without pairs, which read_direct accepts and map_mask too, while the
    // other mappings refuse it.
    for (WORD n = 1; n + 1 <= count; n += 2) {
        Pair p{};
        if (ddd_GetTypedEntry(record, n, &p.device_length, &p.device_type, &p.device) != DDD_OK ||
            ddd_GetTypedEntry(record, static_cast<WORD>(n + 1), &p.setting_length, &p.setting_type, &p.setting) !=
                DDD_OK)
            return false;
        pairs->push_back(p);
    }
    return true;
}

// Binds the source, the record and the index, so that a mapping names an attribute just by its
// position, counted from 1.
struct RecordReader {
    HANDLE printer;
    HANDLE connection;
    const DddStringTableRecord* record;
    WORD index;

    WORD name_count() const { return record->strings.count; }
    const WCHAR* name(WORD n) const
    {
        const WCHAR* text = nullptr;
        return ddd_GetStringTableEntry(&record->head, n, &text) == DDD_OK ? text : nullptr;
    }
    bool read(WORD kind, WORD n, void* out) const
    {
        const WCHAR* attribute = name(n);
        return attribute != nullptr && GetDeviceValue(kind, printer, connection, attribute, index, out) == 1;
    }
};

// Clearing first leaves zeros behind a short value; a value longer than the slot is cut. The
// entry's value_size stays as the record gave it.
void store_number(SettingEntry* entry, const void* bytes, std::size_t count)
{
    std::memset(entry->value, 0, sizeof entry->value);
    std::memcpy(entry->value, bytes, count < sizeof entry->value ? count : sizeof entry->value);
}

// Keeps the low 16 bits: 65537 is stored as 1.
void store_word(SettingEntry* entry, LONG number)
{
    const WORD word = static_cast<WORD>(number);
    store_number(entry, &word, sizeof word);
}

// The entry owns the copy, and its value holds the bytes of the pointer, which
// FreeSettingEntryTexts takes out again. The size counts bytes with the terminator, so "A4" gives
// 6.
bool store_text(SettingEntry* entry, const WCHAR* text)
{
    const std::size_t length = std::char_traits<char16_t>::length(text);
    auto* copy = static_cast<WCHAR*>(std::malloc((length + 1) * sizeof(WCHAR)));
    if (copy == nullptr)
        return false;
    std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
    std::memset(entry->value, 0, sizeof entry->value);
    std::memcpy(entry->value, &copy, sizeof copy);
    entry->value_size = static_cast<LONG>((length + 1) * sizeof(WCHAR));
    return true;
}

// A record read directly: one attribute of the record's attribute kind.
bool read_direct(const RecordReader& r, WORD flags, const std::vector<Pair>& pairs, SettingEntry* entry)
{
    const WORD kind = r.record->byte5;
    if (r.name_count() != 1)
        return false;
    // One buffer serves every kind: it has the full room a text attribute needs, and a numeric
    // kind writes its 32-bit cell at the start, aligned for it.
    alignas(8) WCHAR text[kDeviceTextChars] = {};
    if (!r.read(kind, 1, text))
        return false;
    if ((flags & kFlagPresenceOnly) != 0) {
        // The attribute only has to be there: the entry takes the first pair's setting value,
        // or 1 (present) without pairs.
        if (!pairs.empty()) {
            store_number(entry, pairs[0].setting, pairs[0].setting_length);
        } else {
            const DWORD present = 1;
            store_number(entry, &present, sizeof present);
        }
        return true;
    }
    if (kind == DEVICE_KIND_TEXT)
        return entry->value_type == VALUE_WTEXT && store_text(entry, text);
    // A number must not land in a text entry, where FreeSettingEntryTexts would take its bytes for
    // a heap pointer.
    if (entry->value_type == VALUE_WTEXT)
        return false;
    store_number(entry, text, sizeof(DWORD));
    return true;
}

// Joins three integers into one number and takes the setting of the first pair, in stored order,
// whose device value is greater. Parts 2, 1 and 5 give 131072 + 256 + 5 = 131333; with device
// values 131072 and 196608 the second pair is chosen.
bool map_version(const RecordReader& r, const std::vector<Pair>& pairs, SettingEntry* entry)
{
    LONG parts[3] = {};
    if (r.name_count() != 3 || pairs.empty())
        return false;
    for (WORD n = 1; n <= 3; ++n)
        if (!r.read(DEVICE_KIND_INTEGER, n, &parts[n - 1]))
            return false;
    const DWORD version = static_cast<DWORD>(parts[0]) * 65536u + static_cast<DWORD>(parts[1]) * 256u +
                          static_cast<DWORD>(parts[2]);
    // The last pair answers for versions at or above every device value.
    const Pair* chosen = &pairs.back();
    for (const Pair& p : pairs) {
        LONG device = 0;
        if (!number_of(p.device_type, p.device_length, p.device, &device))
            return false;
        // Strictly greater, so a version equal to a pair's device value belongs to the next pair.
        if (static_cast<DWORD>(device) > version) {
            chosen = &p;
            break;
        }
    }
    LONG setting = 0;
    if (!number_of(chosen->setting_type, chosen->setting_length, chosen->setting, &setting))
        return false;
    store_word(entry, setting);
    return true;
}

// Exact (0x80, 0x200) and threshold (0x100) mappings of one integer.
bool map_integer(const RecordReader& r, WORD mapping, const std::vector<Pair>& pairs, SettingEntry* entry)
{
    LONG value = 0;
    if (r.name_count() != 1 || pairs.empty() || !r.read(DEVICE_KIND_INTEGER, 1, &value))
        return false;
    const Pair* chosen = nullptr;
    // An unreadable device value refuses the whole record, even if a later pair would match.
    for (const Pair& p : pairs) {
        LONG device = 0;
        if (!number_of(p.device_type, p.device_length, p.device, &device))
            return false;
        // A threshold includes its own value, unlike map_version: with device values 10 and 20,
        // the integer 10 takes the first pair and 15 the second.
        if (mapping == kMapThreshold ? device >= value : device == value) {
            chosen = &p;
            break;
        }
    }
    // An integer above every threshold, such as 25 for 10 and 20, takes the last pair. The exact
    // mappings have no such fallback and yield no entry.
    if (chosen == nullptr && mapping == kMapThreshold)
        chosen = &pairs.back();
    LONG setting = 0;
    if (chosen == nullptr || !number_of(chosen->setting_type, chosen->setting_length, chosen->setting, &setting))
        return false;
    // 0x200 matches just as 0x80 does but stores one byte instead of a word.
    if (mapping == kMapExactByte) {
        const BYTE byte = static_cast<BYTE>(setting);
        store_number(entry, &byte, sizeof byte);
    } else {
        store_word(entry, setting);
    }
    return true;
}

// Asks for one boolean per name and looks the combined bits up among the pairs. Three names
// answering on, off, on give 1 + 4 = 5, so the pair with device value 5 supplies the setting.
bool map_mask(const RecordReader& r, const std::vector<Pair>& pairs, SettingEntry* entry)
{
    const WORD names = r.name_count();
    if (names < 1 || names > kMostMaskNames)
        return false;
    DWORD mask = 0;
    for (WORD n = 1; n <= names; ++n) {
        DWORD on = 0;
        if (!r.read(DEVICE_KIND_BOOLEAN, n, &on))
            return false;
        if (on != 0)
            mask |= 1u << (n - 1);
    }
    // Without a matching pair the setting is 0 and the entry still counts, where map_integer's
    // exact match and map_typed yield none.
    BYTE chosen = 0;
    for (const Pair& p : pairs) {
        LONG device = 0, setting = 0;
        if (!number_of(p.device_type, p.device_length, p.device, &device))
            return false;
        if (static_cast<DWORD>(device) == mask) {
            if (!number_of(p.setting_type, p.setting_length, p.setting, &setting))
                return false;
            chosen = static_cast<BYTE>(setting);
            break;
        }
    }
    store_number(entry, &chosen, sizeof chosen);
    return true;
}

bool map_typed(const RecordReader& r, const std::vector<Pair>& pairs, SettingEntry* entry)
{
    if (r.name_count() != 1 || pairs.empty())
        return false;
    // The first pair's device type also serves as the attribute kind to ask for, so only these
    // three numeric types are let through.
    const WORD type = pairs[0].device_type;
    if (type != VALUE_BOOL && type != VALUE_INT32 && type != VALUE_UINT32)
        return false;
    alignas(8) DWORD value = 0;
    if (!r.read(type, 1, &value))
        return false;
    for (const Pair& p : pairs) {
        // A pair of another type, or with too few bytes to compare, is passed over and does not
        // refuse the record.
        if (p.device_type != type || p.device_length < width_of(type))
            continue;
        if (CompareValues(type, &value, p.device) == 0) {
            // The setting's bytes are stored as they are, without conversion to a byte or word.
            store_number(entry, p.setting, p.setting_length);
            return true;
        }
    }
    return false;
}

// The entry of one record; false when the record yields none.
bool read_record(HANDLE printer, HANDLE connection, const DddStringTableRecord* record, SettingEntry* entry)
{
    WORD flags = 0;
    if (ddd_GetVersionedField(&record->head, &flags) != DDD_OK)
        return false;  // data older than the records' flags
    *entry = SettingEntry{};
    // Filled in before the value is read, because read_direct decides by value_type; store_text
    // later replaces value_size with the real length.
    entry->func_id = record->field2;
    entry->value_type = record->value_type;
    entry->value_size = record->value_length;
    const RecordReader reader{printer, connection, record,
                              static_cast<WORD>((flags & kFlagTrayIndex) != 0 ? record->field7 : 0)};
    std::vector<Pair> pairs;
    if (!read_pairs(&record->head, &pairs))
        return false;
    if (record->byte5 != kMappedAttribute)
        return read_direct(reader, flags, pairs, entry);
    // Only the first mapping whose bit is set runs, and its failure is final: flags 0x180 use the
    // exact mapping and never try the threshold.
    for (WORD mapping : kMappings) {
        if ((flags & mapping) == 0)
            continue;
        switch (mapping) {
        case kMapVersion: return map_version(reader, pairs, entry);
        case kMapExact: case kMapThreshold: case kMapExactByte: return map_integer(reader, mapping, pairs, entry);
        case kMapMask: return map_mask(reader, pairs, entry);
        default: return map_typed(reader, pairs, entry);
        }
    }
    return false;
}

// Copies the entries into a calloc array for the caller. An empty list succeeds with a null
// pointer and a count of 0.
bool move_list(std::vector<SettingEntry>& entries, DWORD* count, SettingEntry** list)
{
    *count = 0;
    *list = nullptr;
    if (entries.empty())
        return true;
    *list = static_cast<SettingEntry*>(std::calloc(entries.size(), sizeof(SettingEntry)));
    if (*list == nullptr)
        return false;
    std::memcpy(*list, entries.data(), entries.size() * sizeof(SettingEntry));
    *count = static_cast<DWORD>(entries.size());
    // The array now owns the texts. Without this clearing, the failure path of
    // BuildDeviceOptionLists would free them a second time.
    entries.clear();
    return true;
}

}  // namespace

// Frees the texts but not the array, so it also fits entries held in a vector or on the stack.
// Values are cleared afterwards, and a repeated call then frees only null pointers.
void FreeSettingEntryTexts(SettingEntry* entries, DWORD count)
{
    for (DWORD i = 0; entries != nullptr && i < count; ++i) {
        if (entries[i].func_id == 0 || entries[i].value_type != VALUE_WTEXT)
            continue;
        WCHAR* text = nullptr;
        std::memcpy(&text, entries[i].value, sizeof text);
        std::free(text);
        std::memset(entries[i].value, 0, sizeof entries[i].value);
    }
}

// `entries` must come from malloc or calloc, as the arrays of move_list do.
void FreeSettingEntries(SettingEntry* entries, DWORD count)
{
    FreeSettingEntryTexts(entries, count);
    std::free(entries);
}

// Walks the records of kind 22 from position 1. A record that cannot be fetched or yields no entry
// is skipped without failing the call; 0 comes from a null model or from a list that cannot be
// grown or copied, and leaves `out` empty.
int BuildDeviceOptionLists(HANDLE printer, HANDLE connection, DddContext* model, DeviceOptionLists* out)
{
    *out = DeviceOptionLists{};
    if (model == nullptr)
        return 0;
    std::vector<SettingEntry> list_a, list_b;
    bool failed = false;
    const WORD records = ddd_GetRecordCount(&model->primary, kDeviceInfoKind);
    for (WORD position = 1; position <= records && !failed; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kDeviceInfoKind, position, &record) !=
                DDD_OK ||
            record == nullptr)
            continue;
        const auto* info = reinterpret_cast<const DddStringTableRecord*>(record);
        SettingEntry entry{};
        if (read_record(printer, connection, info, &entry)) {
            try {
                (info->field1 == kListCodeA ? list_a : list_b).push_back(entry);
            } catch (...) {
                // The entry is in neither list yet, so the cleanup at the end would miss its text.
                FreeSettingEntryTexts(&entry, 1);
                failed = true;
            }
        }
        // Reached after a failed push_back too. The entries hold copies of their values and
        // outlive the record.
        ddd_FreeRecordByKind(&record, kDeviceInfoKind);
    }
    if (!failed && move_list(list_a, &out->list_a_count, &out->list_a) &&
        move_list(list_b, &out->list_b_count, &out->list_b))
        return 1;
    // List A may already have moved when list B fails: its vector is then empty and `out` owns its
    // texts. Freeing both vectors and `out` releases each text once.
    FreeSettingEntryTexts(list_a.data(), static_cast<DWORD>(list_a.size()));
    FreeSettingEntryTexts(list_b.data(), static_cast<DWORD>(list_b.size()));
    FreeDeviceOptionLists(out);
    return 0;
}

void FreeDeviceOptionLists(DeviceOptionLists* lists)
{
    FreeSettingEntries(lists->list_a, lists->list_a_count);
    FreeSettingEntries(lists->list_b, lists->list_b_count);
    *lists = DeviceOptionLists{};
}
