// The open and save file dialogs: a modal window of a name, a folder and the filter's kinds,
// the checks its flags ask for, and the record it fills.
#include <algorithm>

#include "platform/ui/common_dialog_kit.h"
#include "platform/ui/control_state.h"
#include "platform/ui/list_controls.h"
#include "platform/win32/file_io.h"
#include "platform/win32/message_box.h"

using namespace ui_internal;

namespace {

// Runs a modal dialog in which the user types a file name, and writes the accepted name into the
// caller's OPENFILENAMEW. Both entry points go through run_file_dialog, which checks the record,
// logs the call, picks the starting folder and builds the window. A FileDialog on that function's
// stack links the window to the record. On OK the dialog procedure makes the typed name whole,
// puts it through the checks of the flags and then fills the record; a failed check leaves the
// window open. Error codes are kept per thread for CommDlgExtendedError.
constexpr int kWidth = 420;
constexpr int kHeight = 150;

// Each thread has its own last error, so dialogs on two threads don't overwrite each other's
// result.
thread_local DWORD t_error = 0;

CommonDialogLog<ui::FileDialogCall>& call_log()
{
    // Allocated once and not deleted, so the log can still be used while static objects are being
    // destroyed at exit.
    static auto* log = new CommonDialogLog<ui::FileDialogCall>;
    return *log;
}

// What one dialog works with while it is open.
struct FileDialog {
    // The caller's record, not owned; fill() writes the result into it.
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::u16string folder;  // where relative names lie
    std::u16string title;
    // Stays 0 unless ending the dialog or filling the record sets a code.
    DWORD error = 0;
};

std::u16string text_of(LPCWSTR text)
{
    // Building a string from a null pointer is undefined, so null becomes an empty text here.
    return text != nullptr ? std::u16string(text) : std::u16string();
}

std::vector<std::pair<std::u16string, std::u16string>> filter_pairs(LPCWSTR filter)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    if (filter == nullptr)
        return out;
    // Pairs of texts, each ended by 0, up to an empty name; a name without patterns ends it.
    for (const WCHAR* p = filter; *p != 0;) {
        // The string stops at its own 0, and size() + 1 steps over it. "Text", 0, "*.txt", 0, 0
        // moves on by 5 and then by 6, and the loop ends at the last 0 with one pair.
        std::u16string name = p;
        p += name.size() + 1;
        std::u16string patterns = p;
        out.emplace_back(std::move(name), patterns);
        // The empty pattern's 0 is the end of the whole list, so stepping over it would read past
        // the caller's memory.
        if (patterns.empty())
            break;
        p += patterns.size() + 1;
    }
    return out;
}

// The index where the file's own name begins, just after the last separator of either kind, or 0
// without one. "C:\docs\a.txt" gives 8. Callers take 1 off to get the folder without its
// separator, so they must test for 0 first.
std::size_t last_separator(const std::u16string& path)
{
    const std::size_t back = path.find_last_of(u"\\/");
    return back == std::u16string::npos ? 0 : back + 1;
}

bool is_absolute(const std::u16string& path)
{
    return (path.size() >= 2 && path[1] == u':') || (!path.empty() && (path[0] == u'\\' || path[0] == u'/'));
}

