// The "DME" section of the model configuration file: how an application's DEVMODE is merged,
// value mappings of collation, paper source and media type, and the form-database mode.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/setting_access.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/dme_profile.h"
#include "driver_core/model/setting_ids.h"
#include "platform/win32/devmode.h"
#include "platform/win32/wide_string.h"

namespace {

// Pairs a word of the configuration file with the code that a mapping yields for it.
struct ValueName {
    const char16_t* name;
    LONG code;
};

// The codes are the DM_ bits of dmFields, so dme_ApplyFieldRules can set or clear them directly.
const ValueName dme_field_names[] = {
    {u"ORIENTATION", 1},        {u"PAPERSIZE", 2},         {u"PAPERLENGTH", 4},     {u"PAPERWIDTH", 8},
    {u"SCALE", 16},             {u"COPIES", 256},          {u"DEFAULTSOURCE", 512}, {u"PRINTQUALITY", 1024},
    {u"COLOR", 2048},           {u"DUPLEX", 4096},         {u"YRESOLUTION", 8192},  {u"TTOPTION", 16384},
    {u"COLLATE", 32768},        {u"FORMNAME", 65536},      {u"ICMMETHOD", 8388608}, {u"ICMINTENT", 16777216},
    {u"MEDIATYPE", 33554432},   {u"DITHERTYPE", 67108864},
};

const ValueName dme_collate_names[] = {{u"COLLATE_TRUE", 1}, {u"COLLATE_FALSE", 0}};

// The codes do not follow the tray numbers: TRAY2 is 3 and TRAY3 is 2. Take them from this table,
// not from the name.
const ValueName dme_bin_names[] = {
    {u"AUTO", 7},           {u"TRAY1", 1},           {u"TRAY2", 3},           {u"TRAY3", 2},
    {u"TRAY4", 257},        {u"PRINTER", 259},       {u"MANUAL", 4},          {u"MANUAL_CONFIRM", 260},
    {u"LARGECAPACITY", 11}, {u"LARGECAPACITY2", 268}, {u"TRAY3_LARGE", 261},  {u"TRAY4_LARGE", 262},
    {u"INTERPORSER", 264},  {u"TRAY2-1", 265},       {u"TRAY2-2", 266},       {u"TRAY2-3", 267},
    {u"TRAY1_LCASSETTE", 269}, {u"TRAY2_LCASSETTE", 270}, {u"TRAY1_LARGE", 272}, {u"TRAY2_LARGE", 271},
};

const ValueName dme_media_names[] = {
    {u"PAPER_NORMAL", 0},   {u"PAPER_THICK", 1},    {u"PAPER_SUPERTHICK", 2}, {u"PAPER_OHP", 3},
    {u"PAPER_DEFINE1", 13}, {u"PAPER_DEFINE2", 14}, {u"PAPER_DEFINE3", 15},   {u"PAPER_DEFINE4", 16},
    {u"PAPER_DEFINE5", 17},
};

// Standard DEVMODE values (key) mapped to the driver's codes (result).
const DmePair dme_windows_bins[] = {
    {7, 7, 0},     {1, 14, 1},    {1, 8, 1},     {1, 9, 1},     {3, 3, 0},     {2, 2, 0},     {257, 257, 0},
    {259, 259, 0}, {4, 4, 0},     {4, 5, 1},     {4, 6, 1},     {4, 11, 1},    {4, 10, 1},    {260, 260, 0},
    {11, 11, 0},   {268, 268, 0}, {261, 261, 0}, {262, 262, 0}, {264, 264, 0}, {265, 265, 0}, {266, 266, 0},
    {267, 267, 0}, {269, 269, 0}, {270, 270, 0}, {272, 272, 0}, {271, 271, 0},
};

// A pair is written as result, key, changed. Key 2 stands here twice, with results 2 and 3; the
// second is marked changed, and dme_MapValue looks at changed pairs first, so 2 becomes 3.
const DmePair dme_windows_media[] = {
    {0, 1, 1}, {1, 3, 1}, {2, 2, 0}, {3, 2, 1}, {13, 13, 0}, {14, 14, 0}, {15, 15, 0}, {16, 16, 0}, {17, 17, 0},
};

// Tells which general keys an item accepts; read_item passes over lines with a key that the item
// does not list.
enum KeyBits { KEY_MERGE = 1, KEY_MODE = 2, KEY_DEFAULT = 4, KEY_WINDOWS = 8 };

// Fixed description of one item: its built-in values, the keys it accepts and the words it knows.
struct ItemShape {
    WORD id;
    const char16_t* name;
    int keys;
    // Starting values, kept when the file has no line for the key. The table uses -1 for keys that
    // the item does not accept.
    SHORT merge, default_value, mode, windows_value;
    const ValueName* names;
    size_t name_count;
    bool every_line;  // bin and media: every matching line adds or changes a pair
    // Replaces the built-in pairs when the file sets WindowsValue to 1; null for items without
    // such a table.
    const DmePair* windows_pairs;
    size_t windows_count;
};

// The order is fixed: the functions below address items by position, with 0 for fields, 1 collate,
// 2 resolution, 3 bin, 4 media and 5 color. A new item must not move these.
const ItemShape dme_items[DME_ITEM_COUNT] = {
    {6, u"fields", 0, -1, -1, -1, -1, dme_field_names, std::size(dme_field_names), false, nullptr, 0},
    {18, u"collate", KEY_MERGE | KEY_DEFAULT, 1, 0, -1, -1, dme_collate_names, std::size(dme_collate_names), false,
     nullptr, 0},
    {14, u"resolution", KEY_MERGE | KEY_MODE | KEY_DEFAULT, 1, 0, 0, -1, nullptr, 0, false, nullptr, 0},
    {13, u"bin", KEY_MERGE | KEY_DEFAULT | KEY_WINDOWS, 1, 0, -1, 0, dme_bin_names, std::size(dme_bin_names), true,
     dme_windows_bins, std::size(dme_windows_bins)},
    {24, u"media", KEY_MERGE | KEY_DEFAULT | KEY_WINDOWS, 0, 0, -1, 0, dme_media_names, std::size(dme_media_names),
     true, dme_windows_media, std::size(dme_windows_media)},
    {15, u"color", KEY_MODE, -1, -1, 0, -1, nullptr, 0, false, nullptr, 0},
};

// A decimal number or "0x" hexadecimal, as a 32-bit word: what does not fit wraps, the sign too.
LONG parse_number(const std::u16string& text)
{
    // No blanks are skipped, so the number must start at the first character; text without digits
    // gives 0.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    LONG n = 0;
    // The prefix is recognised after a sign too, so "-0x10" gives -16.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        for (i += 2; i < text.size(); ++i) {
            char16_t c = text[i];
            int d = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
            // The first character that is no digit ends the number, so text after it does no harm.
            if (d < 0)
                break;
            // Calculated unsigned, where overflow is defined: "0xFFFFFFFF" becomes -1 as a LONG.
            n = static_cast<LONG>((static_cast<DWORD>(n) << 4) | static_cast<DWORD>(d));
        }
    } else {
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            n = static_cast<LONG>(static_cast<DWORD>(n) * 10u + static_cast<DWORD>(text[i] - u'0'));
    }
    // Negated unsigned as well, since the smallest LONG has no positive counterpart.
    return negative ? static_cast<LONG>(0u - static_cast<DWORD>(n)) : n;
}

