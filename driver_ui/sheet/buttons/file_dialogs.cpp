// Codes 8 and 9: the open and save file dialogs, shown again until the chosen file passes its
// checks or the user cancels, and the chosen path stored in the settings.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/model/ddd_context.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "platform/ui/common_dialogs.h"
#include "platform/win32/file_io.h"
#include "platform/win32/system_info.h"

namespace {

using Text = std::u16string;

// Counts the terminator: a buffer of this size holds at most 260 characters of text.
constexpr int kPathChars = 261;  // file and initial-directory buffers
constexpr int kShortChars = 127;  // title, default extension, each half of the filter
constexpr int kDataFolderKind = 2;
constexpr LONG kNoMessage = 0;
constexpr LONG kLimitsMessage = 448;
constexpr LONG kPathMessage = 4716;
constexpr int kTwoNamesTab = 17;  // its box gives the name limit first
constexpr int kCaptionString = 265;
// What dm_GetValue and dm_SetValue answer on success; any other answer is treated as a failed
// access.
constexpr int kItemDone = 0;

// What one showing of the dialog needs beside its record.
struct FileDialogTexts {
    // Goes in with the proposed name and comes back with the chosen path, which CheckChosenFile
    // may shorten in place.
    WCHAR file[kPathChars];
    WCHAR initial_dir[kPathChars];
    WCHAR title[kShortChars];
    WCHAR extension[kShortChars];
    // Two texts of at most 126 characters, a terminator after each and one more to end the list:
    // 126 + 1 + 126 + 1 + 1 = 255.
    WCHAR filter[2 * kShortChars + 1];
};

// Ids of zero or below, such as the -3 for none, give an empty text, so callers can pass a spec's
// id without testing it. A longer string is cut to capacity - 1 characters.
Text resource_text(LONG id, int capacity)
{
    if (id <= 0)
        return Text();
    std::u16string text(static_cast<std::size_t>(capacity), u'\0');
    const int n = LoadStringW(GetResourceInstance(), static_cast<UINT>(id), text.data(), capacity);
    // LoadStringW answers the length without the terminator, and 0 for a missing string. The
    // unused tail has to go, or empty() and size() would count the zero fill.
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// The text of a setting in the current settings; false when it cannot be read.
bool setting_text(MsgContext* context, WORD func_id, Text* out)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    WORD type = 0;
    LONG length = 0;
    const WCHAR* text = nullptr;
    // The value comes back as a pointer into the settings, so it is copied into a string of its
    // own before anything can change them.
    if (!MsgCtxGetSettings(context, &devmode, &settings) ||
        dm_GetValue(func_id, devmode, settings, &type, &length, &text) != kItemDone)
        return false;
    *out = text != nullptr ? Text(text) : Text();
    return true;
}

// The model data's default of a text setting.
Text model_default_text(MsgContext* context, WORD func_id)
{
    ULONG_PTR cell = 0;
    WORD type = 0, status = 0;
    Text text;
    // FuncID 0 means that the spec names no setting; it gives an empty text, as a failed lookup
    // does.
    if (func_id != 0 && ddd_GetDefaultValue(MsgCtxGetModel(context), func_id, &cell, &type, &status)) {
        if (cell != 0)
            text = reinterpret_cast<const WCHAR*>(cell);
        // The text has been copied out of the cell by now; after this call the pointer must not be
        // used.
        ddd_FreeDefaultValue(cell, type);
    }
    return text;
}

// Refuses a text that does not fit instead of cutting it, and then leaves the buffer untouched.
// The terminator needs a place too: with a capacity of 261, 260 characters fit and 261 do not.
bool copy_into(const Text& text, WCHAR* out, int capacity)
{
    if (static_cast<int>(text.size()) >= capacity)
        return false;
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return true;
}

// Whether the folder exists: the current directory can be moved there (and is moved back).
bool folder_exists(const Text& folder)
{
    if (folder.empty())
        return false;
    WCHAR saved[kPathChars] = {};
    // The answer is the length on success but the needed size when the buffer is too small, so
    // only a value from 1 to 260 means that `saved` holds a directory to go back to. The current
    // directory belongs to the whole process, which is why the probe restores it.
    const DWORD n = GetCurrentDirectoryW(kPathChars, saved);
    const bool exists = SetCurrentDirectoryW(folder.c_str()) != FALSE;
    if (exists && n > 0 && n < kPathChars)
        SetCurrentDirectoryW(saved);
    return exists;
}

// The record and its texts for one showing. False on a failed read.
bool prepare_file_dialog(MsgContext* context, const FileDialogSpec* spec, const WCHAR* initial_name,
                         OPENFILENAMEW* ofn, FileDialogTexts* t)
{
    // The zero fill is relied on below: it supplies the terminators inside the filter and leaves
    // unused texts empty.
    std::memset(t, 0, sizeof *t);
    Text path, name, folder;
    if ((spec->path_func_id != 0 && !setting_text(context, spec->path_func_id, &path)) ||
        (spec->initial_name_func_id != 0 && !setting_text(context, spec->initial_name_func_id, &name)))
        return false;
    // Replaces the setting's text even when one was read; a setting that cannot be read has
    // already failed the showing.
    if (initial_name != nullptr)
        name = initial_name;
    const bool data_folder = spec->default_dir_func_id == FUNC_DATA_FOLDER;
    if (data_folder) {
        WCHAR buffer[kPathChars] = {};
        if (!GetSpecialFolderPath(kDataFolderKind, buffer, kPathChars))
            return false;
        folder = buffer;
    }
    // The path setting's folder when it exists, else the named or default folder expanded.
    Text initial = data_folder ? folder : path;
    // This setting holds a path with a file name, so only the part before the last backslash can
    // be a folder: C:\Jobs\a.prn gives C:\Jobs. Without a backslash nothing is left, and the
    // default folder below is used.
    if (spec->path_func_id == FUNC_FILE_PATH_WITH_NAME) {
        const std::size_t slash = initial.rfind(u'\\');
        initial = slash == Text::npos ? Text() : initial.substr(0, slash);
    }
    bool has_dir = folder_exists(initial) && copy_into(initial, t->initial_dir, kPathChars);
    if (!has_dir) {
        // A string id in the spec wins over the default of the model data; the data folder, when
        // the spec asks for it, replaces both.
        Text named = spec->initial_dir_id != kNoControl ? resource_text(spec->initial_dir_id, kPathChars)
                                                         : model_default_text(context, spec->default_dir_func_id);
        if (data_folder)
            named = folder;
        // With no default folder either, has_dir stays false and the dialog picks its own starting
        // folder. A text that cannot be expanded fails the showing instead.
        if (!named.empty()) {
            if (!ExpandPathVariables(named.c_str(), t->initial_dir, kPathChars))
                return false;
            has_dir = true;
        }
    }
    // Cut to 260 characters first, so that copy_into cannot refuse it.
    copy_into(name.substr(0, kPathChars - 1), t->file, kPathChars);
    const Text title = resource_text(spec->title_id, kShortChars);
    const Text extension = resource_text(spec->default_ext_id, kShortChars);
    const Text filter_name = resource_text(spec->filter_name_id, kShortChars);
    const Text filter_pattern = resource_text(spec->filter_pattern_id, kShortChars);
    copy_into(title, t->title, kShortChars);
    copy_into(extension, t->extension, kShortChars);
    // Description, pattern, each ended by a terminator, and one more to end the list.
    std::memcpy(t->filter, filter_name.c_str(), filter_name.size() * sizeof(WCHAR));
    // The pattern starts one place behind the description's terminator. A description of 10
    // characters fills 0 to 9, 10 stays zero, and a pattern of 5 fills 11 to 15; the zeros at 16
    // and 17 end the pattern and the list.
    std::memcpy(t->filter + filter_name.size() + 1, filter_pattern.c_str(), filter_pattern.size() * sizeof(WCHAR));

    *ofn = OPENFILENAMEW{};
    ofn->lStructSize = sizeof *ofn;
    ofn->hwndOwner = MsgCtxGetWindow(context);
    ofn->hInstance = GetResourceInstance();
    ofn->nFilterIndex = static_cast<DWORD>(spec->filter_index);
    // The record only points into the texts, so both must live until the dialog has returned;
    // RunFileDialog keeps them side by side in one round of its loop.
    ofn->lpstrFile = t->file;
    ofn->nMaxFile = kPathChars;
    ofn->Flags = spec->flags == -1 ? kDefaultFileDialogFlags : static_cast<DWORD>(spec->flags);
    // The title, filter, extension and folder pointers stay null when there is no text, which
    // leaves the dialog its own behaviour for each.
    if (!title.empty())
        ofn->lpstrTitle = t->title;
    // Description and pattern only work as a pair, so if either is missing no filter is set.
    if (!filter_name.empty() && !filter_pattern.empty())
        ofn->lpstrFilter = t->filter;
    if (!extension.empty())
        ofn->lpstrDefExt = t->extension;
    if (has_dir)
        ofn->lpstrInitialDir = t->initial_dir;
    return true;
}

// The text's length in the ANSI code page, mapped exactly; -1 when a character has no exact
// ANSI form.
int ansi_bytes(const Text& text)
{
    const int bytes = AnsiByteCount(text.c_str());
    // A count of 0 is right for an empty text but means a failed mapping for any other, and the
    // second test tells the two apart.
    return bytes == 0 && !text.empty() ? -1 : bytes;
}

// A part of the chosen path passes its rule set as the pages' edits check their texts.
bool chars_pass(const Text& text, const CharRuleSet* rules)
{
    // Without a rule set every text passes, so a false answer also proves that `rules` is not
    // null. CheckChosenFile relies on this when it reads the message id.
    return rules == nullptr || ValidateRuleSetChars(text.c_str(), rules, TEXT_RULE_PAGE_EDITS, 0) != 0;
}

// A wide text of at most `limit` characters stored in the setting: false when the write fails.
bool store_text(MsgContext* context, WORD func_id, LONG limit, const Text& text)
{
    // A spec leaves out a setting by giving it FuncID 0 or no limit; that counts as stored.
    if (func_id == 0 || limit <= 0)
        return true;
    void* devmode = nullptr;
    void* settings = nullptr;
    WORD type = 0;
    LONG length = 0;
    const WCHAR* stored = nullptr;
    // The old value is read only for its type, which the write below needs.
    if (!MsgCtxGetSettings(context, &devmode, &settings) ||
        dm_GetValue(func_id, devmode, settings, &type, &length, &stored) != kItemDone)
        return false;
    // The size the setting is written with: the whole buffer is there to be read.
    std::u16string field(static_cast<std::size_t>(limit) + 1, u'\0');
    // At most `limit` characters are copied, and the zero-filled field one longer keeps the text
    // terminated.
    std::memcpy(field.data(), text.c_str(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(limit)) * sizeof(WCHAR));
    const WCHAR* value = field.c_str();
    // The size is in bytes with the terminator: a limit of 40 gives 82, the 41 characters of the
    // field.
    return dm_SetValue(func_id, devmode, settings, type, limit * 2 + 2, &value) == kItemDone;
}

}  // namespace

