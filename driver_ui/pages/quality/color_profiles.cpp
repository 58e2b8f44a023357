// The colour profile page: the two profile lists, the choice of a profile file and its check,
// the page's defaults and its labels.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/settings/color_adjust.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/path_services.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/quality/quality_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "outside/colour_library/vlx_lcms.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/win32/file_io.h"

namespace {

using Text = std::u16string;

constexpr int kCaptionString = 265;
constexpr UINT kNoneEntryString = 79;
constexpr UINT kPrinterEntryString = 80;
// The one result CheckProfileFile tells apart, by naming the file in its message; the other
// nonzero results share the rejection text.
constexpr int kCannotRead = -2;
constexpr int kNotAProfile = -5;
// 16u << 20 is 16,777,216 bytes; a file of exactly that size is still read.
constexpr DWORD kLargestProfile = 16u << 20;  // bytes read for the tag check
// The handlers answer kStopped when a setting could not be read or written, and kDone otherwise,
// also for messages they ignore.
constexpr LONG_PTR kDone = 0, kStopped = 1;

Text resource_string(HINSTANCE resources, UINT id)
{
    WCHAR text[256] = {};
    // The buffer holds 255 characters and the terminator, so a longer string is cut. A missing
    // string gives an empty text.
    const int n = LoadStringW(resources, id, text, 256);
    return n > 0 ? Text(text, static_cast<std::size_t>(n)) : Text();
}

void warn(HWND window, const Text& text)
{
    ShowResourceMessage(window, kCaptionString, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN, text.c_str());
}

// The whole file, or nothing when it cannot be read or is too large to be a profile.
bool read_whole(const WCHAR* path, std::vector<BYTE>* out)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool read = size != INVALID_FILE_SIZE && size <= kLargestProfile;
    if (read) {
        out->resize(size);
        DWORD got = 0;
        // A read that delivers fewer bytes than the size asked for counts as a failure, so a
        // partial profile never reaches the tag check.
        read = ReadFile(file, out->data(), size, &got, nullptr) && got == size;
    }
    CloseHandle(file);
    return read;
}

// ---- The lists ------------------------------------------------------------------------------------

LRESULT combo(HWND page, int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
{
    return SendDlgItemMessageW(page, id, message, wparam, lparam);
}

int entry_count(HWND page, int id)
{
    return static_cast<int>(combo(page, id, CB_GETCOUNT));
}

int selected_entry(HWND page, int id)
{
    return static_cast<int>(combo(page, id, CB_GETCURSEL));
}

void select_entry(HWND page, int id, int entry)
{
    combo(page, id, CB_SETCURSEL, static_cast<WPARAM>(entry));
}

void add_entry(HWND page, int id, const Text& text)
{
    combo(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The list's file entry at `at` shows the file-name part of the path, or is removed for an
// empty path.
void show_file_entry(HWND page, int id, int at, const Text& path)
{
    // The selection is read first because deleting the selected entry clears it. With the file at
    // entry 1 selected, a new path swaps the entry and selects 1 again; an empty path leaves one
    // entry, 1 is out of range, and entry 0 is selected instead.
    const int selected = selected_entry(page, id);
    if (entry_count(page, id) > at)
        combo(page, id, CB_DELETESTRING, static_cast<WPARAM>(at));
    if (!path.empty()) {
        const Text name = PathFileNamePart(path.c_str());
        // CB_INSERTSTRING puts the name at exactly this index without sorting. The handlers read
        // the index as the meaning of the choice, so the position must hold.
        combo(page, id, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name.c_str()));
    }
    if (selected >= 0 && selected < entry_count(page, id))
        select_entry(page, id, selected);
    else if (entry_count(page, id) > 0)
        select_entry(page, id, 0);
}

// A path setting's text, empty when it holds none.
bool read_path(MsgContext* context, WORD func_id, Text* path)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    WORD type = 0;
    LONG length = 0;
    const WCHAR* text = nullptr;
    // dm_GetValue answers 0 on success. A setting without text still succeeds, with an empty path;
    // false means that the settings could not be reached or read.
    if (!MsgCtxGetSettings(context, &devmode, &settings) ||
        dm_GetValue(func_id, devmode, settings, &type, &length, &text) != 0)
        return false;
    *path = text != nullptr ? Text(text) : Text();
    return true;
}

bool write_number(MsgContext* context, WORD func_id, LONG value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) && dm_WriteNumber(func_id, devmode, settings, value);
}

