// The six summary tooltips over the layout preview: each a 32 x 32 square of the preview
// (two columns of four and two), shown when its group of layout settings has something to
// say, its text the lines "<setting>: <value>" of that group.
#pragma once

#include "platform/ui/window.h"

struct MsgContext;
struct SheetState;
struct DddContext;

constexpr int kAreaTipCount = 6;
constexpr int kAreaTipChars = 256;
constexpr UINT_PTR kFirstAreaTool = 7000;
constexpr int kAreaSquare = 32;
constexpr int kAreaColumnStep = 34;
constexpr int kAreaColumnInset = 2;
constexpr int kAreaRows = 4;

struct PreviewTipEntry {
    LONG shown;
    WCHAR text[kAreaTipChars];
};
struct PreviewTipTexts {
    PreviewTipEntry entries[kAreaTipCount];
};

// The record made when missing, the tooltip window of the context's window type taken (or
// made, 256 wide), and the tools 7000 to 7005 added with the entries' texts: 1, or 0.
int CreateAreaTips(MsgContext* context);
// The six texts composed from the page's settings and the tools placed over the control: a
// shown entry on its square, another on an empty rectangle. 1 when every step succeeded.
int UpdateAreaTips(MsgContext* context, int ctrl_id);
// The entries from the layout preview's settings: 1, or 0 at the first failure (the entry
// that failed and those after it stay cleared).
int ComposeAreaTipTexts(HWND dialog, void* devmode, PreviewTipTexts* record);
// "<display name of the setting><string 5314><display name of its option of the value>" (the
// option's name cut at its last carriage return) into `out` (kAreaTipChars): 1, or 0 when the
// setting has no option of the value.
int SettingValueLine(DddContext* model, WORD func_id, LONG value, WCHAR* out);
// The square of tool 7000 + j over the control's rectangle.
RECT AreaTipSquare(const RECT& control, int j);
void FreePreviewTipTexts(SheetState* state);