int ExpandPathVariables(const WCHAR* text, WCHAR* out, int capacity)
{
    if (text == nullptr || out == nullptr || capacity <= 0)
        return 0;
    const Text source(text);
    // Only the first pair of percent signs is looked at; later ones stay in the text. With
    // C:\Windows\system32 as the system directory, %ICM%\a.icm becomes
    // C:\Windows\system32\Spool\Drivers\Color\a.icm.
    const std::size_t open = source.find(u'%');
    Text result = source;
    if (open != Text::npos) {
        const std::size_t close = source.find(u'%', open + 1);
        if (close == Text::npos)
            return 0;
        // The name is compared exactly, so lower case or an empty name (two percent signs in a
        // row) matches nothing and answers 0.
        const Text name = source.substr(open + 1, close - open - 1);
        WCHAR system[kPathChars] = {};
        const UINT n = GetSystemDirectoryW(system, kPathChars);
        if (n == 0 || n >= kPathChars)
            return 0;
        Text expansion;
        if (name == u"SYSTEM")
            expansion = system;
        else if (name == u"ICM")
            expansion = Text(system) + u"\\Spool\\Drivers\\Color";
        else if (name == u"DRIVER")
            expansion = Text(system) + u"\\Spool\\Drivers\\x64\\3";
        else
            return 0;
        result = source.substr(0, open) + expansion + source.substr(close + 1);
    }
    return copy_into(result, out, capacity) ? 1 : 0;
}