std::u16string current_directory()
{
    // Zeroed, so a call that writes nothing yields an empty folder, and whole_name() then puts no
    // separator before the name.
    WCHAR buffer[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    return buffer;
}

bool exists(const std::u16string& path, bool folder)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // The kind must match as well: a directory does not count as an existing file, nor a file as
    // an existing folder.
    return folder == ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

int ask(HWND dialog, const FileDialog& d, const std::u16string& text, UINT style)
{
    return MessageBoxW(dialog, text.c_str(), d.title.c_str(), style);
}

// The name the user gave, made whole: in the dialog's folder, with the default extension.
std::u16string whole_name(const FileDialog& d, std::u16string name)
{
    if (!is_absolute(name)) {
        std::u16string folder = d.folder;
        if (!folder.empty() && folder.back() != u'\\')
            folder += u'\\';
        name = folder + name;
    }
    const std::u16string file = name.substr(last_separator(name));
    // Only the part after the last separator is searched, so a dot in a folder's name does not
    // stop the extension. "notes" in C:\docs with the default "txt" becomes C:\docs\notes.txt,
    // while "notes.md" stays as typed.
    if (file.find(u'.') == std::u16string::npos && d.ofn->lpstrDefExt != nullptr && *d.ofn->lpstrDefExt != 0)
        name += u"." + text_of(d.ofn->lpstrDefExt);
    return name;
}

// The checks of the flags; false keeps the dialog open.
bool acceptable(HWND dialog, const FileDialog& d, const std::u16string& path)
{
    const DWORD flags = d.ofn->Flags;
    const std::size_t cut = last_separator(path);
    const std::u16string folder = cut > 0 ? path.substr(0, cut - 1) : std::u16string();
    const bool here = exists(path, false);
    // The folder is tried with a separator first because of drive roots: for "C:\a.txt" the cut
    // leaves "C:", which by itself means the drive's current directory and not its root. A name
    // with no folder part skips this check.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() && !exists(folder + u"\\", true) &&
        !exists(folder, true)) {
        ask(dialog, d, path + u"\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!d.save && (flags & OFN_FILEMUSTEXIST) && !here) {
        ask(dialog, d, path + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Reached for a missing file only when OFN_FILEMUSTEXIST is not set, since that check has
    // already refused it; the user is never asked to create a file that must exist.
    if (!d.save && (flags & OFN_CREATEPROMPT) && !here &&
        ask(dialog, d, path + u"\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return false;
    if (d.save && (flags & OFN_OVERWRITEPROMPT) && here &&
        ask(dialog, d, path.substr(cut) + u" already exists.\nDo you want to replace it?",
            MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    return true;
}

// Fills the caller's record with the chosen file; the error when it does not fit.
DWORD fill(FileDialog& d, HWND dialog, const std::u16string& path)
{
    OPENFILENAMEW* ofn = d.ofn;
    // The ending 0 needs a place too, so a path of 20 characters needs a buffer of 21. This test
    // comes before the other writes, so a name that is too long leaves the offsets, title and
    // filter index as they were.
    if (path.size() + 1 > ofn->nMaxFile) {
        // The size the name needs, in characters, in place of the name.
        if (ofn->nMaxFile >= 1) {
            // Held to 0xFFFF because the size goes into a single 16-bit character.
            const WORD needed = static_cast<WORD>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
            ofn->lpstrFile[0] = static_cast<WCHAR>(needed);
        }
        return FNERR_BUFFERTOOSMALL;
    }
    std::copy(path.begin(), path.end(), ofn->lpstrFile);
    ofn->lpstrFile[path.size()] = 0;
    const std::size_t name_at = last_separator(path);
    const std::u16string name = path.substr(name_at);
    const std::size_t dot = name.find_last_of(u'.');
    // Both offsets count characters from the start of the path. For "C:\docs\a.txt" the name is at
    // 8 and the extension at 10, just after the dot; a name without a dot gives 0.
    ofn->nFileOffset = static_cast<WORD>(name_at);
    ofn->nFileExtension = dot == std::u16string::npos ? 0 : static_cast<WORD>(name_at + dot + 1);
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        // The title is cut to fit, keeping one place for the ending 0; unlike the full path, a
        // long title is not an error.
        const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
        std::copy(name.begin(), name.begin() + static_cast<long>(n), ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[n] = 0;
    }
    const LRESULT kind = SendDlgItemMessageW(dialog, kFileTypeComboId, CB_GETCURSEL, 0, 0);
    // The record counts filters from 1 and the combo box from 0. With nothing selected the box
    // answers with a negative value, and the caller's index stays.
    if (kind >= 0)
        ofn->nFilterIndex = static_cast<DWORD>(kind + 1);
    if (!(ofn->Flags & OFN_NOCHANGEDIR) && name_at > 0)
        SetCurrentDirectoryW(path.substr(0, name_at - 1).c_str());
    return 0;
}

INT_PTR dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    auto* d = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Until DWLP_USER holds the FileDialog there is nothing to work with, so earlier messages go
    // to the default handling.
    if (d == nullptr)
        return FALSE;
    // Asked before the OK button is looked at, so a message that ends the dialog goes no further.
    if (common_dialog_ended(dialog, message, wparam, d->error))
        return TRUE;
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED || LOWORD(wparam) != IDOK)
        return FALSE;
    WCHAR typed[MAX_PATH * 4] = {};
    GetDlgItemTextW(dialog, kFileNameEditId, typed, MAX_PATH * 4);
    if (typed[0] == 0)
        return TRUE;  // no name yet: the dialog stays
    const std::u16string path = whole_name(*d, typed);
    if (!acceptable(dialog, *d, path))
        return TRUE;
    d->error = fill(*d, dialog, path);
    // A name that does not fit also closes the dialog, with IDABORT, because the user could not
    // cure the caller's small buffer by trying again.
    EndDialog(dialog, d->error == 0 ? IDOK : IDABORT);
    return TRUE;
}

HWND make_dialog(HWND owner, FileDialog& d, const std::u16string& file, DWORD kind)
{
    HWND dialog = make_common_dialog(owner, d.title, kWidth, kHeight, &dialog_procedure, &d);
    if (dialog == nullptr)
        return nullptr;
    auto child = [dialog](LPCWSTR kind_name, LPCWSTR text, DWORD extra, int x, int y, int w, int h, int id) {
        return add_common_dialog_control(dialog, kind_name, text, extra, x, y, w, h, id);
    };
    child(WC_STATIC, u"Look in:", 0, 12, 14, 90, 16, 1091);
    // SS_NOPREFIX shows an ampersand in a folder's name as it is, instead of underlining the next
    // letter.
    child(WC_STATIC, d.folder.c_str(), SS_NOPREFIX, 104, 14, 300, 16, kFileFolderId);
    child(WC_STATIC, u"File &name:", 0, 12, 52, 90, 16, 1090);
    HWND edit = child(WC_EDIT, file.c_str(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 104, 50, 220, 21, kFileNameEditId);
    child(WC_STATIC, d.save ? u"Save as &type:" : u"Files of &type:", 0, 12, 86, 90, 16, 1089);
    // For a drop-down combo box the height includes the opened list, hence 150 for a one-line
    // field.
    HWND kinds = child(WC_COMBOBOX, u"", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 104, 84, 220, 150, kFileTypeComboId);
    for (const auto& [name, patterns] : filter_pairs(d.ofn->lpstrFilter))
        SendMessageW(kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The filter index counts from 1: 2 selects entry 1, and 0 falls back to the first entry.
    SendMessageW(kinds, CB_SETCURSEL, kind > 0 ? kind - 1 : 0, 0);
    child(WC_BUTTON, d.save ? u"&Save" : u"&Open", WS_TABSTOP | BS_DEFPUSHBUTTON, 334, 49, 75, 23, IDOK);
    child(WC_BUTTON, u"Cancel", WS_TABSTOP, 334, 83, 75, 23, IDCANCEL);
    SetFocus(edit);
    // The whole name is selected, so typing replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    return dialog;
}

BOOL run_file_dialog(OPENFILENAMEW* ofn, bool save)
{
    // Cleared first, so an error from an earlier dialog isn't reported for this one.
    t_error = 0;
    // Two sizes are accepted, the full structure and the shorter older one. Code here must
    // therefore keep away from the fields that only the full structure has.
    if (ofn == nullptr || (ofn->lStructSize != sizeof(OPENFILENAMEW) &&
                           ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook == nullptr) {
        t_error = CDERR_NOHOOK;
        return FALSE;
    }
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    d.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : save ? u"Save As" : u"Open";
    // The name given, cut at the buffer's size as it was given.
    std::u16string file(ofn->lpstrFile, std::find(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, u'\0'));
    {
        // Logged before the window is made and before the folder is split off, so the entry holds
        // what the caller passed, even if the dialog then fails to open.
        ui::FileDialogCall call;
        call.save = save;
        call.owner = ofn->hwndOwner;
        call.filter = filter_pairs(ofn->lpstrFilter);
        call.filter_index = ofn->nFilterIndex;
        call.initial_dir = text_of(ofn->lpstrInitialDir);
        call.file = file;
        call.capacity = ofn->nMaxFile;
        call.title = text_of(ofn->lpstrTitle);
        call.flags = ofn->Flags;
        call.default_ext = text_of(ofn->lpstrDefExt);
        call_log().add(std::move(call));
    }
    // The folder: the one asked for, else the given name's, else the current directory.
    if (ofn->lpstrInitialDir != nullptr && *ofn->lpstrInitialDir != 0) {
        d.folder = ofn->lpstrInitialDir;
    } else if (is_absolute(file) && last_separator(file) > 0) {
        // The folder has to be taken before file is shortened, as both cuts are measured on the
        // full name. "C:\docs\a.txt" gives the folder "C:\docs" and leaves "a.txt" for the edit
        // field.
        d.folder = file.substr(0, last_separator(file) - 1);
        file = file.substr(last_separator(file));
    } else {
        d.folder = current_directory();
    }
    HWND owner = common_dialog_owner(ofn->hwndOwner);
    // The window keeps a pointer to d, which lives on this stack frame, so the dialog must be over
    // before this function returns.
    return run_common_dialog(make_dialog(owner, d, file, ofn->nFilterIndex), owner, d.error);
}

}  // namespace

extern "C" BOOL GetOpenFileNameW(OPENFILENAMEW* ofn)
{
    return run_file_dialog(ofn, false);
}

extern "C" BOOL GetSaveFileNameW(OPENFILENAMEW* ofn)
{
    return run_file_dialog(ofn, true);
}

extern "C" DWORD CommDlgExtendedError(void)
{
    // Reading does not clear the code; it stands until the next dialog on this thread resets it.
    return t_error;
}

void ui_internal::set_common_dialog_error(DWORD error)
{
    t_error = error;
}

namespace ui {

std::vector<FileDialogCall> file_dialog_calls_take()
{
    return call_log().take();
}

}  // namespace ui