// The line must be longer than the key. A line that ends right after "=" therefore counts as
// absent, and the built-in value stays.
bool starts_with_nocase(const std::u16string& line, const std::u16string& key)
{
    return line.size() > key.size() && win32::wide_compare_nocase(line.substr(0, key.size()), key) == 0;
}

// Values of every line that begins with the key, in file order.
std::vector<LONG> values_of(const std::vector<std::u16string>& lines, const std::u16string& key)
{
    std::vector<LONG> out;
    for (const std::u16string& line : lines)
        if (starts_with_nocase(line, key))
            out.push_back(parse_number(line.substr(key.size())));
    return out;
}

// Replaces the item's pairs with its own copy. The old array is dropped first, so on failure the
// item is empty but consistent and can still be freed.
bool set_pairs(DmeItem* item, const DmePair* pairs, size_t count)
{
    std::free(item->pairs);
    item->pairs = nullptr;
    item->pair_count = 0;
    // No pairs is a valid state: null with a count of 0.
    if (count == 0)
        return true;
    item->pairs = static_cast<DmePair*>(std::malloc(count * sizeof(DmePair)));
    if (!item->pairs)
        return false;
    std::memcpy(item->pairs, pairs, count * sizeof(DmePair));
    item->pair_count = static_cast<WORD>(count);
    return true;
}