bool write_path(MsgContext* context, WORD func_id, const Text& path)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) && dm_WriteText(func_id, devmode, settings, path.c_str());
}

bool is_own_command(UINT message, WPARAM wparam, const CtrlInfo* ctrl)
{
    // Only the control id in the low word is compared. The notification code in the high word is
    // not, so the list handlers also run for notifications that leave the selection alone; they
    // compare old and new values before reporting a change.
    return message == WM_COMMAND && ctrl != nullptr && LOWORD(wparam) == ctrl->ctrl_id;
}

// Link 0 becomes current and the control takes its state.
void show_first_link(HWND page, const CtrlInfo* ctrl)
{
    SetCtrlCurLink(page, ctrl, 0);
    UpdateCtrlState(page, ctrl, nullptr);
}

}  // namespace

// ---- The check ---------------------------------------------------------------------------------------

bool ProfilePathFits(const WCHAR* path)
{
    if (path == nullptr || path[0] == 0)
        return false;
    // The path is measured twice because one character may take more than one byte in the ANSI
    // code page: a path within the character limit can still exceed the byte limit. A byte count
    // of 0 or less is refused too.
    const std::size_t chars = std::char_traits<WCHAR>::length(path);
    const int bytes = AnsiByteCount(path);
    return chars <= static_cast<std::size_t>(kProfilePathChars) && bytes > 0 && bytes <= kProfilePathAnsiBytes;
}

