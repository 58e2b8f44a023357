// WriteFontSettings, SetStyleFonts and FreeStyleFonts.
#include "driver_ui/pages/shared/font_settings.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/wide_string.h"

namespace {

// Stores a font field by field in one of two groups of settings and makes the two fonts for the
// style labels. The order of these tables is what WriteFontSettings relies on: entry 0 is the
// face, entries 1 to 7 pair with its bytes array and entry 8 is the width. SetStyleFonts keeps its
// handles in the sheet state, so they outlive the call.
constexpr WORD kStampFontGroup[kFontGroupFields] = {305, 312, 313, 314, 315, 316, 317, 318, 319};
constexpr WORD kPlacementFontGroup[kFontGroupFields] = {358, 365, 366, 367, 368, 369, 370, 371, 372};
constexpr int kStyleFontPoints = 10;
constexpr LONG kStyleFontWeight = 700;

// The sheet's first font: the first face of its font table.
const LOGFONTW* first_sheet_font(const SheetState* state)
{
    if (state == nullptr || state->fonts == nullptr || state->fonts->faces == nullptr)
        return nullptr;
    return state->fonts->faces->font;
}

}  // namespace

const WORD* FontGroupFuncIds(int group)
{
    switch (group) {
    case FONT_GROUP_STAMP: return kStampFontGroup;
    case FONT_GROUP_PLACEMENT: return kPlacementFontGroup;
    default: return nullptr;
    }
}

int WriteFontSettings(MsgContext* context, WORD** ids, int* count, void* devmode, void* settings, int group)
{
    // The outputs are cleared before anything can fail, so a caller that gets 0 finds no array to
    // free.
    if (ids != nullptr)
        *ids = nullptr;
    if (count != nullptr)
        *count = 0;
    const WORD* group_ids = FontGroupFuncIds(group);
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    if (group_ids == nullptr || ids == nullptr || count == nullptr || state == nullptr)
        return 0;
    // One missing pointer is enough to have both fetched from the context.
    if (devmode == nullptr || settings == nullptr) {
        if (!MsgCtxGetSettings(context, &devmode, &settings))
            return 0;
    }
    int status = FONT_RESOLVED_NONE;
    BYTE char_set = 0, pitch = 0;
    const LOGFONTW* found = ResolveFontSetting(page, state, group_ids[0], &status, &char_set, &pitch);
    LOGFONTW font{};
    if (found == nullptr) {
        found = first_sheet_font(state);
        if (found == nullptr)
            return 0;
        // A copy, so the changes below do not reach the font table.
        font = *found;
    } else {
        font = *found;
        if (status == FONT_RESOLVED_MODEL || status == FONT_RESOLVED_LAST) {
            font.lfCharSet = char_set;
            font.lfPitchAndFamily = pitch;
        }
    }
    // For these two kinds the face setting stays untouched and its FuncID is left out, which makes
    // *count 8 instead of 9.
    const bool keep_face = found != nullptr && (status == FONT_RESOLVED_MODEL || status == FONT_RESOLVED_LAST);
    auto* written = static_cast<WORD*>(std::malloc(kFontGroupFields * sizeof(WORD)));
    if (written == nullptr)
        return 0;
    // Ends the name within the array before it is written as text.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    // Entry i - 1 belongs to group_ids[i]: for the stamp, i = 3 writes lfCharSet to 314.
    const LONG bytes[kFontGroupFields - 2] = {font.lfUnderline,    font.lfStrikeOut,     font.lfCharSet,
                                              font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,
                                              font.lfPitchAndFamily};
    int n = 0;
    bool ok = true;
    if (!keep_face) {
        ok = dm_WriteText(group_ids[0], devmode, settings, font.lfFaceName);
        written[n++] = group_ids[0];
    }
    for (int i = 1; ok && i < kFontGroupFields - 1; ++i) {
        ok = dm_WriteNumber(group_ids[i], devmode, settings, bytes[i - 1]);
        written[n++] = group_ids[i];
    }
    if (ok) {
        ok = dm_WriteNumber(group_ids[kFontGroupFields - 1], devmode, settings, font.lfWidth);
        written[n++] = group_ids[kFontGroupFields - 1];
    }
    // The first failed write stops the sequence and drops the list; settings written before it
    // keep their new values.
    if (!ok) {
        std::free(written);
        return 0;
    }
    *ids = written;
    *count = n;
    return 1;
}

bool SetStyleFonts(HWND page, int upright_id, int italic_id)
{
    SheetState* state = GetPageSheetState(page);
    if (state == nullptr)
        return false;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return false;
    // A negative height asks for the character height without internal leading: at 96 dpi, 96 * 10
    // / 72 rounds to 13, giving -13.
    const int height = -MulDiv(GetDeviceCaps(screen, LOGPIXELSY), kStyleFontPoints, 72);
    ReleaseDC(nullptr, screen);
    // Frees the old fonts before their slots are overwritten, and only once the screen DC was had,
    // so an early failure leaves them in place.
    FreeStyleFonts(state);
    const int ids[2] = {upright_id, italic_id};
    for (int i = 0; i < 2; ++i) {
        // The ANSI character set, default precisions, quality, pitch and family (all 0).
        LOGFONTW font{};
        font.lfHeight = height;
        font.lfWeight = kStyleFontWeight;
        font.lfItalic = i == 1 ? 1 : 0;
        lstrcpynW(font.lfFaceName, u"Times New Roman", LF_FACESIZE);
        state->style_fonts[i] = CreateFontIndirectW(&font);
        HWND control = GetDlgItem(page, ids[i]);
        // WM_SETFONT does not hand over ownership, so the handle stays in the slot. A missing
        // control or font is passed over and the result is still true.
        if (control != nullptr && state->style_fonts[i] != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->style_fonts[i]), TRUE);
    }
    return true;
}
