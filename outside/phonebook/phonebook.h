// The fax phone-book library "dvphone.dll" as the fax tab calls it, and what it records for the
// tests and the demo.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/message_box.h"  // HWND
#include "platform/win32/types.h"


// One call of uiPhonebook: the owner window, the key name under HKEY_CURRENT_USER, and the
// folder its default value held (empty when it could not be read).
struct PhonebookCall {
    HWND window;
    std::u16string key;
    std::u16string folder;
};

// The phone book for the owner window, its data folder named by the key's default value: 0 when
// the folder was found, 1 otherwise. Every call is recorded.
extern "C" int uiPhonebook(HWND window, const WCHAR* key);
using PhonebookEntry = int (*)(HWND window, const WCHAR* key);

// The calls recorded since the last take, handed over and forgotten.
extern "C" void phonebook_TakeCalls(std::vector<PhonebookCall>* out);
using PhonebookTakeCalls = void (*)(std::vector<PhonebookCall>* out);