int CheckIccProfileFile(const WCHAR* path)
{
    // The header check comes first and its nonzero code is passed on unchanged, so a file with a
    // wrong header is not loaded whole.
    const int header = clr_CheckIccProfileW(path);
    if (header != 0)
        return header;
    // The header is right; the profile must also open with its tags as a colour engine reads it.
    std::vector<BYTE> bytes;
    if (!read_whole(path, &bytes))
        return kCannotRead;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (profile == nullptr)
        return kNotAProfile;
    // The profile must be a matrix-shaper one or carry a lookup table for the perceptual intent in
    // the input direction. The answer is kept in a variable because the profile has to be closed
    // before returning.
    const bool usable = cmsIsMatrixShaper(profile) || cmsIsCLUT(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
    cmsCloseProfile(profile);
    return usable ? 0 : kNotAProfile;
}

// Shows the user a warning for each way of failing, so callers only need to act on false and
// should not add a message of their own.
bool CheckProfileFile(HWND window, HINSTANCE resources, const WCHAR* path)
{
    // A path the settings cannot keep whole is refused before it is read.
    if (!ProfilePathFits(path)) {
        warn(window, resource_string(resources, kProfilePathMessage));
        return false;
    }
    const int result = CheckIccProfileFile(path);
    if (result == 0)
        return true;
    if (result == kCannotRead)
        warn(window, resource_string(resources, kProfileUnreadableMessage) + u"\n" + PathFileNamePart(path));
    else
        warn(window, resource_string(resources, kProfileRejectedMessage));
    return false;
}

// ---- The lists -----------------------------------------------------------------------------------------

int SecondProfileEntry(LONG own, LONG printer)
{
    // Entry 0 is the printer's, 1 is none and 2 is the file. Own 1 with printer 0 gives 2, both 0
    // give 1, and the remaining pairs, such as 1 and 1 or 0 and 1, give 0.
    if (own == 1 && printer == 0)
        return 2;
    return own != 0 || printer != 0 ? 0 : 1;
}

// The way back from an entry to the two settings: 0 gives own 1 and printer 1, 1 gives 0 and 0, 2
// gives 1 and 0. SecondProfileEntry turns each of these pairs into the same entry again, so the
// two functions must change together.
void SecondProfilePair(int entry, LONG* own, LONG* printer)
{
    *own = entry == 1 ? 0 : 1;
    *printer = entry == 0 ? 1 : 0;
}

// Runs when the dialog starts, when the page is shown and on the list's own commands. Each time it
// first brings the file entry in line with the stored path, then writes the selection back as the
// on setting, so the list and the setting leave here agreeing.
LONG_PTR FirstProfileListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor)
{
    (void)descriptor;
    HWND page = MsgCtxGetWindow(context);
    const bool init = message == WM_INITDIALOG;
    const bool show = IsShowMessage(message, lparam);
    if (ctrl == nullptr || (!init && !show && !is_own_command(message, wparam, ctrl)))
        return kDone;
    const int id = ctrl->ctrl_id;
    // The none entry must be in place before the file entry is shown, because the file belongs at
    // index 1.
    if (init) {
        combo(page, id, CB_RESETCONTENT);
        add_entry(page, id, resource_string(GetResourceInstance(), kNoneEntryString));
        select_entry(page, id, 0);
    }
    LONG on = 0;
    Text path;
    if (!ReadSettingNumber(context, FUNC_FIRST_PROFILE_ON, &on) || !read_path(context, FUNC_FIRST_PROFILE_PATH, &path))
        return kStopped;
    if (!path.empty()) {
        show_file_entry(page, id, 1, path);
        // The file is opened and checked only at the start. Later messages just refresh the entry,
        // so a bad profile does not bring up its warning again on each of them.
        if (init) {
            if (!CheckProfileFile(page, GetResourceInstance(), path.c_str())) {
                // A stored profile that no longer passes is forgotten.
                if (!write_path(context, FUNC_FIRST_PROFILE_PATH, Text()) ||
                    !write_number(context, FUNC_FIRST_PROFILE_ON, 0))
                    return kStopped;
                // Removing the entry and selecting none matters for the write further down, which
                // takes its value from the selection and would otherwise turn the setting on
                // again.
                show_file_entry(page, id, 1, Text());
                select_entry(page, id, 0);
                on = 0;
            } else if (on != 0) {
                select_entry(page, id, 1);
            }
        }
    } else {
        show_file_entry(page, id, 1, Text());
    }
    // When the page is shown, the setting leads: after FirstProfileChosen has stored 1 and a path,
    // this selects the new file. With the setting at 0 the selection is not moved.
    if (show && on == 1 && entry_count(page, id) > 1)
        select_entry(page, id, 1);
    const LONG chosen = selected_entry(page, id) == 1 ? 1 : 0;
    if (!write_number(context, FUNC_FIRST_PROFILE_ON, chosen))
        return kStopped;
    // Only a command that really changes the value marks the sheet as changed; with the setting at
    // 0, picking entry 1 does. The writes at the start and on showing stay silent.
    if (!init && !show && chosen != on)
        NotifySheetChanged(page);
    if (show)
        show_first_link(page, ctrl);
    return kDone;
}

