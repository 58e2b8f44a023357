// The paper summary of the layout pages: the paper size, the output paper and the zoom in one
// line (static control 3838), and the zoom it shows.
#pragma once

#include "driver_ui/sheet/msg_context.h"

constexpr int kPaperSummaryCtrlId = 3838;
constexpr int kPaperSummaryChars = 128;

// The zoom of the context's settings: the scale while scaling is on, else the zoom that fits
// the paper size onto the output paper. 1, or 0.
int GetStaticValue(const MsgContext* context, LONG* percent);
// "<paper>[<string 9242><output paper>]<zoom by string 9243, or string 9244>" into `text` of
// kPaperSummaryChars characters, cut where it does not fit. 1, or 0 when a setting, an option
// text or a resource string is missing.
int BuildPaperSummary(const MsgContext* context, WCHAR* text);

// The summary control's handler: its static text's default handling, then on activation and
// refresh the summary as its text and its tooltip's, kept in the sheet's text buffer; hidden
// for models of class 3 or 4.
LONG_PTR PaperSummaryItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
