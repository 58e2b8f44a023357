// The sheet's model flags, the main tab's variant, single settings and the font table.
#include "driver_ui/sheet/sheet_model.h"

#include <cstring>
#include <string_view>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/ddd_types.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Answers questions about the printer model and the current settings on behalf of the sheet's
// pages. Flag tests go through SheetHasModelFlag, which reads the flags cached in the sheet state,
// so until those are loaded a flag counts as not set. Single settings are read with dm_GetValue
// from a devmode and settings block. ResolveFontSetting joins both sides: it takes a face name
// from a setting, looks it up in the sheet's font table through FindSheetFont, and otherwise goes
// by way of the model's font records or a fallback string.
constexpr DWORD kMainVariant3Flag = 0xFFFF0000u + 47;
constexpr DWORD kOptionLevelMask = 0x8000000;
constexpr UINT kFallbackFace = 735;
// A model font's character set that stands for the default one.
constexpr BYTE kModelDefaultCharSet = 0xC8;
constexpr WORD kLogFontEntry = 9;
constexpr WORD kFontRecordKind = 11;

// The face, character set and pitch of the model's first font record of the name; false when none.
bool model_font_face(DddContext* model, const WCHAR* name, WCHAR* face, BYTE* char_set, BYTE* pitch)
{
    // Record positions start at 1, and the loop has no count to go by: it ends when a position
    // yields no record. A null model skips the loop and gives false.
    for (WORD position = 1; model != nullptr; ++position) {
        DddRecord* record = nullptr;
        const WORD code = ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kFontRecordKind, position,
                                               &record);
        // Past the last record, or one that cannot be read: no such model font.
        if (code != DDD_OK || record == nullptr)
            return false;
        const auto* font = reinterpret_cast<const DddFontRecord*>(record);
        // lstrcmpW compares by the locale's rules and minds case, while FindSheetFont compares the
        // characters exactly.
        const bool match = font->name.text != nullptr && lstrcmpW(font->name.text, name) == 0;
        if (match) {
            MapModelFontFace(GetResourceInstance(), face, font->name.text, font->second_text.text);
            // The record's font entry carries what the model stores for its set and pitch.
            LOGFONTW stored{};
            // Entries are numbered from 1, and the first one of the right type and size wins.
            // Without one, `stored` stays zero, which gives character set 0 and pitch 1. The pitch
            // formula keeps the family bits and bit 0, then adds 1: a stored 0x30 becomes 0x31 and
            // a stored 0x31 becomes 0x32.
            for (WORD n = 1; n <= font->entry_count; ++n) {
                DWORD length = 0;
                WORD type = 0;
                const void* value = nullptr;
                if (ddd_GetTypedEntry(record, n, &length, &type, &value) == DDD_OK && type == kLogFontEntry &&
                    value != nullptr && length >= sizeof(LOGFONTW)) {
                    std::memcpy(&stored, value, sizeof stored);
                    break;
                }
            }
            *char_set = stored.lfCharSet == kModelDefaultCharSet ? 0 : stored.lfCharSet;
            *pitch = static_cast<BYTE>((stored.lfPitchAndFamily & 0xF1) + 1);
        }
        // Each record is freed before the next is fetched, matching or not, so whatever the caller
        // needs must have been copied out by now.
        ddd_FreeRecordByKind(&record, kFontRecordKind);
        if (match)
            return true;
    }
    return false;
}
constexpr DWORD kSecondOptionLevelFlag = 0xFFFF0000u + 38;

}  // namespace

int SheetHasModelFlag(const SheetState* state, DWORD flag)
{
    DWORD words[3];
    // Flags that are not loaded short-circuit the test, so `words` is never read uninitialised.
    return GetSheetModelFlags(state, words) && ddd_TestModelFlag(words, flag) ? 1 : 0;
}

int GetModelOptionLevel(const SheetState* state, int* level)
{
    if (state == nullptr || level == nullptr)
        return 0;
    // The capability mask is tested first, so flag 38 has no effect without it. A sheet whose
    // flags are not loaded gets level 0 and still a result of 1.
    if (!SheetHasModelFlag(state, kOptionLevelMask))
        *level = 0;
    else
        *level = SheetHasModelFlag(state, kSecondOptionLevelFlag) ? 2 : 1;
    return 1;
}