// Works like the first list's handler, but with two fixed entries, the file at index 2, and a pair
// of settings that SecondProfilePair derives from the selected entry.
LONG_PTR SecondProfileListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    (void)descriptor;
    HWND page = MsgCtxGetWindow(context);
    const bool init = message == WM_INITDIALOG;
    const bool show = IsShowMessage(message, lparam);
    if (ctrl == nullptr || (!init && !show && !is_own_command(message, wparam, ctrl)))
        return kDone;
    const int id = ctrl->ctrl_id;
    LONG own = 0, printer = 0;
    Text path;
    if (!ReadSettingNumber(context, FUNC_SECOND_PROFILE_ON, &own) ||
        !ReadSettingNumber(context, FUNC_SECOND_PROFILE_PRINTER, &printer) ||
        !read_path(context, FUNC_SECOND_PROFILE_PATH, &path))
        return kStopped;
    if (init) {
        combo(page, id, CB_RESETCONTENT);
        add_entry(page, id, resource_string(GetResourceInstance(), kPrinterEntryString));
        add_entry(page, id, resource_string(GetResourceInstance(), kNoneEntryString));
        // The file entry does not exist yet, so a stored choice of the file (own 1, printer 0)
        // starts on entry 0 and moves to 2 below, once the entry is there and the file has passed.
        select_entry(page, id, own != 0 || printer != 0 ? 0 : 1);
    }
    show_file_entry(page, id, 2, path);
    // A stored file that fails the check falls back to the printer's entry, own 1 and printer 1,
    // whereas the first list falls back to none.
    if (init && !path.empty() && !CheckProfileFile(page, GetResourceInstance(), path.c_str())) {
        LONG first_own = 0, first_printer = 0;
        SecondProfilePair(0, &first_own, &first_printer);
        if (!write_path(context, FUNC_SECOND_PROFILE_PATH, Text()) ||
            !write_number(context, FUNC_SECOND_PROFILE_ON, first_own) ||
            !write_number(context, FUNC_SECOND_PROFILE_PRINTER, first_printer))
            return kStopped;
        show_file_entry(page, id, 2, Text());
        select_entry(page, id, 0);
        own = first_own;
        printer = first_printer;
    } else if ((init || show) && SecondProfileEntry(own, printer) == 2 && entry_count(page, id) > 2) {
        // Needs the file entry to exist. If the settings name the file but the path is empty,
        // entry 0 stays selected at the start, and the pair is written back as 1 and 1.
        select_entry(page, id, 2);
    }
    int entry = selected_entry(page, id);
    // CB_GETCURSEL answers -1 when nothing is selected; that counts as the printer's entry.
    if (entry < 0)
        entry = 0;
    LONG new_own = 0, new_printer = 0;
    SecondProfilePair(entry, &new_own, &new_printer);
    if (!write_number(context, FUNC_SECOND_PROFILE_ON, new_own) ||
        !write_number(context, FUNC_SECOND_PROFILE_PRINTER, new_printer))
        return kStopped;
    if (!init && !show && (new_own != own || new_printer != printer))
        NotifySheetChanged(page);
    if (show)
        show_first_link(page, ctrl);
    return kDone;
}

// ---- The file dialogs' results -------------------------------------------------------------------------

int FirstProfileChosen(MsgContext* context, const WCHAR* path, int, int)
{
    // A path that fails leaves both settings as they were, and the user has already seen why.
    if (!CheckProfileFile(MsgCtxGetWindow(context), GetResourceInstance(), path))
        return 0;
    if (!write_number(context, FUNC_FIRST_PROFILE_ON, 1) || !write_path(context, FUNC_FIRST_PROFILE_PATH, path))
        return 0;
    // The list is not touched here. It takes in the new path and selects the file when
    // FirstProfileListHandler next handles a show message.
    MsgCtxSetRefreshFlag(context, 1);
    return 1;
}

int SecondProfileChosen(MsgContext* context, const WCHAR* path, int, int)
{
    if (!CheckProfileFile(MsgCtxGetWindow(context), GetResourceInstance(), path))
        return 0;
    // Own 1 and printer 0 is the pair for entry 2, so SecondProfileListHandler selects the file
    // entry when the page is next shown.
    if (!write_number(context, FUNC_SECOND_PROFILE_ON, 1) || !write_number(context, FUNC_SECOND_PROFILE_PRINTER, 0) ||
        !write_path(context, FUNC_SECOND_PROFILE_PATH, path))
        return 0;
    MsgCtxSetRefreshFlag(context, 1);
    return 1;
}

// ---- The page's button and labels ------------------------------------------------------------------------

LONG_PTR ProfileDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor)
{
    if (message != WM_COMMAND)
        return kDone;
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    // The first list's handler does not move its selection back when the setting is off, so a file
    // entry left selected would be written back as on. Entry 0 means none in the first list and
    // the printer's profile in the second.
    select_entry(page, kFirstProfileList, 0);
    select_entry(page, kSecondProfileList, 0);
    return answer;
}

LONG_PTR ProfileLabelHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl, void*)
{
    // A label has no value of its own to write; it only takes the state of its first link each
    // time the page is shown.
    if (IsShowMessage(message, lparam) && ctrl != nullptr)
        show_first_link(MsgCtxGetWindow(context), ctrl);
    return kDone;
}
