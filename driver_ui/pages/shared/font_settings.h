// The font settings of the stamp editor and the item placement dialog: a font written field by
// field into the settings that view it, and the bold and bold-italic fonts of the labels of
// their style check boxes.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_services.h"

// The two groups of settings that view a LOGFONT: group 1 the text stamp's (face 305), group 2
// the item placement's (face 358).
constexpr int FONT_GROUP_STAMP = 1;
constexpr int FONT_GROUP_PLACEMENT = 2;
constexpr int kFontGroupFields = 9;

// The group's FuncIDs in writing order: face, underline, strike-out, character set, output and
// clip precision, quality, pitch and family, width. Null for another group.
const WORD* FontGroupFuncIds(int group);

// Resolves the font the group's face setting names (ResolveFontSetting): the sheet's first
// font when none is found; for a model font or the fallback's record the character set and
// pitch and family the resolver gives. Writes the group's settings from it in the order of
// FontGroupFuncIds, the face name but for those two kinds, into the context's settings (or
// the given ones), and hands back the FuncIDs written: *ids a new array (std::malloc) of
// *count entries for the caller's changed list. 1; 0 (no array) when no font can be had or a
// write fails.
int WriteFontSettings(MsgContext* context, WORD** ids, int* count, void* devmode, void* settings, int group);

// Creates the two "Times New Roman" 10-point fonts of weight 700, upright and italic, keeps
// them in the sheet state's style-font slots (deleting what they held) and sets them on the
// two controls of the page. False without a sheet state or a screen DC.
bool SetStyleFonts(HWND page, int upright_id, int italic_id);
// The sheet deletes them with FreeStyleFonts (sheet_services.h).
