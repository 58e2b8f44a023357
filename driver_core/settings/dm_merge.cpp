// Merging a caller's DEVMODE into the driver's: standard fields, the private part, then the rules.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_input.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/devmode.h"
#include "settings_items/item_engine.h"

namespace {

// Merges a caller's DEVMODE into the driver's and then repairs the settings that depend on each
// other. MergeDevmodeTraced logs both sides and goes through merge_with_policy, while MergeDevmode
// enters MergeDevmodeCore directly with policy 0. The core works on a normalized copy: it takes
// the private part if the input is the driver's own, then the standard fields, then dmFields, and
// ends with ApplyConsistencyRules. Those rules change out step by step, so each one sees what the
// earlier ones left. A result of 0 means failure.
constexpr int kDmeResolution = 2;
constexpr int kDmeMedia = 4;
constexpr int kDmeColor = 5;

struct MergedField {
    DWORD bit;
    WORD func_id;
};

// The standard fields a merge takes, in this order.
static const MergedField kMergedFields[] = {
    {DM_ORIENTATION, 7}, {DM_SCALE, 11},     {DM_COPIES, 12},       {DM_DEFAULTSOURCE, 13}, {DM_DUPLEX, 16},
    {DM_TTOPTION, 17},   {DM_COLLATE, 18},   {DM_ICMINTENT, 23},    {DM_MEDIATYPE, 24},     {DM_DITHERTYPE, 25},
};

bool checked_field(WORD func_id)
{
    // These fields are taken only if their handler accepts the value. Other ids pass unchecked, as
    // media type and dither type do in the merge loop.
    switch (func_id) {
    case FUNC_DM_COPIES:
    case FUNC_DM_DEFAULT_SOURCE:
    case FUNC_DM_DUPLEX:
    case FUNC_DM_ORIENTATION:
    case FUNC_DM_TT_OPTION:
    case FUNC_DM_ICM_METHOD:
    case FUNC_DM_COLOR:
    case FUNC_DM_SCALE:
    case FUNC_DM_COLLATE:
    case FUNC_DM_ICM_INTENT: return true;
    default: return false;
    }
}

// Whether one standard field of the input is taken.
bool MergeStandardField(DddContext* context, WORD func_id, const void* in, WORD in_size, void* settings_block,
                        WORD kind)
{
    // In the wide DEVMODE the ICM, media and dither fields start at byte 188, so a shorter
    // structure does not hold them. An input of 211 bytes or less is treated as not having them.
    if (func_id >= FUNC_DM_ICM_METHOD && func_id <= FUNC_DM_DITHER_TYPE && in_size <= 211)
        return false;
    if (checked_field(func_id))
        return InvokeSettingHandler(context, func_id, in, settings_block, kind) != 0;
    return true;
}

bool copy_item(WORD func_id, const void* in, void* out, void* settings_block)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    if (dm_GetValue(func_id, in, settings_block, &type, &length, &cell) != ITEM_DONE)
        return false;
    // The type and length come from the read, so the value is written just as it was found; for
    // text the cell carries the pointer.
    return dm_SetValue(func_id, out, settings_block, type, length, &cell) == ITEM_DONE;
}

int finish(DddContext* context, void* out, void* settings_block, int result)
{
    // Overrides come last so that they win over merged values. They are applied even when the
    // merge failed or took nothing, and a failure here turns the result into 0.
    if (context && context->overrides && !dme_ApplyOverrides(context->overrides, out, settings_block, 1))
        return 0;
    return result;
}

}  // namespace

