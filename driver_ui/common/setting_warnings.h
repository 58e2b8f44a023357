// The warnings a sheet shows after its settings were adjusted: the texts of the consistency
// pass, of the margins that were reset and of a conflict, as one pair of texts.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;

// Two texts (GlobalFree), either of which may be missing; the pair owns them.
struct TextPair {
    WCHAR* first;
    WCHAR* second;
};
static_assert(sizeof(TextPair) == 16);

// What the warnings are built from.
constexpr DWORD WARN_VALIDATE = 1;  // run the consistency pass
constexpr DWORD WARN_CONFLICT = 2;  // ask for a conflict's message

struct SettingWarningRequest {
    HINSTANCE resources;
    HANDLE printer;
    DddContext* model;
    void* devmode;
    void* settings;
    int validation_mode;
    DWORD flags;          // WARN_*
    BOOL check_margins;   // the sheet's margin check is on
    int message_id;       // the message the margin note and the pass's changes are given in
    const DWORD* unit_flags;
    // The sheet's page, and the printer name and kind flags it was opened with; without a
    // page, where the margins live and whether they are checked follow FuncID 463.
    HWND page;
    const WCHAR* printer_name;
    DWORD kind_flags;
};

// 1 with `*out` the pair, or null when there is nothing to say; 0 (and null) on a failure.
// Margins of user-defined papers that no longer fit are reset to the default on the way.
int BuildSettingWarnings(const SettingWarningRequest& request, TextPair** out);

// Text 0 or 1 of the pair: status 0 with it (null for a null pair), 1 for another index.
const WCHAR* TextPairGet(const TextPair* pair, int index, int* status);
// Frees the pair with its texts and clears the caller's pointer; 0 for a null pointer.
int FreeTextPair(TextPair** pair);