// If the array cannot grow, the old one still belongs to the item, and dme_FreeDme releases it.
bool append_pair(DmeItem* item, DmePair pair)
{
    auto* grown = static_cast<DmePair*>(std::realloc(item->pairs, (item->pair_count + 1u) * sizeof(DmePair)));
    if (!grown)
        return false;
    item->pairs = grown;
    item->pairs[item->pair_count++] = pair;
    return true;
}

// Overwrites the item without freeing its pairs, so it is meant for a fresh item, as in
// dme_LoadDme.
bool builtin_item(const ItemShape& shape, DmeItem* item)
{
    *item = {shape.id, 0, shape.merge, shape.default_value, shape.mode, shape.windows_value, 0, nullptr};
    std::vector<DmePair> pairs;
    // Each field starts with key 0, which dme_ApplyFieldRules takes as "leave the bit alone"; the
    // file can change the key to 1 or 2.
    if (shape.id == FUNC_DM_FIELDS) {
        for (const ValueName& n : dme_field_names)
            pairs.push_back({n.code, 0, 1});
    } else if (shape.id == FUNC_DM_COLLATE) {
        pairs = {{0, 0, 0}, {1, 1, 0}};
    } else if (shape.names) {
        // Each code starts mapped to itself, so a value passes unchanged until the file says
        // otherwise.
        for (size_t i = 0; i < shape.name_count; ++i)
            pairs.push_back({shape.names[i].code, shape.names[i].code, 0});
    }
    return set_pairs(item, pairs.data(), pairs.size());
}

// Applies the section to an item that builtin_item has filled. The general keys come first,
// because WindowsValue decides which pairs the named lines then edit.
bool read_item(const ItemShape& shape, const std::vector<std::u16string>& lines, DmeItem* item)
{
    std::u16string prefix = std::u16string(shape.name) + u".";
    struct KeyWord {
        int bit;
        const char16_t* word;
        SHORT* target;
    } keys[] = {{KEY_MERGE, u"merge", &item->merge},
                {KEY_MODE, u"mode", &item->mode},
                {KEY_DEFAULT, u"default", &item->default_value},
                {KEY_WINDOWS, u"WindowsValue", &item->windows_value}};
    // Each key is looked up in the whole section, so the order of different keys in the file does
    // not matter.
    for (const KeyWord& k : keys) {
        if (!(shape.keys & k.bit))
            continue;
        std::vector<LONG> found = values_of(lines, prefix + k.word + u"=");
        if (!found.empty()) {
            *k.target = static_cast<SHORT>(found.back());  // the last line counts
            item->changed = 1;
        }
    }
    // Swaps the whole table, so it must stay before the loop below; after it, the pairs set by
    // named lines would be lost.
    if (item->windows_value == 1 && shape.windows_pairs && !set_pairs(item, shape.windows_pairs, shape.windows_count))
        return false;
    // Goes by the table's order, not the file's. If bin.TRAY1=15 and bin.TRAY2=15 both appear,
    // TRAY2 is handled later and wins, wherever its line stands.
    for (size_t n = 0; n < shape.name_count; ++n) {
        std::vector<LONG> found = values_of(lines, prefix + shape.names[n].name + u"=");
        if (found.empty())
            continue;
        item->changed = 1;
        LONG code = shape.names[n].code;
        // Fields and collation keep their set of pairs; a line just gives the pair with this code
        // a new key. With fields.COPIES=1, the pair with result 256 gets key 1, which clears that
        // bit later.
        if (!shape.every_line) {
            for (WORD p = 0; p < item->pair_count; ++p)
                if (item->pairs[p].result == code)
                    item->pairs[p].key = found.back();
            continue;
        }
        // Here the number in the line is the incoming value and the word names its result. With
        // the built-in pairs, bin.TRAY2=1 finds key 1 and turns its result from 1 into 3;
        // bin.TRAY1=15 finds no key 15 and adds a pair.
        for (LONG key : found) {
            bool updated = false;
            for (WORD p = 0; p < item->pair_count && !updated; ++p) {
                if (item->pairs[p].key == key) {
                    item->pairs[p].result = code;
                    // Marks a real change of value, which gives the pair precedence in
                    // dme_MapValue.
                    item->pairs[p].changed = code != key;
                    updated = true;
                }
            }
            if (!updated && !append_pair(item, {code, key, static_cast<BYTE>(code != key)}))
                return false;
        }
    }
    return true;
}

