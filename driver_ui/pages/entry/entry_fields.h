// The entries of the print-time entry dialog and their rules: which setting each edit stores,
// how it is checked and which message tells what it may hold.
#pragma once

#include "platform/win32/types.h"

// Flags of an entry's rule, handed whole to the character check.
constexpr WORD ENTRY_EMPTY_ALLOWED = 0x200;
constexpr WORD ENTRY_NO_BLANKS_ONLY = 0x100;
constexpr WORD ENTRY_OBSCURED = 0x2000;

struct EntryField {
    int edit;
    int label;
    WORD item;           // the setting of the SettingsBlock it stores
    int mode;            // the mode (5183) that shows it
    WORD flags;
    int max_chars;       // what the edit takes
    int message;         // shown for a text that is refused
    const UINT* single_byte;  // character classes: resource string ids ended by 0
    const UINT* double_byte;
};

constexpr int kEntryFieldCount = 5;
// In the order OK accepts them: 1343, 1347, 3523, 3531, 3532.
extern const EntryField kEntryFields[kEntryFieldCount];
const EntryField* FindEntryField(int edit);

// The settings of the dialog.
constexpr WORD FUNC_ENTRY_MODE_ITEM = 5183;
// Keep-entries and masking switches: the first of each pair with item-set selector 1.
constexpr WORD FUNC_ENTRY_KEEP[2] = {5169, 5168};
constexpr WORD FUNC_ENTRY_MASK_FIRST[2] = {5171, 5170};  // edits 1343 and 3531
constexpr WORD FUNC_ENTRY_MASK_THIRD[2] = {5173, 5172};  // edit 3523

// The model's flags: 44 hides the mode choice, 66 the second entry of mode 0, 58 its third.
constexpr DWORD kFlagNoEntryModes = 0xFFFF0000u + 44;
constexpr DWORD kFlagNoEntrySecret = 0xFFFF0000u + 66;
constexpr DWORD kFlagNoEntryThird = 0xFFFF0000u + 58;

// Messages and help.
constexpr int kEntryCancelMessage = 5192;
constexpr int kEntryHelpContext = 42730;
constexpr int kEntryHelpButton = 1341;
constexpr int kEntryModeLabel = 3551;
// Control and help context pairs, ended by 0, 0.
extern const DWORD kEntryHelpPairs[];
DWORD EntryHelpContext(int ctrl_id);