int GetMainTabVariant(int enable, const void* devmode, const void* settings, const SheetState* state)
{
    if (enable == 0 || devmode == nullptr || settings == nullptr || state == nullptr)
        return 0;
    // The flag outranks the setting: with it the variant is 3 whatever the finisher option holds.
    if (SheetHasModelFlag(state, kMainVariant3Flag))
        return 3;
    WORD type = 0;
    LONG length = 0;
    alignas(8) BYTE value[8] = {};
    if (dm_GetValue(FUNC_OPTION_FINISHER, devmode, settings, &type, &length, value) != ITEM_DONE)
        return 0;
    // The buffer starts zeroed and the setting is 8 bits wide, so its first byte is the whole
    // value.
    return value[0] == 3 || value[0] == 4 ? 2 : 1;
}

int ReadCtxSetting(const MsgContext* context, WORD func_id, void* value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (value == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    WORD type = 0;
    LONG length = 0;
    return dm_GetValue(func_id, devmode, settings, &type, &length, value) == ITEM_DONE ? 1 : 0;
}

const LOGFONTW* FindSheetFont(const SheetState* state, const WCHAR* face, int* status)
{
    int unused = 0;
    // Binding the status to a local when the caller passes none lets every path below write it
    // without a test.
    int& out = status != nullptr ? *status : unused;
    if (state == nullptr || face == nullptr) {
        out = FONT_BAD_ARGUMENT;
        return nullptr;
    }
    if (state->fonts == nullptr) {
        out = FONT_NO_TABLE;
        return nullptr;
    }
    for (const FontFaceNode* node = state->fonts->faces; node != nullptr; node = node->next)
        if (node->face_name != nullptr && std::u16string_view(node->face_name) == std::u16string_view(face)) {
            out = FONT_FOUND;
            // The record still belongs to the sheet's font table, so the caller must not free it
            // or keep it longer than the table.
            return node->font;
        }
    out = FONT_NOT_FOUND;
    return nullptr;
}

const LOGFONTW* ResolveFontSetting(HWND page, const SheetState* state, WORD func_id, int* status, BYTE* char_set,
                                   BYTE* pitch_and_family)
{
    int unused = 0;
    int& resolved = status != nullptr ? *status : unused;
    // Set before the first early return, so each failure below already reports FONT_RESOLVED_NONE.
    resolved = FONT_RESOLVED_NONE;
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || GetPageSettings(page, &devmode, &settings) == 0)
        return nullptr;
    WORD type = 0;
    LONG length = 0;
    alignas(8) BYTE value[8] = {};
    const WCHAR* name = nullptr;
    if (dm_GetValue(func_id, devmode, settings, &type, &length, value) != ITEM_DONE || type != VALUE_WTEXT)
        return nullptr;
    // For a text setting the 8-byte cell holds a pointer, not the characters, so the pointer
    // itself is copied out.
    std::memcpy(&name, value, sizeof name);
    int found = FONT_FOUND;
    const LOGFONTW* font = FindSheetFont(state, name, &found);
    BYTE set = 0, pitch = 0;
    if (font != nullptr) {
        resolved = FONT_RESOLVED_DIRECT;
        set = font->lfCharSet;
        pitch = font->lfPitchAndFamily;
    } else {
        // Only a name missing from the table is worth a substitute. Without a table, or with a
        // null name, the later lookups could not succeed either.
        if (found != FONT_NOT_FOUND)
            return nullptr;
        WCHAR face[LF_FACESIZE] = {};
        if (model_font_face(state->model, name, face, &set, &pitch)) {
            resolved = FONT_RESOLVED_MODEL;
        } else {
            LoadStringW(GetResourceInstance(), kFallbackFace, face, LF_FACESIZE);
            resolved = FONT_RESOLVED_FALLBACK;
        }
        // Whichever face was chosen must still have a record in the table. If a model font maps to
        // a face the table lacks, the fallback face is tried next and the status becomes
        // FONT_RESOLVED_LAST.
        font = FindSheetFont(state, face, &found);
        if (font == nullptr) {
            LoadStringW(GetResourceInstance(), kFallbackFace, face, LF_FACESIZE);
            font = FindSheetFont(state, face, &found);
            resolved = FONT_RESOLVED_LAST;
        }
        if (font == nullptr) {
            resolved = FONT_RESOLVED_NONE;
            return nullptr;
        }
        // A model font keeps the character set and pitch from its own record, though the LOGFONTW
        // returned is the table's. In the fallback cases both come from that table record,
        // replacing what a model match may have set before.
        if (resolved != FONT_RESOLVED_MODEL) {
            set = font->lfCharSet;
            pitch = font->lfPitchAndFamily;
        }
    }
    if (char_set != nullptr)
        *char_set = set;
    if (pitch_and_family != nullptr)
        *pitch_and_family = pitch;
    return font;
}