// May return null; dme_MapValue refuses a null item and leaves the value as it was.
const DmeItem* item_by_id(const DmeRecord* record, WORD id)
{
    for (const DmeItem& item : record->items)
        if (item.id == id)
            return &item;
    return nullptr;
}

}  // namespace

// Null means no file or no memory. A file without the section still gives a record with built-in
// values, but with exists at 0. The caller releases the record with dme_FreeDme.
DmeRecord* dme_LoadDme(const WCHAR* cfg_path, int section_number)
{
    if (!cfg_path || !dme_ProfileExists(cfg_path))
        return nullptr;
    // Zeroed memory makes every pairs pointer null, so dme_FreeDme can also release a record that
    // is filled in part.
    auto* record = static_cast<DmeRecord*>(std::calloc(1, sizeof(DmeRecord)));
    if (!record)
        return nullptr;
    for (int i = 0; i < DME_ITEM_COUNT; ++i) {
        if (!builtin_item(dme_items[i], &record->items[i])) {
            dme_FreeDme(record);
            return nullptr;
        }
    }
    std::vector<std::u16string> lines;
    // The section name carries the number: for 3 it is "DME,3".
    std::u16string section = u"DME," + win32::utf8_to_wide(std::to_string(section_number));
    if (!dme_ReadProfileSection(cfg_path, section, &lines))
        return record;
    record->exists = 1;
    for (int i = 0; i < DME_ITEM_COUNT; ++i) {
        if (!read_item(dme_items[i], lines, &record->items[i])) {
            dme_FreeDme(record);
            return nullptr;
        }
    }
    // The last line counts, and its low byte alone is kept: 257 is stored as 1.
    std::vector<LONG> mode = values_of(lines, u"formdb.mode=");
    if (!mode.empty())
        record->form_db_mode = static_cast<BYTE>(mode.back() & 0xFF);
    return record;
}

void dme_FreeDme(DmeRecord* record)
{
    if (!record)
        return;
    for (DmeItem& item : record->items)
        std::free(item.pairs);
    std::free(record);
}

// Tells whether the section was found and read, not which mode it sets; dme_IsFormDbMode answers
// that.
BOOL dme_GetFormDbValue(const DmeRecord* record)
{
    return record && record->exists ? TRUE : FALSE;
}

// Just the value 1 turns the mode on; without a record it is off.
BOOL dme_IsFormDbMode(const DmeRecord* record)
{
    return record && record->form_db_mode == 1 ? TRUE : FALSE;
}

// Returns TRUE for any value once the pointers are given, so TRUE does not mean that a pair was
// found. Without a pair the item's default is used, and a default of 0 lets the value through
// unchanged.
BOOL dme_MapValue(const DmeItem* item, LONG value, LONG* mapped)
{
    if (!item || !mapped)
        return FALSE;
    // The first pass sees changed pairs only, the second all of them. A remapping thus beats an
    // identity pair with the same key, wherever the two stand in the table.
    for (int pass = 0; pass < 2; ++pass) {
        for (WORD p = 0; p < item->pair_count; ++p) {
            if ((pass == 1 || item->pairs[p].changed) && item->pairs[p].key == value) {
                *mapped = item->pairs[p].result;
                return TRUE;
            }
        }
    }
    *mapped = item->default_value != 0 ? item->default_value : value;
    return TRUE;
}