int MergeDevmodeCore(DddContext* context, void* out, const void* in, void* settings_block, HANDLE printer,
                     WORD kind, LONG policy)
{
    if (!out || !settings_block)
        return 0;
    // Without an input there is nothing to merge: out stays as it is, and this counts as success.
    if (!in)
        return 1;
    // Work on a full-size image of the input so that no rule reads past the caller's bytes.
    auto* copy = static_cast<BYTE*>(std::malloc(kDevmodeBufferSize));
    if (!copy)
        return 0;
    DevmodeInputShape shape{};
    dm_NormalizeInput(in, copy, &shape);
    int result = 1;
    // An input shorter than 188 bytes, the part up to dmICMMethod, is ignored without an error:
    // result stays 1 and the overrides still run.
    if (shape.size >= 188) {
        // From here on success has to be earned: any step that clears ok leaves this 0 as the
        // result.
        result = 0;
        bool own = IsDriverDevmode(context, in, settings_block);
        // The private part is copied whole, without checking single items, and therefore only from
        // a DEVMODE recognized as the driver's own.
        if (own)
            std::memcpy(static_cast<BYTE*>(out) + kPrivateDevmodeOffset, copy + kPrivateDevmodeOffset,
                        kDevmodeAreaSize - kPrivateDevmodeOffset);
        LONG in_bits = 0, out_bits = 0, collate = 0;
        DWORD allowed = 0;
        bool ok = dm_ReadNumber(FUNC_DM_FIELDS, copy, settings_block, &in_bits) &&
                  dm_ReadNumber(FUNC_DM_FIELDS, out, settings_block, &out_bits);
        DWORD input = static_cast<DWORD>(in_bits), output = static_cast<DWORD>(out_bits);
        // With a policy the model may change which input bits count, depending on the collate
        // value. The caller's own dmFields stays unchanged, as just the local bits are adjusted.
        if (ok && policy) {
            ok = dm_ReadNumber(FUNC_DM_COLLATE, copy, settings_block, &collate) && context &&
                 dme_AdjustFields(context->dme, input, collate, &input);
        }
        if (ok)
            ok = GetSupportedDmFields(context, &allowed, 1);
        if (ok && own) {
            // In the driver's own DEVMODE a scale switch of 0 means that the scale value is not in
            // use, so its bit is withdrawn and the field is not taken.
            LONG scale_item = 0;
            if (dm_ReadNumber(FUNC_SCALE_ON, copy, settings_block, &scale_item) && scale_item == 0)
                allowed &= ~DM_SCALE;
        }
        for (const MergedField& f : kMergedFields) {
            if (!ok)
                break;
            // A field must be supported, set in the input and accepted. One that fails is skipped
            // and out keeps its value, whereas a failed copy below ends the whole merge.
            if (!(allowed & input & f.bit) ||
                !MergeStandardField(context, f.func_id, copy, shape.size, settings_block, kind))
                continue;
            ok = copy_item(f.func_id, copy, out, settings_block);
            // Bits are only added: a bit that out already had stays, even if the input lacks it.
            output |= f.bit;
        }
        // dmFields must be written before the rules run, because SyncScaleField reads it from out
        // and changes it there; a later write would undo that.
        if (ok)
            ok = dm_WriteNumber(FUNC_DM_FIELDS, out, settings_block, static_cast<LONG>(output));
        if (ok)
            result = ApplyConsistencyRules(context, out, copy, settings_block, printer, allowed, input, kind, policy);
    }
    std::free(copy);
    return finish(context, out, settings_block, result);
}

int MergeDevmode(DddContext* context, void* out, const void* in, void* settings_block, HANDLE printer, WORD kind)
{
    return MergeDevmodeCore(context, out, in, settings_block, printer, kind, 0);
}

static int merge_with_policy(DddContext* context, void* out, void* in, void* settings_block, HANDLE printer,
                             WORD kind);

namespace {

// The dumps read a full-size image, never the caller's DEVMODE itself.
void dump(const char16_t* when, const void* devmode)
{
    if (!devmode || !log_IsEnabled())
        return;
    auto* copy = static_cast<BYTE*>(std::malloc(kDevmodeBufferSize));
    if (!copy)
        return;
    dm_NormalizeInput(devmode, copy, nullptr);
    std::u16string w = when;
    log_DumpPublicDevmode((u"\n" + w + u" DEVMODE(Public)").c_str(), reinterpret_cast<const DEVMODEW*>(copy));
    log_DumpDmFields((u"\n" + w + u" DEVMODE(dmFields)").c_str(), reinterpret_cast<const DEVMODEW*>(copy));
    log_DumpPrivateItem((u"\n" + w + u" DEVMODE(Private)").c_str(), copy, FUNC_COLOR_MODE);
    log_DumpPrivateItem((w + u" DEVMODE(Private)").c_str(), copy, FUNC_SOURCE_MEDIA_TYPE);
    log_DumpPrivateItem((w + u" DEVMODE(Private)").c_str(), copy, FUNC_AUTO_MEDIA_TYPE);
    std::free(copy);
}

}  // namespace

