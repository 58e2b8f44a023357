// Push buttons (control kind 6) that use the default handler do one action named by the code
// of their ButtonAction: close a sub-dialog with OK or Cancel, set the tab back to its
// defaults, open a sub-dialog or a nested sheet on a copy of the settings, show help, choose a
// file and store its path in the settings, or open a file with the shell.
//
// The result of actions 3, 8 and 9 is left in the context (MsgCtxGetActionResult): 1 done, 2
// declined or cancelled by the user, 0 or -1 failure; while an action runs its code is the
// context's running action.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/msg_context.h"

// The action codes.
constexpr LONG BUTTON_OK = 1;
constexpr LONG BUTTON_CANCEL = 2;
constexpr LONG BUTTON_DEFAULTS = 3;
constexpr LONG BUTTON_SUB_DIALOG = 4;
constexpr LONG BUTTON_SUB_SHEET = 5;
constexpr LONG BUTTON_HELP = 6;
constexpr LONG BUTTON_NOTHING = 7;
constexpr LONG BUTTON_OPEN_FILE = 8;
constexpr LONG BUTTON_SAVE_FILE = 9;
constexpr LONG BUTTON_SHELL_OPEN = 10;

// Action results.
constexpr int ACTION_DONE = 1;
constexpr int ACTION_DECLINED = 2;
constexpr int ACTION_FAILED = -1;

struct ButtonAction {
    LONG code;
    const void* param;  // SubDialogSpec, FileDialogSpec, a LONG string id (code 10), or null
};
static_assert(sizeof(ButtonAction) == 16);

// The sub-dialog of code 4 or the pages of the nested sheet of code 5.
struct SubDialogSpec {
    const PageInfoHead* pages;
    LONG page_count;     // exactly 1 also asks the rules about the button's setting first
    LONG check_id;       // count 1: that setting (-3: opened without a check); more pages: the
                         // template to start on (-3 none)
    LONG title_id;       // caption of a nested sheet, -3 none
    WORD title_func_id;  // not 0: the caption is this setting's model-data name
};
static_assert(sizeof(SubDialogSpec) == 24);

// A check of the chosen file: non-zero accepts. The name and extension are offsets into path.
using FileCheck = int (*)(MsgContext* context, const WCHAR* path, int name_offset, int extension_offset);

// Bits of a FileDialogSpec's check flags.
constexpr BYTE FILE_CHECK_DIR_CHARS = 0x01;
constexpr BYTE FILE_CHECK_NAME_CHARS = 0x02;
constexpr BYTE FILE_CHECK_DIR_LENGTH = 0x04;
constexpr BYTE FILE_CHECK_NAME_LENGTH = 0x08;
constexpr BYTE FILE_CHECK_PATH_LENGTH = 0x10;
constexpr BYTE FILE_CUT_EXTENSION = 0x20;

// The default-directory setting that stands for the driver's data folder of kind 2.
constexpr WORD FUNC_DATA_FOLDER = 0x9016;
// A path setting whose directory is cut at its last backslash.
constexpr WORD FUNC_FILE_PATH_WITH_NAME = 1829;
// Dialog flags -1: OFN_READONLY | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON.
constexpr DWORD kDefaultFileDialogFlags = 0x20805;

struct FileDialogSpec {
    LONG filter_name_id;
    LONG filter_pattern_id;
    LONG filter_index;
    LONG name_limit;       // characters
    LONG dir_limit;        // ANSI bytes
    LONG path_limit;       // ANSI bytes
    LONG length_message_id;    // -3 none
    LONG rejected_message_id;  // -3 none, 0 no message
    WORD initial_name_func_id;  // 0 none
    LONG initial_dir_id;        // -3 none
    WORD default_dir_func_id;   // FUNC_DATA_FOLDER: the data folder
    LONG title_id;
    LONG flags;  // -1: kDefaultFileDialogFlags
    LONG default_ext_id;
    FileCheck check;
    WORD path_func_id;       // receives the directory and name; its value gives the directory
    WORD name_func_id;       // receives the name
    WORD full_path_func_id;  // receives the path as chosen
    BYTE check_flags;        // FILE_CHECK_*
    const CharRuleSet* dir_rules;
    const CharRuleSet* name_rules;
};
static_assert(sizeof(FileDialogSpec) == 88);

// The default item handler of kind 6: WM_COMMAND runs the action and answers its result; on
// activation and refresh the button takes its look from the rules; anything else answers 0.
LONG_PTR ButtonItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
// Runs one action: 0 after an action and without a descriptor, 1 without a CtrlInfo.
LONG_PTR RunButtonAction(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         const ButtonAction* action);

// Code 1: validated, left, applied and ended with 1; a control that refuses keeps it open.
void CloseDialogOk(MsgContext* context);
// Code 2: restored, left, reset and ended with 2.
void CloseDialogCancel(MsgContext* context);

// Code 3: the tab's settings back to their defaults, with the settings of other tabs they
// conflict with listed for the user to accept or decline.
void RestoreTabDefaults(MsgContext* context);
// Keeps, in order, each FuncID of `list` not in `page_ids` or whose values in the current
// settings and in `copy` differ; the count is updated. 1, or 0 when a value cannot be read.
int DropChangedEqual(WORD* list, int* count, const WORD* page_ids, const void* devmode, const void* settings,
                     const SettingsCopy* copy);

// Codes 4 and 5: the sub-dialog or nested sheet on a copy of the page's settings, copied back
// whatever it answered. 1, 0 when it was not opened, -1 when the dialog failed.
int OpenSubDialog(MsgContext* context, LONG code, const SubDialogSpec* spec);
// The nested sheet of code 5 on the sub-dialog's record: 1 OK, 2 cancelled, -1 failure (also
// without a caption).
int OpenSubSheet(MsgContext* context, const SubDialogSpec* spec, SheetRecord* record);

// Codes 8 and 9: the file dialog until a file is accepted or the user cancels. 1 stored, 2
// cancelled, -1 failure (a dialog error, a path that cannot be stored). A given initial name
// takes the place of the one `initial_name_func_id` holds.
int RunFileDialog(MsgContext* context, LONG code, const FileDialogSpec* spec, const WCHAR* initial_name = nullptr);
// Action 8 or 9 run as RunButtonAction runs it, the dialog starting with `initial_name`
// (a name the caller keeps, where no setting holds it): the action's result.
int RunNamedFileAction(MsgContext* context, const CtrlInfo* ctrl, const ButtonAction* action,
                       const WCHAR* initial_name);
// The chosen path checked and stored: 0 stored, 1 rejected (its message shown), -1 a failed
// write.
int CheckChosenFile(MsgContext* context, const FileDialogSpec* spec, WCHAR* path, int name_offset,
                    int extension_offset);
// The box of a rejected file: -3 nothing, 448 with the limits, 4716 with the path.
void ShowFileNameMessage(MsgContext* context, const FileDialogSpec* spec, LONG message_id, const WCHAR* path);
// %SYSTEM%, %ICM% or %DRIVER% at the first percent sign expanded, the text after the closing
// one appended; a text without a percent sign is copied. 1, or 0 for another name, a missing
// closing sign or a result that does not fit `capacity` characters.
int ExpandPathVariables(const WCHAR* text, WCHAR* out, int capacity);