// Limited to collate, resolution, bin and media, the items that accept a merge key.
int dme_GetMerge(const DmeRecord* record, int index, SHORT* merge)
{
    if (!record || !merge || index < 1 || index > 4)
        return -2;
    *merge = record->items[index].merge;
    return 1;
}

// Resolution and color are the two items that accept a mode key.
int dme_GetItemMode(const DmeRecord* record, int index, SHORT* mode)
{
    if (!record || !mode || (index != 2 && index != 5))
        return -2;
    *mode = record->items[index].mode;
    return 1;
}

// Rewrites collation, paper source and media type inside the DEVMODE, one after the other. If one
// fails, those before it stay converted.
int dme_MapDevmodeValues(const DmeRecord* record, void* devmode)
{
    if (!record || !devmode)
        return -5;
    for (WORD id : {WORD(18), WORD(13), WORD(24)}) {
        WORD type = 0;
        LONG length = 0;
        ULONG_PTR raw = 0;
        if (dm_GetValue(id, devmode, nullptr, &type, &length, &raw) != 0)
            return -5;
        // Type 2 is a signed 16-bit value: raw 0xFFFF must become -1 here, or it would not match a
        // pair with key -1.
        LONG value = type == 2 ? static_cast<SHORT>(raw & 0xFFFF) : static_cast<LONG>(raw);
        // Preset with the value itself, so it is written back unchanged if no item is found.
        LONG mapped = value;
        dme_MapValue(item_by_id(record, id), value, &mapped);
        if (dm_SetValue(id, devmode, nullptr, type, length, &mapped) != 0)
            return -5;
    }
    return 1;
}

// Key 1 clears the field's bit, key 2 sets it, and other keys leave it. Fields 0x101 with key 1
// for COPIES (0x100) gives 0x1.
BOOL dme_ApplyFieldRules(const DmeRecord* record, DWORD fields, DWORD* result)
{
    if (!record || !result)
        return FALSE;
    const DmeItem& item = record->items[0];
    for (WORD p = 0; p < item.pair_count; ++p) {
        if (item.pairs[p].key == 1)
            fields &= ~static_cast<DWORD>(item.pairs[p].result);
        else if (item.pairs[p].key == 2)
            fields |= static_cast<DWORD>(item.pairs[p].result);
    }
    *result = fields;
    return TRUE;
}

BOOL dme_AdjustFields(const DmeRecord* record, DWORD fields, LONG collate, DWORD* result)
{
    // The field rules run first, so the merge settings below have the last word on their own bits.
    if (!dme_ApplyFieldRules(record, fields, &fields))
        return FALSE;
    const DmeItem& collate_item = record->items[1];
    // Values of merge other than those tested here leave the collate bit as the field rules set
    // it.
    if (collate_item.merge == 1) {
        fields |= DM_COLLATE;
    } else if (collate_item.merge == 0) {
        fields &= ~DM_COLLATE;
    } else if (collate_item.merge == 2) {
        LONG mapped = 0;
        dme_MapValue(&collate_item, collate, &mapped);
        fields = mapped == 0 ? (fields | DM_COLLATE) : (fields & ~DM_COLLATE);
    }
    // The index is the position in dme_items, so this table must follow any change of order there.
    struct MergeBits {
        int index;
        DWORD bits;
    } merges[] = {{2, DM_PRINTQUALITY | DM_YRESOLUTION}, {3, DM_DEFAULTSOURCE}, {4, DM_MEDIATYPE}};
    // Decides both ways: merge 1 sets the bits, anything else clears them, whatever the DEVMODE or
    // a field rule said. As media starts with merge 0, DM_MEDIATYPE is cleared unless the file
    // asks for it.
    for (const MergeBits& m : merges)
        fields = record->items[m.index].merge == 1 ? (fields | m.bits) : (fields & ~m.bits);
    *result = fields;
    return TRUE;
}

int ext_Query(void* a, void* b, void* c, void* d)
{
    if (!a || !b || !c || !d)
        return -1;
    void* probe = std::malloc(16);
    if (!probe)
        return -5;
    std::free(probe);
    return -100;
}
