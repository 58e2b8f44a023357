// Buttons 1715 and 1716 of the management dialog: a favourites file imported through the open
// dialog as a new row, and the selected favourite exported through the save dialog. The
// export's default name and chosen path stay in the dialog's own state: no setting of the
// document carries them.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/common/path_services.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/pages/favorites/file/favorite_file.h"
#include "driver_ui/sheet/sheet_tables.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/win32/global_memory.h"

using namespace favorites_detail;

namespace {

constexpr int kPathChars = 261;
constexpr int kDataFolderKind = 2;
// The dialog's property that holds the export's chosen path while the save dialog runs.
constexpr char16_t kExportPathProperty[] = u"FavoriteExportPath";
// Set by an import whose name another row has.
constexpr char16_t kRenameProperty[] = u"FavoriteImportRename";

struct ExportState {
    WCHAR path[kPathChars];
};

int keep_export_path(MsgContext* context, const WCHAR* path, int, int)
{
    auto* state = static_cast<ExportState*>(GetPropW(MsgCtxGetWindow(context), kExportPathProperty));
    if (state == nullptr || path == nullptr)
        return 0;
    CopyFavoriteText(state->path, kPathChars, path);
    return 1;
}

// Open: must exist; save: asks before it replaces a file.
constexpr LONG kOpenFlags = static_cast<LONG>(kDefaultFileDialogFlags | OFN_FILEMUSTEXIST);
constexpr LONG kSaveFlags = static_cast<LONG>(kDefaultFileDialogFlags | OFN_OVERWRITEPROMPT);

// filter, pattern, index, limits (unchecked), length and rejection messages, initial name
// setting, initial folder, default folder setting, title, flags, extension, check, settings
// that receive the path (none), checks, rules.
const FileDialogSpec kImportSpec = {kFavoriteFilterName, kFavoriteFilterPattern, 1, 0, 0, 0, kNoControl,
                                    kImportFailedMessage, 0, kNoControl, FUNC_DATA_FOLDER, kImportTitle, kOpenFlags,
                                    kFavoriteFileExtension, ImportFavoriteFile, 0, 0, 0, 0, nullptr, nullptr};
const FileDialogSpec kExportSpec = {kFavoriteFilterName, kFavoriteFilterPattern, 1, 0, 0, 0, kNoControl,
                                    kNoControl, 0, kNoControl, FUNC_DATA_FOLDER, kExportTitle, kSaveFlags,
                                    kFavoriteFileExtension, keep_export_path, 0, 0, 0, 0, nullptr, nullptr};
const ButtonAction kImportAction = {BUTTON_OPEN_FILE, &kImportSpec};
const ButtonAction kExportAction = {BUTTON_SAVE_FILE, &kExportSpec};

HWND list_of(HWND dialog)
{
    return GetDlgItem(dialog, kFavoriteListBox);
}

int row_count(HWND dialog)
{
    const LRESULT n = SendMessageW(list_of(dialog), LB_GETCOUNT, 0, 0);
    return n == LB_ERR ? 0 : static_cast<int>(n);
}

FavoriteRow* row_at(HWND dialog, int position)
{
    const LRESULT data = SendMessageW(list_of(dialog), LB_GETITEMDATA, static_cast<WPARAM>(position), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<FavoriteRow*>(data);
}

// A new row of the user's own at the end of the list: its position, or -1.
int append_row(HWND dialog, const WCHAR* name, const WCHAR* comment, WORD number, WORD icon)
{
    auto* row = static_cast<FavoriteRow*>(std::calloc(1, sizeof(FavoriteRow)));
    if (row == nullptr)
        return -1;
    row->comment = static_cast<WCHAR*>(std::calloc(kFavoriteCommentChars, sizeof(WCHAR)));
    if (row->comment == nullptr) {
        std::free(row);
        return -1;
    }
    CopyFavoriteText(row->name, kFavoriteNameChars, name);
    CopyFavoriteText(row->comment, kFavoriteCommentChars, comment);
    row->flag = 1;
    row->number = number;
    row->icon = icon;
    const LRESULT at = SendMessageW(list_of(dialog), LB_INSERTSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(row->name));
    if (at == LB_ERR || at == LB_ERRSPACE) {
        std::free(row->comment);
        std::free(row);
        return -1;
    }
    SendMessageW(list_of(dialog), LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(row));
    return static_cast<int>(at);
}

bool name_on_other_row(HWND dialog, int position, const WCHAR* name)
{
    for (int i = 0; i < row_count(dialog); ++i)
        if (i != position && row_at(dialog, i) != nullptr && std::u16string(row_at(dialog, i)->name) == name)
            return true;
    return false;
}

bool sheet_of_dialog(MsgContext* context, FavoriteState* favorites, FavoriteFileSheet* out)
{
    SheetState* state = sheet_of(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || favorites == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return false;
    *out = {state->printer, state->model, devmode, settings, favorites->capacity};
    return true;
}

// Box 4720 about an imported favourite the rules adjusted; OK stores the adjusted settings.
void ask_about_adjusted(MsgContext* context, SheetState* state, const WCHAR* name, const WCHAR* adjusted, WORD number,
                        const void* devmode)
{
    WCHAR term[kTermChars];
    load_term(kFavoriteTerm, term, kTermChars);
    WCHAR* text = nullptr;
    LoadFormatString(nullptr, &text, kAdjustedTextChars, kImportAdjustedMessage, term, name, adjusted);
    if (show_text(MsgCtxGetWindow(context), MB_OKCANCEL | MB_ICONWARNING, text, kImportAdjustedMessage) == IDOK)
        fav_WriteFavorite(state->printer, state->model, number, devmode, nullptr, nullptr, nullptr);
}

// The number at the end of "UserIndex" and an entry at the end of the sheet's list, so that
// the import stays whatever button closes the dialog.
bool list_number(MsgContext* context, FavoriteState* favorites, const WCHAR* name, const WCHAR* comment, WORD number,
                 WORD icon)
{
    std::vector<WORD> list;
    if (!read_index(context, favorites, &list))
        return false;
    std::size_t end = 0;
    while (end < list.size() && list[end] != 0)
        ++end;
    if (end >= list.size())
        return false;
    list[end] = number;
    if (!write_index(context, favorites, list))
        return false;
    FavoriteEntry* entry = NewFavoriteEntry(name, comment, 1, number, icon);
    if (entry == nullptr || !AppendFavoriteEntry(favorites, entry)) {
        FreeFavoriteEntry(entry);
        return false;
    }
    return true;
}

}  // namespace

std::u16string FavoriteFileName(const WCHAR* row_name)
{
    std::u16string name;
    for (const WCHAR* c = row_name; c != nullptr && *c != 0; ++c)
        if (std::u16string_view(u"\\/:,;*?\"<>|").find(*c) == std::u16string_view::npos)
            name.push_back(*c);
    return name;
}

int ImportFavoriteFile(MsgContext* context, const WCHAR* path, int, int)
{
    FavoriteState* favorites = favorites_of(context);
    SheetState* state = sheet_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    FavoriteFileSheet sheet{};
    if (path == nullptr || state == nullptr || !sheet_of_dialog(context, favorites, &sheet))
        return 0;
    // The numbers of the rows: the deleted favourites' keys are free to take again.
    std::vector<WORD> used(static_cast<std::size_t>(favorites->capacity), 0);
    for (int i = 0, n = 0; i < row_count(dialog) && n < favorites->capacity; ++i)
        if (const FavoriteRow* row = row_at(dialog, i))
            used[static_cast<std::size_t>(n++)] = row->number;
    std::vector<BYTE> devmode(kSheetDevmodeBytes, 0);
    std::vector<BYTE> block(static_cast<const BYTE*>(sheet.settings),
                            static_cast<const BYTE*>(sheet.settings) + kSheetSettingsBytes);
    WCHAR name[kFavoriteNameChars] = {};
    std::vector<WCHAR> comment(kFavoriteCommentChars, 0);
    WORD number = 0;
    if (ReadFavoriteFile(&sheet, path, used.data(), devmode.data(), name, comment.data(), &number) != FAVFILE_DONE)
        return 0;  // box 4716 with the path, and the open dialog again
    // The rules see the favourite as this sheet would apply it: its margins where the sheet's
    // host keeps them. The stored favourite changes only when the user keeps the adjustments.
    std::vector<BYTE> checked(devmode);
    const WORD host = ClassifyHostWindow(MsgCtxGetParent(context), state->printer_name, state->kind_flags);
    WCHAR* adjusted = nullptr;
    if (dm_WriteNumber(FUNC_MARGIN_PLACE, checked.data(), block.data(), host != 0 ? 1 : 0) &&
        validate_settings(context, state, checked.data(), block.data(), &adjusted) && adjusted != nullptr)
        ask_about_adjusted(context, state, name, adjusted, number, checked.data());
    GlobalFree(adjusted);
    const WORD icon = static_cast<WORD>(FavoriteOptionCount(state->model));
    if (!list_number(context, favorites, name, comment.data(), number, icon))
        return 0;
    const int at = append_row(dialog, name, comment.data(), number, icon);
    SelectFavoriteRow(context, at);
    // The user renames the new row once the open action has ended.
    if (at >= 0 && name_on_other_row(dialog, at, name))
        SetPropW(dialog, kRenameProperty, reinterpret_cast<HANDLE>(1));
    return 1;
}

LONG_PTR ImportButtonHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo* ctrl, void*)
{
    if (message != WM_COMMAND || favorites_of(context) == nullptr || !CheckSelectedRowName(context))
        return 0;
    const int result = RunNamedFileAction(context, ctrl, &kImportAction, nullptr);
    HWND dialog = MsgCtxGetWindow(context);
    if (RemovePropW(dialog, kRenameProperty) != nullptr) {
        // After the action, which gives the focus back to the button.
        WCHAR name[kFavoriteNameChars] = {};
        GetDlgItemTextW(dialog, kRowNameEdit, name, kFavoriteNameChars);
        ShowNameTakenMessage(dialog, kFavoriteTerm, name);
        SetFocus(GetDlgItem(dialog, kRowNameEdit));
    }
    return result;
}

LONG_PTR ExportButtonHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo* ctrl, void*)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    FavoriteFileSheet sheet{};
    if (message != WM_COMMAND || !sheet_of_dialog(context, favorites, &sheet) || !CheckSelectedRowName(context))
        return 0;
    const LRESULT selection = SendMessageW(list_of(dialog), LB_GETCURSEL, 0, 0);
    const FavoriteRow* row = selection == LB_ERR ? nullptr : row_at(dialog, static_cast<int>(selection));
    if (row == nullptr || row->flag == 0)
        return 0;
    const std::u16string file_name = FavoriteFileName(row->name);
    WCHAR folder[kPathChars] = {};
    if (GetSpecialFolderPath(kDataFolderKind, folder, kPathChars))
        CreateDirectoryPath(folder);
    ExportState chosen{};
    SetPropW(dialog, kExportPathProperty, &chosen);
    const int result = RunNamedFileAction(context, ctrl, &kExportAction, file_name.c_str());
    RemovePropW(dialog, kExportPathProperty);
    if (result != ACTION_DONE || chosen.path[0] == 0)
        return result;
    // The favourite as the store holds it, with the name and comment the dialog shows.
    std::vector<BYTE> devmode(kSheetDevmodeBytes, 0);
    WCHAR name[kFavoriteNameLimit + 1] = {};
    std::vector<WCHAR> comment(kFavoriteCommentLimit + 1, 0);
    GetDlgItemTextW(dialog, kRowNameEdit, name, kFavoriteNameLimit + 1);
    GetDlgItemTextW(dialog, kRowCommentEdit, comment.data(), kFavoriteCommentLimit + 1);
    if (!ReadFavoriteSettings(context, favorites, row->number, devmode.data()) ||
        WriteFavoriteFile(&sheet, devmode.data(), name, comment.data(), row->number, chosen.path) != FAVFILE_DONE) {
        WCHAR* text = nullptr;
        LoadFormatString(nullptr, &text, 0, kExportFailedMessage, chosen.path);
        show_text(dialog, MB_OK | MB_ICONWARNING, text, kExportFailedMessage);
        return ACTION_FAILED;
    }
    return result;
}