void ShowFileNameMessage(MsgContext* context, const FileDialogSpec* spec, LONG message_id, const WCHAR* path)
{
    if (message_id == kNoControl || message_id == kNoMessage || spec == nullptr)
        return;
    HWND page = MsgCtxGetWindow(context);
    WCHAR* text = nullptr;
    // The half is rounded down: a limit of 255 gives 127.
    const LONG dir = spec->dir_limit, half = spec->dir_limit / 2, name = spec->name_limit;
    if (message_id == kLimitsMessage) {
        if (MsgCtxGetTab(context) == kTwoNamesTab)
            LoadFormatString(page, &text, 0, kLimitsMessage, 1, dir, name, dir, half);
        else
            LoadFormatString(page, &text, 0, kLimitsMessage, 1, dir, dir, half, name);
    } else if (message_id == kPathMessage) {
        LoadFormatString(page, &text, 0, kPathMessage, path);
    }
    // The formatted text is owned here and freed after the box. It stays null for other ids, which
    // are shown as plain strings, and when formatting yields nothing; 448 and 4716 then show no
    // box, since their raw strings need values filled in.
    if (text != nullptr) {
        ShowResourceMessage(page, kCaptionString, nullptr, MB_ICONWARNING, TEXT_GIVEN, text);
        GlobalFree(text);
    } else if (message_id != kLimitsMessage && message_id != kPathMessage) {
        ShowResourceMessage(page, kCaptionString, nullptr, MB_ICONWARNING, static_cast<int>(message_id), nullptr);
    }
}

