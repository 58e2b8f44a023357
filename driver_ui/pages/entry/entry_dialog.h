// The print-time entry dialog (template 3550): the job's entries typed when a document
// starts, in one of two modes. The record is the caller's; the dialog lives in
// pages/entry/.
#pragma once

#include "platform/ui/dialog.h"

struct DddContext;

constexpr int kEntryDialogTemplate = 3550;

// The dialog's creation parameter.
struct EntryDialogRecord {
    HANDLE printer;
    BYTE* devmode;    // a copy of the job's DevmodeBuffer, edited
    BYTE* settings;   // the job's SettingsBlock, edited
    DddContext* model;
    LONG forceFirstMode;  // 1: the first entries only, the mode radios disabled
    LONG itemSet;         // 1: the keep and mask switches 5168, 5170, 5172; 0: 5169, 5171, 5173
    LONG reserved;
};

// Ends with IDOK once the shown mode's entries are checked and stored and the other mode's
// reset to their defaults; 0 on Cancel, after message 5192.
INT_PTR EntryDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The controls of template 3550.
constexpr int kEntryModeFirst = 3552;
constexpr int kEntryModeGroup = 3553;
constexpr int kEntryFirst = 1343;
constexpr int kEntrySecret = 1347;
constexpr int kEntryThird = 3523;
constexpr int kEntryGroup = 3531;
constexpr int kEntryGroupSecret = 3532;
constexpr int kEntryOk = 1092;
constexpr int kEntryCancel = 1091;
