// The texts of the tray lists and tray tooltips: option names copied and joined, a text drawn
// cut to its column, the settings linked to a tray and the names users give their media types.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct MsgContext;

// Room of the texts these functions write, terminator included.
constexpr int kTrayTextChars = 256;
// The longest text DrawTextFitted draws, and the ellipsis it puts in place of what it cuts.
constexpr int kFittedTextChars = 255;
constexpr int kEllipsisChars = 7;
constexpr UINT kEllipsisString = 477;

// A copy of the option name into `out` (kTrayTextChars), with its last "(...)" taken out when
// `strip` is set. The owner is not used. 1, or 0 for a missing argument.
int CopyOptionName(HWND owner, const WCHAR* name, int strip, WCHAR* out);
// The name, reduced to what lies between its first "(" and its last ")" when `between` is set
// (kept whole without them) or stripped of its size and suffix otherwise, then one space unless
// it ends in one, then the text; cut at kTrayTextChars. The owner is not used. 1, or 0.
int ComposeOptionText(HWND owner, const WCHAR* name, const WCHAR* text, int between, WCHAR* out);
// Draws at most kFittedTextChars characters of the text without prefixes from (left, top) to
// `right`; a text wider than that loses characters from its end (never half a surrogate pair)
// and ends in the ellipsis (string 477 of the module, at most 7 characters, else "...") until
// it fits. 1, or 0 for a missing DC or text.
int DrawTextFitted(HDC dc, HINSTANCE resources, int left, int top, int right, const WCHAR* text);

// The paper code, feed direction and media type settings of a paper source: 1, or 0 (and
// zeros) for a source without a tray.
int GetLinkedFuncIds(WORD bin_code, WORD out[3]);
// The setting that holds the user's name of one of the model's five user media types (codes 13
// to 17): 1 with it, else 0 with 0.
int MapTrayIdToString(WORD media_code, WORD* name_func_id);
// Reads the media-type setting of the context's current settings; for a user media type, its
// name into `name` (kTrayTextChars) with `has_name` 1 when it is not empty. 1 on success (also
// for a code that is no user type, with `has_name` 0), 0 when a read fails.
int GetUserMediaTypeName(const MsgContext* context, WORD media_func_id, int* has_name, WCHAR* name);
