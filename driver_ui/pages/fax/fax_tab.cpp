// The fax tab's procedure, its page row and the phone book.
#include "driver_ui/pages/fax/fax_tab.h"

#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/setting_ids.h"
#include "driver_ui/common/path_services.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"

namespace {

constexpr int kFaxTab = 52;
// The value of the job type at which button 1090 is enabled.
constexpr LONG kStoredOnPrinter = 5;
constexpr int kMessageCaption = 265;
constexpr int kNameChars = 261;

// The control is shown in either case; the condition only decides between usable and greyed.
void show_enabled(HWND page, int id, bool enabled)
{
    HWND control = GetDlgItem(page, id);
    ShowWindow(control, SW_SHOW);
    EnableWindow(control, enabled ? TRUE : FALSE);
}

using PhonebookEntry = int (*)(HWND window, const WCHAR* key);

void show_missing(HWND tab, const WCHAR* library)
{
    // Starts as null so that the free at the end is harmless when no text was made; GlobalFree
    // ignores a null handle.
    WCHAR* text = nullptr;
    if (LoadFormatString(nullptr, &text, 0, kPhoneBookMissingMessage, library))
        ShowResourceMessage(tab, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN, text);
    GlobalFree(text);
}

}  // namespace

INT_PTR FaxTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kFaxTab, WINDOW_MAIN_PAGE);
}

LONG_PTR FaxPageHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    if (!IsActivationMessage(message, lparam))
        return 0;
    HWND page = MsgCtxGetWindow(context);
    // The zeros are the fallback: a number that is not delivered leaves its button greyed.
    LONG phone_book = 0, job_type = 0;
    ReadSettingNumber(context, FUNC_PHONE_BOOK_ON, &phone_book);
    ReadSettingNumber(context, FUNC_JOB_TYPE, &job_type);
    show_enabled(page, kPhoneBookButton, phone_book != 0);
    show_enabled(page, 1090, job_type == kStoredOnPrinter);
    return 0;
}

LONG_PTR PhoneBookButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor)
{
    if (message == WM_COMMAND) {
        // Other notifications of the button end here with 0 as well and do not reach the kind's
        // default, which sees only messages other than WM_COMMAND.
        if (HIWORD(wparam) == BN_CLICKED)
            OpenPhoneBook(MsgCtxGetWindow(context));
        return 0;
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

// The steps build on each other: the folder is made before its path is stored, and the path is
// stored before the library runs. The library's own result is not used, so 1 says only that it was
// called.
int OpenPhoneBook(HWND tab)
{
    WCHAR folder[kPhoneBookFolderChars] = {};
    if (!GetSpecialFolderPath(kPhoneBookFolderKind, folder, kPhoneBookFolderChars))
        return 0;
    CreateDirectoryPath(folder);
    HINSTANCE resources = GetResourceInstance();
    WCHAR key_name[kNameChars] = {};
    if (LoadStringW(resources, kPhoneBookKeyString, key_name, kNameChars) <= 0)
        return 0;
    HKEY key = nullptr;
    // Opens the key or creates it. A failure here is passed over and the phone book is still
    // opened, only without the folder being stored.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_name, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // REG_SZ data is counted in bytes with the closing zero: a folder of 20 characters gives
        // (20 + 1) * 2 = 42.
        const DWORD bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(folder) + 1) * sizeof(WCHAR));
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), bytes);
        RegCloseKey(key);
    }
    WCHAR library_name[kNameChars] = {};
    WCHAR directory[MAX_PATH] = {};
    // If the name itself cannot be loaded, library_name is still empty and the message is shown
    // with an empty name.
    if (LoadStringW(resources, kPhoneBookLibraryString, library_name, kNameChars) <= 0 ||
        !GetModuleDirectory(directory, sizeof(directory))) {
        show_missing(tab, library_name);
        return 0;
    }
    // Nothing is put between the two parts, so the path is right only when the directory ends with
    // its separator.
    const std::u16string path = std::u16string(directory) + library_name;
    // A path of MAX_PATH (260) characters or more is not tried and ends in the same message as a
    // library that fails to load.
    HMODULE library = path.size() < MAX_PATH ? LoadLibraryW(path.c_str()) : nullptr;
    if (library == nullptr) {
        show_missing(tab, library_name);
        return 0;
    }
    // Export names are matched exactly, including case.
    auto entry = win32::proc_as<PhonebookEntry>(GetProcAddress(library, "uiPhonebook"));
    if (entry == nullptr) {
        FreeLibrary(library);
        show_missing(tab, library_name);
        return 0;
    }
    // The library gets the key's name, not a handle, as the handle is closed by now. It is
    // unloaded as soon as the call returns, so none of its code may still be running then.
    entry(tab, key_name);
    FreeLibrary(library);
    return 1;
}
