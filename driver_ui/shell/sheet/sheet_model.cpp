// The sheet's model flags, the main tab's variant, single settings and the font table.
#include "driver_ui/shell/sheet/sheet_model.h"

#include <string_view>

#include "driver_core/base/setting_access.h"
#include "driver_core/model/model_flags.h"
#include "driver_ui/shell/font_faces.h"
#include "driver_ui/shell/sheet/msg_context.h"
#include "driver_ui/shell/sheet/setting_ids.h"
#include "driver_ui/shell/sheet/sheet_services.h"
#include "settings_items/item_types.h"

namespace {

// Answers questions about a sheet from its model flags, the current settings and its font table.
// Choosing the main tab's variant combines two of these, asking for the model flag first and
// reading the finisher setting only without it. The functions change neither sheet nor settings;
// failures come back as 0, or as null with a status.
constexpr DWORD kMainVariant3Flag = 0xFFFF0000u + 47;

}  // namespace

int SheetHasModelFlag(const SheetState* state, DWORD flag)
{
    DWORD words[3];
    // The order matters: words is not initialised, so it may be tested only after
    // GetSheetModelFlags has succeeded.
    return GetSheetModelFlags(state, words) && ddd_TestModelFlag(words, flag) ? 1 : 0;
}

int GetMainTabVariant(int enable, const void* devmode, const void* settings, const SheetState* state)
{
    if (enable == 0 || devmode == nullptr || settings == nullptr || state == nullptr)
        return 0;
    if (SheetHasModelFlag(state, kMainVariant3Flag))
        return 3;
    WORD type = 0;
    LONG length = 0;
    // The setting is 8 bits wide, but the buffer has the full 8 bytes dm_GetValue may write.
    alignas(8) BYTE value[8] = {};
    if (dm_GetValue(FUNC_OPTION_FINISHER, devmode, settings, &type, &length, value) != ITEM_DONE)
        return 0;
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
    // Binding to a local when the caller wants no status lets every path write out without a null
    // test.
    int& out = status != nullptr ? *status : unused;
    if (state == nullptr || face == nullptr) {
        out = FONT_BAD_ARGUMENT;
        return nullptr;
    }
    if (state->fonts == nullptr) {
        out = FONT_NO_TABLE;
        return nullptr;
    }
    // The comparison is case-sensitive, and the first matching node wins. The record returned is
    // the table's own, not a copy.
    for (const FontFaceNode* node = state->fonts->faces; node != nullptr; node = node->next)
        if (node->face_name != nullptr && std::u16string_view(node->face_name) == std::u16string_view(face)) {
            out = FONT_FOUND;
            return node->font;
        }
    out = FONT_NOT_FOUND;
    return nullptr;
}
