// The tooltips over the printer's picture (control 1187): one tool per part of the printer the
// model data describes, placed on the part's rectangle of the picture while it is installed and
// telling what the part holds (the paper and feed of a tray).
#pragma once

#include "platform/ui/window.h"

struct MsgContext;
struct SheetState;
struct DddContext;

constexpr int kPartTipSlots = 13;
constexpr int kPartTipChars = 128;

struct ToolTipRecord {
    HWND tips;         // the tooltip window of main-sheet pages
    DWORD part_mask;   // the parts the model has
    WCHAR texts[kPartTipSlots][kPartTipChars];
};

struct PrinterPartTip {
    WORD part_id;       // the tool id
    DWORD mask;
    WORD rect_func_id;  // its option names the part's rectangle of the picture
    WORD installed_func_id;
    int slot;           // in ToolTipRecord::texts
};
// Thirteen rows, then a row of id 0.
extern const PrinterPartTip PrinterPartTipTable[];

// The mask of the parts the model's tray records (kind 5) name; 0 without any.
DWORD GetModelPartMask(DddContext* model);
// The sheet's record made once: 1 when it exists, 0 for a model without tray records or a
// sheet without the main pages' tooltip window.
int CreateToolTips(HWND dialog);
// A tool with an empty text for each part the model has.
int RegisterToolTips(HWND dialog);
// Each part's tool moved to its rectangle (installed) or an empty one (not), and its text
// composed: 1, or 0 at the first step that fails.
int UpdatePreviewToolTips(MsgContext* context, HWND dialog);
// The text of a part from its two linked settings, by GetPartTipMode, into the slot `out`
// (kPartTipChars): 1, or 0.
int ComposePartTipText(MsgContext* context, DddContext* model, WORD part_id, WORD first_id, WORD second_id,
                       WCHAR* out);
// 1 with the mode (1 the first option's name, 2 and 3 the two current texts) from the tray
// record's feed values for the first value; 0 when the record cannot be read.
int GetPartTipMode(MsgContext* context, DddContext* model, WORD part_id, LONG first, LONG second, int* mode);
void FreeToolTipRecord(SheetState* state);

// The item handler of the printer picture (1187) on a page that shows its part tooltips: the
// preview's own handling, the tools made when the page is initialised and placed and filled
// whenever it shows its values (activation and refresh). Answers 0.
struct CtrlInfo;
LONG_PTR PrinterPictureItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                   const CtrlInfo* ctrl, void* descriptor);