int MergeDevmodeTraced(DddContext* context, void* out, void* in, void* settings_block, HANDLE printer, WORD kind)
{
    // The input is logged before the merge because merge_with_policy passes it on to
    // dme_MapDevmodeValues as writable data.
    dump(u"Input", in);
    int result = merge_with_policy(context, out, in, settings_block, printer, kind);
    dump(u"Output", out);
    return result;
}

// The model's DME section sets the policy: item 5201 of the settings block.
static int merge_with_policy(DddContext* context, void* out, void* in, void* settings_block, HANDLE printer,
                             WORD kind)
{
    // Policy stays 0 when the model has no form database or there is no settings block, and the
    // merge then runs as MergeDevmode does.
    LONG policy = 0;
    if (context && context->dme && dme_GetFormDbValue(context->dme) && settings_block) {
        if (!dm_ReadNumber(FUNC_FORM_DATABASE, nullptr, settings_block, &policy))
            return 0;
        // The input values are mapped before the core makes its copy, so the merge works with the
        // mapped ones.
        if (policy && in && dme_MapDevmodeValues(context->dme, in) < 0)
            return 0;
    }
    return MergeDevmodeCore(context, out, in, settings_block, printer, kind, policy);
}

int ApplyConsistencyRules(DddContext* context, void* out, const void* in, void* settings_block, HANDLE printer,
                          DWORD fields, DWORD input_bits, WORD kind, LONG policy)
{
    // The paper, resolution and media rules run only for fields that are both supported and set in
    // the input; the rest run on every merge.
    DWORD both = fields & input_bits;
    void* input = const_cast<void*>(in);
    int result = 1;
    if (both & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME)) {
        if (!(result = FixPaperDimensions(context, out, input, settings_block, printer, input_bits)))
            return 0;
    }
    if (both & (DM_PRINTQUALITY | DM_YRESOLUTION)) {
        WORD mode = kind;
        SHORT merge = 0, item_mode = 0;
        // The caller's kind is replaced by 16 only when the model's merge value and mode for
        // resolution are both 1.
        if (context && context->dme && dme_GetMerge(context->dme, kDmeResolution, &merge) == 1 &&
            dme_GetItemMode(context->dme, kDmeResolution, &item_mode) == 1 && merge == 1 && item_mode == 1)
            mode = 16;
        if (!(result = SyncResolutionFields(context, out, in, settings_block, mode)))
            return 0;
    }
    if (!(result = SyncTTOptionPair(out, settings_block, 17)))
        return 0;
    if (policy) {
        SHORT color_mode = 0;
        if (!context || dme_GetItemMode(context->dme, kDmeColor, &color_mode) != 1)
            return 0;
        if (color_mode != 0) {
            LONG color = 0;
            // Color is read from the input and the mode is written to out. Color 1 gives 1, color
            // 2 gives 0 when color_mode is 2, and otherwise color 2 gives 2.
            if (!dm_ReadNumber(FUNC_DM_COLOR, in, settings_block, &color) ||
                !dm_WriteNumber(FUNC_COLOR_MODE, out, settings_block, color != 2 ? 1 : (color_mode == 2 ? 0 : 2)))
                return 0;
        }
    }
    if (!(result = FixColorSettings(out, settings_block)))
        return 0;
    if (!SyncScaleField(out))
        return 0;
    if (!(result = ApplyPairRule(out, settings_block, 15, FUNC_DM_DEFAULT_SOURCE, FUNC_PAPER_SOURCE)))
        return 0;
    if (!(result = SyncIcmMethod(out, settings_block)))
        return 0;
    // The media type is read from out, after the merge loop, so a value the loop took is what
    // reaches both media items.
    if (policy && (both & DM_MEDIATYPE)) {
        SHORT merge = 0;
        if (context && dme_GetMerge(context->dme, kDmeMedia, &merge) == 1 && merge != 0) {
            LONG media = 0;
            if (!dm_ReadNumber(FUNC_DM_MEDIA_TYPE, out, settings_block, &media) ||
                !dm_WriteNumber(FUNC_SOURCE_MEDIA_TYPE, out, settings_block, media) ||
                !dm_WriteNumber(FUNC_AUTO_MEDIA_TYPE, out, settings_block, media))
                return 0;
        }
    }
    // This is the nonzero result of the last rule that set it, SyncIcmMethod, so callers should
    // test for 0 and not for 1.
    return result;
}