int CheckChosenFile(MsgContext* context, const FileDialogSpec* spec, WCHAR* path, int name_offset,
                    int extension_offset)
{
    if (spec == nullptr || path == nullptr)
        return -1;
    const int path_length = static_cast<int>(std::char_traits<WCHAR>::length(path));
    // substr throws for a start beyond the end, so offsets outside the path are refused before the
    // path is split.
    if (name_offset < 0 || name_offset > path_length || extension_offset < 0 || extension_offset > path_length)
        return -1;
    // The extension offset points behind the dot. For C:\Jobs\a.prn the name starts at 8 and the
    // extension at 10, so the dot at 9 becomes the terminator and C:\Jobs\a is checked and stored.
    if ((spec->check_flags & FILE_CUT_EXTENSION) && extension_offset > name_offset && path[extension_offset] != 0 &&
        path[extension_offset - 1] == u'.')
        path[extension_offset - 1] = 0;
    const Text chosen(path);
    const Text name = chosen.substr(static_cast<std::size_t>(name_offset));
    const Text dir = chosen.substr(0, static_cast<std::size_t>(name_offset));
    LONG rejected = kNoControl;
    bool reject = false;
    // The checks run in a fixed order and the first to fail picks the message. The name is limited
    // in characters, directory and path in ANSI bytes, but all three must have an exact ANSI form.
    if ((spec->check_flags & FILE_CHECK_NAME_LENGTH) &&
        (ansi_bytes(name) < 0 || static_cast<LONG>(name.size()) > spec->name_limit))
        reject = true, rejected = spec->length_message_id;
    if (!reject && (spec->check_flags & FILE_CHECK_DIR_LENGTH)) {
        const int bytes = ansi_bytes(dir);
        if (bytes < 0 || bytes > spec->dir_limit)
            reject = true, rejected = spec->length_message_id;
    }
    if (!reject && (spec->check_flags & FILE_CHECK_PATH_LENGTH)) {
        const int bytes = ansi_bytes(chosen);
        if (bytes < 0 || bytes > spec->path_limit)
            reject = true, rejected = spec->length_message_id;
    }
    if (!reject && (spec->check_flags & FILE_CHECK_NAME_CHARS) && !chars_pass(name, spec->name_rules))
        reject = true, rejected = spec->name_rules->message_id;
    if (!reject && (spec->check_flags & FILE_CHECK_DIR_CHARS) && !chars_pass(dir, spec->dir_rules))
        reject = true, rejected = spec->dir_rules->message_id;
    // The callback gets 0 when there is no extension. After a cut the old extension still stands
    // behind the new terminator, so its offset is passed on.
    if (!reject && spec->check != nullptr &&
        !spec->check(context, path, name_offset, extension_offset > 0 && path[extension_offset] != 0 ? extension_offset : 0))
        reject = true, rejected = spec->rejected_message_id;
    if (reject) {
        ShowFileNameMessage(context, spec, rejected, path);
        return 1;
    }
    // Nothing is stored before all checks have passed, so a rejected file leaves these settings
    // alone for the next showing.
    if (!store_text(context, spec->name_func_id, spec->name_limit, name) ||
        !store_text(context, spec->path_func_id, spec->dir_limit, dir + name) ||
        !store_text(context, spec->full_path_func_id, spec->path_limit, chosen))
        return -1;
    return 0;
}

int RunFileDialog(MsgContext* context, LONG code, const FileDialogSpec* spec, const WCHAR* initial_name)
{
    if (spec == nullptr)
        return ACTION_FAILED;
    // Record and texts are built anew in each round, because the dialog and the check have written
    // into the file buffer. A rejected name is therefore not offered again; `initial_name` is read
    // each time and must stay valid throughout.
    for (;;) {
        OPENFILENAMEW ofn;
        FileDialogTexts texts;
        if (!prepare_file_dialog(context, spec, initial_name, &ofn, &texts))
            return ACTION_FAILED;
        const BOOL chosen = code == BUTTON_OPEN_FILE ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
        // The dialog answers FALSE both for Cancel and for an error; only the extended error, 0
        // after Cancel, tells them apart.
        if (!chosen)
            return CommDlgExtendedError() != 0 ? ACTION_FAILED : ACTION_DECLINED;
        switch (CheckChosenFile(context, spec, texts.file, ofn.nFileOffset, ofn.nFileExtension)) {
        case 0:
            return ACTION_DONE;
        case 1:
            continue;  // rejected with its message: the dialog again
        default:
            return ACTION_FAILED;
        }
    }
}
