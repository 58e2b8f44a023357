// The tools of a tooltip window as the framework's dialogs use them: each tool a rectangle of
// the dialog (TTF_SUBCLASS, so the tooltip sees the dialog's mouse itself) with its text.
#pragma once

#include "platform/ui/common_controls.h"
#include "platform/win32/types.h"

// Adds the tool with its text (an empty text shows nothing): TRUE, or FALSE without a text or
// window.
BOOL AddToolTip(HWND dialog, HWND tips, UINT_PTR tool_id, UINT flags, const WCHAR* text);
// The tool's text replaced: TRUE, or FALSE without a text or window.
BOOL UpdateToolTipText(HWND dialog, HWND tips, UINT_PTR tool_id, UINT flags, const WCHAR* text);
// The tool moved to the rectangle; an empty one never shows. TRUE, or FALSE without a window.
BOOL SetToolRect(HWND dialog, HWND tips, UINT_PTR tool_id, UINT flags, const RECT* rect);
// A control's window rectangle in its dialog's client coordinates: TRUE, or FALSE without it.
BOOL GetCtrlRectInDialog(HWND dialog, int ctrl_id, RECT* rect);
// A text cut to `chars` characters with its terminator, never between a surrogate pair.
void CopyTipText(WCHAR* out, int chars, const WCHAR* text);
