// Settings as the rules read and write them, and the values a rule term carries.
#include <cstring>

#include "driver_core/model/ddd_reader.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_settings.h"
#include "settings_items/item_types.h"

// Moves single setting values between the stored settings and the cells that the rules compare.
// Reads go through dm_GetValue into a RuleValue, whose type then decides how rule_ValueAsLong or
// rule_ValueText takes the cell apart; writes go through dm_SetValue with a byte size worked out
// from the type. rule_TermValue fills the same kind of cell from a rule's term. The WORD functions
// answer 0 for success where the bool ones answer true, so the two must not be mixed up.
WORD rule_ReadSetting(const RuleContext* ctx, WORD func_id, RuleValue* out)
{
    if (!ctx || !out)
        return 1;
    std::memset(out, 0, sizeof(*out));
    WORD code = dm_GetValue(func_id, ctx->devmode, ctx->settings, &out->type, &out->length, out->cell);
    if (code == ITEM_DONE)
        return 0;
    return code == ITEM_NOT_IN_RANGE ? 3 : 1;
}

bool rule_ReadLong(const RuleContext* ctx, WORD func_id, LONG* out)
{
    RuleValue v;
    if (!out || rule_ReadSetting(ctx, func_id, &v))
        return false;
    *out = rule_ValueAsLong(v.type, v.cell);
    return true;
}

bool rule_ReadText(const RuleContext* ctx, WORD func_id, const WCHAR** out)
{
    RuleValue v;
    if (!out || rule_ReadSetting(ctx, func_id, &v) || v.type != 6)
        return false;
    *out = rule_ValueText(v.cell);
    return true;
}

const WCHAR* rule_ValueText(const void* value)
{
    if (!value)
        return nullptr;
    const WCHAR* text = nullptr;
    // A type 6 cell holds a pointer to the text, not the text; copying its bytes means the cell
    // needs no pointer alignment.
    std::memcpy(&text, value, sizeof text);
    return text;
}

LONG rule_ValueAsLong(WORD type, const void* value)
{
    if (!value)
        return 0;
    // The type decides sign and width: the bytes FF FF are -1 as type 2 but 65535 as type 3. A
    // text counts as 1 when it has characters, else 0. The default case reads four bytes, so the
    // value must be at least that long.
    switch (type) {
    case 2: { SHORT s; std::memcpy(&s, value, 2); return s; }
    case 3: { WORD w; std::memcpy(&w, value, 2); return w; }
    case 8: return *static_cast<const BYTE*>(value);
    case 6: { const WCHAR* t = rule_ValueText(value); return t && t[0] ? 1 : 0; }
    default: { LONG l; std::memcpy(&l, value, 4); return l; }
    }
}

WORD rule_SetItem(const RuleContext* ctx, const SettingValueRef* ref)
{
    if (!ctx || !ref || !ref->value)
        return 1;
    LONG size = 0;
    switch (ref->type) {
    case 1: case 4: case 5: case 10: size = 4; break;
    case 2: case 3: size = 2; break;
    case 8: size = 1; break;
    case 6: {
        const WCHAR* text = rule_ValueText(ref->value);
        if (!text)
            return 1;
        // The size is in bytes with the terminator, so a text of two characters gives 6.
        size = static_cast<LONG>((ddd_WideLength(text) + 1) * 2);
        break;
    }
    default:
        return 1;
    }
    return dm_SetValue(ref->func_id, ctx->devmode, ctx->settings, ref->type, size, ref->value) == ITEM_DONE ? 0 : 1;
}

WORD rule_TestCondition(const RuleContext* ctx, const SettingValueRef* ref)
{
    if (!ctx || !ref)
        return 1;
    RuleValue stored;
    if (rule_ReadSetting(ctx, ref->func_id, &stored))
        return 1;
    return rule_CompareValue(1, ref->type, ref->value, stored.type, stored.cell);
}

bool rule_TermValue(const DddElement* term, WORD n, BYTE cell[16], WORD* type)
{
    // The cell is zeroed first, so a value narrower than its type is filled up with zero bytes,
    // and a refused n leaves a zero cell with the type still set.
    std::memset(cell, 0, 16);
    const DddValue& v = term->value;
    *type = v.type;
    if (n >= term->value_count || !v.data)
        return false;
    if (v.type == 6) {
        // Strings compare by their first value; the decoded text is the value.
        const void* text = v.data;
        // The cell borrows the term's own text, so it is good only as long as the term's data.
        std::memcpy(cell, &text, sizeof text);
        return true;
    }
    // Without an element size the whole data is one value. With stride 2 and length 6, n = 2
    // starts at byte 4 and is taken, while n = 3 would start at 6 and is refused.
    DWORD stride = v.element_size ? v.element_size : v.length;
    if (stride == 0 || static_cast<DWORD>(n) * stride >= v.length)
        return false;
    const BYTE* at = static_cast<const BYTE*>(v.data) + static_cast<size_t>(n) * stride;
    DWORD width = v.type == 2 || v.type == 3 ? 2 : v.type == 8 ? 1 : 4;
    DWORD copy = stride < width ? stride : width;
    std::memcpy(cell, at, copy);
    // Narrow signed fields widen with their sign.
    if ((v.type == 4 || v.type == 10) && copy == 2 && (cell[1] & 0x80)) {
        // FE FF becomes FE FF FF FF, so -2 stays -2 instead of turning into 65534.
        cell[2] = cell[3] = 0xFF;
    }
    return true;
}
