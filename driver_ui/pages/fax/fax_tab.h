// The fax tab (tab 52) of fax models: the resolution and speed groups, the cover note and the
// phone book of the outside phone-book library.
#pragma once

#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/sheet_tables.h"

constexpr WORD FUNC_PHONE_BOOK_ON = 4125;
constexpr int kPhoneBookButton = 6010;
constexpr UINT kPhoneBookKeyString = 9368;
constexpr UINT kPhoneBookLibraryString = 9370;
constexpr UINT kPhoneBookMissingMessage = 9367;
constexpr int kPhoneBookFolderChars = 261;  // the folder path stays below this
constexpr int kPhoneBookFolderKind = 3;

INT_PTR FaxTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The page row: on activation the phone-book button shown and enabled by 4125, the defaults
// button shown and enabled when the job type (334) is 5.
LONG_PTR FaxPageHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                        void* descriptor);
// Button 6010: the phone book (WM_COMMAND with notification 0); every other message is the
// button's default.
LONG_PTR PhoneBookButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
// The phone-book step for the tab's window: the data folder made and kept in the key's default
// value, then the library's uiPhonebook called. 1 when it was called; 0 when the folder does not
// fit (quietly) or the library or its entry is missing (message 9367).
int OpenPhoneBook(HWND tab);

extern const CtrlTable kFaxTable;
extern const CtrlTable kFaxTableVariant;
