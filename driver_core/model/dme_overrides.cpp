// The model section of the model configuration file: default, enforced and display overrides,
// the switches with their built-in overrides, and writing overrides into the settings.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/setting_access.h"
#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_resource.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/dme_profile.h"
#include "platform/win32/wide_string.h"

namespace {

// Links the name that starts a line in the file with the setting it controls.
struct NamedSetting {
    const char16_t* name;
    WORD func_id;
};

// The settings of the model section, in table order.
const NamedSetting dme_settings[] = {
    {u"Special1", 5153},
    {u"ColorMode", 270},
    {u"JobType", 334},
    {u"duplex", 16},
    {u"banner", 332},
    {u"staple", 320},
    {u"punch", 341},
    {u"fonttype", 1335},
    {u"font_subst", 292},
    {u"AccountMode", 5163},
    {u"popup_admin", 5164},
    {u"popup_user", 5165},
    {u"Option_HiCapacityTray", 4097},
    {u"Option_SideTray", 4108},
    {u"Option_FoldedPaperTray", 4121},
    {u"Option_BookletTray", 4122},
    {u"Option_Interposer", 4110},
    {u"Punch_Hole", 4363},
    {u"Option_Duplex", 4103},
    {u"Option_OCT", 4098},
    {u"Option_HardDisk", 4099},
    {u"Option_MemorySelect", 4355},
    {u"Option_FaxKit", 4125},
    {u"Paper_Setting", 4356},
    {u"Paper_Switch_8K16K", 4358},
    {u"Option_Glossy", 4127},
    {u"Option_Exit2", 4126},
    {u"Option_PBExp", 4113},
    {u"Option_InTray", 4357},
    {u"Option_Finisher", 4359},
};

struct ValueWord {
    const char16_t* word;
    LONG value;
};

// One list serves all settings, so a word is just another way to write its number: "color" is 2
// for any of them. Whether the number suits the setting is decided later by dme_TranslateValue.
const ValueWord dme_value_words[] = {
    {u"on", 1},
    {u"off", 0},
    {u"true", 1},
    {u"false", 0},
    {u"auto_color", 0},
    {u"gray", 1},
    {u"color", 2},
    {u"hide", 0},
    {u"dimout", 1},
    {u"show", 2},
    {u"normal_print", 0},
    {u"secure_print", 1},
    {u"sample_print", 2},
    {u"box_print", 3},
    {u"delay_print", 4},
    {u"hole2", 0},
    {u"hole3", 1},
    {u"ab13in_series", 0},
    {u"ab_series", 1},
    {u"ab8k16k_series", 2},
    {u"ab13in14in_series", 3},
    {u"inch_series", 4},
    {u"trad", 0},
    {u"simp", 1},
    {u"option0", 0},
    {u"option1", 1},
    {u"option2", 2},
    {u"option3", 3},
    {u"option4", 4},
    {u"option5", 5},
    {u"option6", 6},
    {u"option7", 7},
    {u"option8", 8},
    {u"option9", 9},
    {u"LightFinisher", 1},
    {u"FinisherA", 10},
    {u"FinisherB", 2},
    {u"FinisherC", 3},
    {u"FinisherD", 4},
};

struct NamedSwitch {
    const char16_t* name;
    WORD id;
};

// LOG has no entry in dme_switch_overrides, so switching it on overrides no setting.
const NamedSwitch dme_switches[] = {
    {u"USE_SPECIAL1", 0},
    {u"MONOCOLOR_PRINT", 1},
    {u"SECURE_PRINT", 2},
    {u"LOG", 999},
};

// An override that a switch brings along; its value is a configuration value and is translated
// like one from the file.
struct BuiltinOverride {
    WORD switch_id;
    ItemOverride item;
};

// Each item holds the setting, the value and the flags. A switch may have several rows, as switch
// 1 has for 270 and 4129, and no setting appears twice.
const BuiltinOverride dme_switch_overrides[] = {
    {0, {5153, 1, DME_ENFORCED | DME_SHOW}},
    {1, {270, 1, DME_ENFORCED | DME_DIMOUT}},
    {1, {4129, 0, DME_ENFORCED}},
    {2, {334, 1, DME_ENFORCED | DME_DIMOUT}},
    {2, {4099, 1, DME_ENFORCED}},
};

// Configuration value -> setting value, per setting; the first pair with the value wins.
struct Translation {
    // A row serves all the settings listed in it; a setting belongs in one row, because the search
    // stops at the first that names it.
    std::initializer_list<WORD> func_ids;
    std::initializer_list<std::pair<LONG, LONG>> pairs;
};

// Not all rows keep the number: 16 counts from 1, so 0 becomes 1; 292 runs backwards, so 0 becomes
// 2; 320 exchanges 9 and 10. A value without a pair is refused, and the override is then not
// written.
const Translation dme_translations[] = {
    {{5153, 4129, 1335, 4097, 4108, 4121, 4122, 4110, 4103, 4099, 4125, 4098, 4127, 4126, 4113}, {{1, 1}, {0, 0}}},
    {{5163, 5164, 5165, 4358}, {{0, 0}, {1, 1}}},
    {{270}, {{0, 0}, {2, 2}, {1, 1}}},
    {{334, 4356}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {{16}, {{0, 1}, {1, 2}, {2, 3}}},
    {{332}, {{0, 0}, {1, 1}, {2, 2}}},
    {{320}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 10}, {10, 9}, {11, 11}}},
    {{341, 4357}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
    {{292}, {{0, 2}, {1, 1}, {2, 0}}},
    {{4363}, {{0, 0}, {1, 1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {{4355}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
    {{4359}, {{0, 0}, {1, 1}, {10, 10}, {2, 2}, {3, 3}, {4, 4}}},
};

constexpr size_t DME_KEY_LIMIT = 47;
// A value of 32 characters stays whole, but one of 33 is cut to 31.
constexpr size_t DME_VALUE_WHOLE = 32;
constexpr size_t DME_VALUE_CUT = 31;

// A line with nothing after the key does not match, so an empty value is treated like a missing
// line.
bool starts_with_nocase(const std::u16string& line, const std::u16string& key)
{
    return line.size() > key.size() && win32::wide_compare_nocase(line.substr(0, key.size()), key) == 0;
}

// The value of the first line that begins with the key; keys of 47 characters or more never match.
bool find_value(const std::vector<std::u16string>& lines, const std::u16string& key, std::u16string* value)
{
    if (key.size() >= DME_KEY_LIMIT)
        return false;
    // The first matching line wins, unlike in the DME section, where the last one counts.
    for (const std::u16string& line : lines) {
        if (starts_with_nocase(line, key)) {
            *value = line.substr(key.size());
            if (value->size() > DME_VALUE_WHOLE)
                value->resize(DME_VALUE_CUT);
            return true;
        }
    }
    return false;
}

// A value word or the leading digits of a decimal number.
bool parse_value(const std::u16string& text, LONG* out)
{
    // The whole text must equal the word, in any case, so the words are tried before the digits.
    for (const ValueWord& w : dme_value_words) {
        if (win32::wide_compare_nocase(text, w.word) == 0) {
            *out = w.value;
            return true;
        }
    }
    // No sign is accepted. On failure out is not written, which callers use to keep their preset
    // value.
    if (text.empty() || text[0] < u'0' || text[0] > u'9')
        return false;
    LONG n = 0;
    // Stops after nine significant digits, so n stays at 999999999 or less and cannot overflow:
    // "1234567890" gives 123456789. Text after the digits is ignored.
    for (size_t i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && n < 100000000; ++i)
        n = n * 10 + (text[i] - u'0');
    *out = n;
    return true;
}

// Blanks, slashes and hyphens become underscores, so "Model X-1/2" is looked up as "Model_X_1_2".
std::u16string section_name(const WCHAR* model_name)
{
    std::u16string name = model_name ? model_name : u"";
    for (char16_t& c : name)
        if (c == u' ' || c == u'/' || c == u'-')
            c = u'_';
    return name;
}

// False means that neither section could be read.
bool read_model_section(const WCHAR* model_name, const WCHAR* cfg_path, std::vector<std::u16string>* lines)
{
    if (!cfg_path || !dme_ProfileExists(cfg_path))
        return false;
    // The "default" section is a replacement, not an addition: once the model's own section is
    // read, settings missing from it are not looked up in "default".
    if (dme_ReadProfileSection(cfg_path, section_name(model_name), lines))
        return true;
    return dme_ReadProfileSection(cfg_path, u"default", lines);
}

// Overrides of the switches that are on, in the set's order.
template <typename Each>
void each_switch_override(const OverrideSet* set, Each each)
{
    for (WORD s = 0; s < set->switch_count; ++s) {
        // Just the value 1 counts as on; a switch set to 2 brings no overrides.
        if (set->switches[s].value != 1)
            continue;
        // The callback returns false to end the whole walk, not just this switch; dme_find uses
        // this to stop at its first hit.
        for (const BuiltinOverride& b : dme_switch_overrides)
            if (b.switch_id == set->switches[s].id && !each(b.item))
                return;
    }
}

// Mode 0 takes defaults and enforced values, mode 1 enforced values alone, and any other mode
// nothing. An override with display flags only has no value to write in either mode.
bool translate_for_mode(const ItemOverride& item, int mode, LONG* value)
{
    bool wanted = (mode == 0 && (item.flags & (DME_DEFAULT | DME_ENFORCED))) || (mode == 1 && (item.flags & DME_ENFORCED));
    return wanted && dme_TranslateValue(item.func_id, item.value, value);
}

void write_value(WORD func_id, LONG value, void* devmode, void* settings_block)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR current = 0;
    // Read first to learn the type and length that the write needs; a setting that cannot be read
    // is skipped without an error.
    if (dm_GetValue(func_id, devmode, settings_block, &type, &length, &current) != 0)
        return;
    if (type == 6 || type == 9)
        return;  // texts and fonts are never overridden
    dm_SetValue(func_id, devmode, settings_block, type, length, &value);
}

}  // namespace

// Turns a number from the file into the value the setting uses. On false the output is not
// written.
bool dme_TranslateValue(WORD func_id, LONG config_value, LONG* setting_value)
{
    for (const Translation& t : dme_translations) {
        for (WORD id : t.func_ids) {
            if (id != func_id)
                continue;
            for (const auto& [from, to] : t.pairs) {
                if (from == config_value) {
                    *setting_value = to;
                    return true;
                }
            }
            // The row that names the setting is the only one consulted, so a value missing there
            // ends the search.
            return false;
        }
    }
    return false;
}

// Puts the configuration file beside the module, under the base name from the header with a new
// extension. The caller releases the result with free.
WCHAR* dme_GetCfgPath(DddContext* context)
{
    if (!context || !context->primary.loaded)
        return nullptr;
    DddHeaderRecord* header = nullptr;
    if (ddd_ReadHeader(&context->primary, &header) != DDD_OK)
        return nullptr;
    // A copy is needed because the text belongs to the header record, which is freed next, before
    // the returns below.
    std::u16string base = header->base_name.text ? header->base_name.text : u"";
    DddRecord* r = &header->head;
    ddd_FreeRecordByKind(&r, DDD_KIND_HEADER);
    // The last dot counts: "abc.x.ddd" becomes "abc.x.cfg". A name without a dot gives no path.
    size_t dot = base.rfind(u'.');
    if (dot == std::u16string::npos)
        return nullptr;
    std::u16string path = ddd_GetModuleDirectory() + base.substr(0, dot + 1) + u"cfg";
    if (path.size() > MAX_PATH)
        return nullptr;
    auto* copy = static_cast<WCHAR*>(std::malloc((path.size() + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return copy;
}

// Null means no readable section or no memory. A section without any known line still gives a set,
// with both counts at 0. The caller releases it with dme_FreeOverrideSet.
OverrideSet* dme_LoadOverrideSet(const WCHAR* model_name, const WCHAR* cfg_path)
{
    std::vector<std::u16string> lines;
    if (!read_model_section(model_name, cfg_path, &lines))
        return nullptr;
    std::vector<ItemOverride> items;
    for (const NamedSetting& s : dme_settings) {
        ItemOverride item{s.func_id, 0, 0};
        std::u16string name = s.name, text;
        // An enforced line hides a default line for the same setting. With "duplex.enforced=on"
        // the word gives 1, which is stored as it is and becomes 2 when translated on use.
        if (find_value(lines, name + u".enforced=", &text)) {
            item.flags |= DME_ENFORCED;
            // A value that cannot be read counts as 0, and the flag stays set.
            if (!parse_value(text, &item.value))
                item.value = 0;
        } else if (find_value(lines, name + u".default=", &text)) {
            item.flags |= DME_DEFAULT;
            if (!parse_value(text, &item.value))
                item.value = 0;
        }
        // Display is independent of the value, so a setting can be hidden or dimmed without being
        // overridden. Numbers other than 0, 1 and 2 add no flag.
        LONG display = -1;
        if (find_value(lines, name + u".display=", &text) && parse_value(text, &display)) {
            if (display == 0)
                item.flags |= DME_HIDE;
            else if (display == 1)
                item.flags |= DME_DIMOUT;
            else if (display == 2)
                item.flags |= DME_SHOW;
        }
        // A setting without any flag takes no place in the set.
        if (item.flags)
            items.insert(items.begin(), item);  // kept in reverse table order
    }
    std::vector<SwitchValue> switches;
    for (const NamedSwitch& s : dme_switches) {
        std::u16string text;
        LONG value = 0;
        // Also kept in reverse table order. A switch that is set to 0 is stored too;
        // each_switch_override passes over it.
        if (find_value(lines, std::u16string(s.name) + u"=", &text) && parse_value(text, &value))
            switches.insert(switches.begin(), SwitchValue{s.id, value});
    }
    auto* set = static_cast<OverrideSet*>(std::calloc(1, sizeof(OverrideSet)));
    if (!set)
        return nullptr;
    // One element more than needed, so that an empty list still gets a block and null means a
    // failed allocation.
    set->items = static_cast<ItemOverride*>(std::calloc(items.size() + 1, sizeof(ItemOverride)));
    set->switches = static_cast<SwitchValue*>(std::calloc(switches.size() + 1, sizeof(SwitchValue)));
    if (!set->items || !set->switches) {
        // Works on the half-built set, because the zeroed structure holds null for a block that
        // was not allocated.
        dme_FreeOverrideSet(set);
        return nullptr;
    }
    std::copy(items.begin(), items.end(), set->items);
    std::copy(switches.begin(), switches.end(), set->switches);
    set->item_count = static_cast<WORD>(items.size());
    set->switch_count = static_cast<WORD>(switches.size());
    // The configuration may switch the diagnostics on: read them again.
    log_LoadConfig();
    return set;
}

// Accepts null and a set with missing blocks, as dme_LoadOverrideSet needs on failure.
void dme_FreeOverrideSet(OverrideSet* set)
{
    if (!set)
        return;
    std::free(set->items);
    std::free(set->switches);
    std::free(set);
}

// Uses the same section choice and the same cut of long values as the overrides. The caller
// releases the text with free.
WCHAR* dme_GetComment(const WCHAR* model_name, const WCHAR* cfg_path)
{
    std::vector<std::u16string> lines;
    std::u16string text;
    if (!read_model_section(model_name, cfg_path, &lines) || !find_value(lines, u"COMMENT=", &text) || text.empty())
        return nullptr;
    auto* copy = static_cast<WCHAR*>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return copy;
}

// Writes the values that the mode selects and returns TRUE even if none was written; FALSE just
// means that there is no set.
BOOL dme_ApplyOverrides(const OverrideSet* set, void* devmode, void* settings_block, int mode)
{
    if (!set)
        return FALSE;
    LONG value = 0;
    // Items go first and switches second, so where both override a setting the switch's value
    // remains. dme_find keeps the same precedence by looking at the switches first; change both
    // together.
    for (WORD i = 0; i < set->item_count; ++i)
        if (translate_for_mode(set->items[i], mode, &value))
            write_value(set->items[i].func_id, value, devmode, settings_block);
    each_switch_override(set, [&](const ItemOverride& item) {
        if (translate_for_mode(item, mode, &value))
            write_value(item.func_id, value, devmode, settings_block);
        return true;
    });
    return TRUE;
}

// The first override of a setting: the switches' lists first, then the item overrides.
static const ItemOverride* dme_find(WORD func_id, const OverrideSet* set)
{
    if (!set)
        return nullptr;
    const ItemOverride* found = nullptr;
    each_switch_override(set, [&](const ItemOverride& item) {
        if (item.func_id == func_id)
            found = &item;
        // Ends the walk at the first hit, so a later match cannot replace it.
        return found == nullptr;
    });
    // Skipped when a switch already matched. The result points into the set or the built-in table,
    // so it must not be used after the set is freed.
    for (WORD i = 0; !found && i < set->item_count; ++i)
        if (set->items[i].func_id == func_id)
            found = &set->items[i];
    return found;
}

// Also true for an override that carries display flags only. Without an override, flags is set to
// 0.
BOOL dme_FindOverride(WORD func_id, const OverrideSet* set, WORD* flags)
{
    const ItemOverride* item = dme_find(func_id, set);
    if (flags)
        *flags = item ? item->flags : 0;
    return item != nullptr;
}

// Judges the first override found, so a switch's entry decides over an item for the same setting.
BOOL dme_IsEnforced(WORD func_id, const OverrideSet* set)
{
    const ItemOverride* item = dme_find(func_id, set);
    return item && (item->flags & DME_ENFORCED) ? TRUE : FALSE;
}

// Gives the value that mode 0 would write: with "duplex.default=on" the cell receives 2. On FALSE
// the cell is not written, as with an override that only affects the display.
BOOL dme_GetOverrideValue(WORD func_id, const OverrideSet* set, ULONG_PTR* cell, WORD value_type)
{
    const ItemOverride* item = dme_find(func_id, set);
    LONG value = 0;
    if (!cell || !item || !translate_for_mode(*item, 0, &value))
        return FALSE;
    // Each type is narrowed through an unsigned type of its width, so the upper bits of the cell
    // are zero and no sign spreads into them.
    switch (value_type) {
    case 2: *cell = static_cast<ULONG_PTR>(static_cast<USHORT>(static_cast<SHORT>(value))); break;
    case 3: *cell = static_cast<USHORT>(value); break;
    case 8: *cell = static_cast<BYTE>(value); break;
    default: *cell = static_cast<DWORD>(value); break;
    }
    return TRUE;
}
