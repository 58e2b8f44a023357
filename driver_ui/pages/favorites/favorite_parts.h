// What the favourites' files share: the sheet of a message, the selected position of the
// settings, the index list read as the capacity bounds it, the terms and the boxes.
#pragma once

#include <vector>

#include "driver_ui/pages/favorites/favorites.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "platform/ui/property_sheet.h"

struct SheetState;

namespace favorites_detail {

SheetState* sheet_of(const MsgContext* context);
FavoriteState* favorites_of(const MsgContext* context);

// FuncID 442 of the dialog's settings: true with the position, or false.
bool read_position(const MsgContext* context, LONG* position);
bool write_position(MsgContext* context, LONG position);

// "UserIndex" into a list of `capacity` entries (zeros when missing): true when read.
bool read_index(const MsgContext* context, const FavoriteState* favorites, std::vector<WORD>* list);
bool write_index(const MsgContext* context, const FavoriteState* favorites, const std::vector<WORD>& list);

// The room of a term loaded for a message, and of a message that lists adjusted settings.
constexpr int kTermChars = 64;
constexpr int kAdjustedTextChars = 4096;

// A resource string into `out` of `chars` characters (empty when it does not load).
void load_term(UINT id, WCHAR* out, int chars);
// A box with caption 265 and the text made by LoadFormatString (freed here); without a text
// (a message that could not be formatted) the message `fallback_id` as it stands. The button
// pressed, or -1.
int show_text(HWND owner, UINT style, WCHAR* text, UINT fallback_id);

// The icon of option `option` of FUNC_FAVORITE_ICONS (DestroyIcon), or null; its palette in
// *palette (DeleteObject) when it made one.
HICON option_icon(DddContext* model, WORD option, HPALETTE* palette);

// A favourite's text drawn with the picture of its icon option, as lists of options draw
// theirs; `kind` COMBO_BOX or LIST_BOX.
LONG_PTR draw_favorite(MsgContext* context, const CtrlInfo* ctrl, const DRAWITEMSTRUCT* item, int kind,
                       const WCHAR* text, WORD icon_option);
// A shown text cut to kShownNameBytes ANSI bytes (characters, for one without an ANSI form).
void cut_to_shown_bytes(WCHAR* text);

// The rules' pass over a favourite's new settings, validated and repaired with the margin
// check: 1 with the adjusted settings' text in *out (GlobalFree; null when nothing was
// adjusted), 0 on a failure.
int validate_settings(MsgContext* context, SheetState* state, void* devmode, void* settings, WCHAR** out);
// A paper number written in decimal (1 to 65535), as a margin key names its values.
bool paper_number(const WCHAR* name, WORD* paper);

// Whether the focus is on the dialog's control `ctrl_id`.
bool focus_on(HWND dialog, int ctrl_id);

}  // namespace favorites_detail
