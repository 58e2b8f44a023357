// The favourites file: an INI file that carries one favourite to another computer or user as
// the settings in which it differs from favourite 1, with its name, comment and paper margins,
// and the management dialog's buttons that export and import it.
//
// Sections in file order: "Header", "Sel Comment", one section per differing setting named by
// its DMAID in decimal ("Data", or a multi-line text), then "Paper Margin". The reader takes
// only what the writer may write and refuses the whole file otherwise.
#pragma once

#include <string>

#include "driver_ui/pages/favorites/favorites.h"

struct DddContext;

// What a file is written from and read against: the sheet's printer, model and settings (the
// model name, the device name and the value types come from them) and the list's capacity.
struct FavoriteFileSheet {
    HANDLE printer;
    DddContext* model;
    const void* devmode;   // the sheet's current DevmodeBuffer
    const void* settings;  // the sheet's SettingsBlock
    int capacity;
};

// Results of the writer and the reader.
constexpr int FAVFILE_DONE = 0;
constexpr int FAVFILE_NOT_WRITTEN = 1;  // a write failed (the file is deleted again)
constexpr int FAVFILE_REFUSED = 2;      // the file is not one the writer may have written
constexpr int FAVFILE_NO_ROOM = 3;      // every favourite number is in use
constexpr int FAVFILE_NOT_STORED = 4;   // the store failed

// The favourites file's own texts.
constexpr UINT kFavoriteFilterName = 4707;
constexpr UINT kFavoriteFilterPattern = 4708;
constexpr UINT kImportTitle = 4709;
constexpr UINT kExportTitle = 4710;
constexpr UINT kFavoriteFileExtension = 4711;
constexpr UINT kImportFailedMessage = 4716;
constexpr UINT kImportAdjustedMessage = 4720;
constexpr UINT kExportFailedMessage = 4721;

// Writes `devmode` (a whole DevmodeBuffer) as favourite `number` (whose margin key gives the
// "Paper Margin" lines) with the name and comment to `path`. FAVFILE_DONE, or
// FAVFILE_NOT_WRITTEN with no file left at the path.
int WriteFavoriteFile(const FavoriteFileSheet* sheet, const void* devmode, const WCHAR* name, const WCHAR* comment,
                      WORD number, const WCHAR* path);

// Reads `path` into a new favourite of the store under the smallest number that `used` (the
// list's numbers, capacity entries, 0 ending them) lacks: its settings (favourite 1's with the
// file's differences, in the current layout) into `devmode`, name (kFavoriteNameChars) and
// comment (kFavoriteCommentChars). Nothing is stored unless the whole file is accepted; the
// list itself is the caller's. FAVFILE_DONE with *number, or another result.
int ReadFavoriteFile(const FavoriteFileSheet* sheet, const WCHAR* path, const WORD* used, void* devmode, WCHAR* name,
                     WCHAR* comment, WORD* number);

// A text as "Size" (its ANSI bytes + 1), "String1", "String2"... (its lines, split at "\r\n")
// and "Num" (at least 1) in `section`. Only value type 6 is written; a text whose lines hold
// a lone carriage return or line feed cannot be written. True when every write succeeded.
bool WriteMultiLineText(const WCHAR* section, WORD value_type, const WCHAR* text, const WCHAR* path);
// The text of `section` into *out, cut to `capacity` - 1 characters (the field it goes to,
// with its terminator). False when "Size" or "Num" is missing, not a decimal number or 0, or
// when a line holds a break of its own.
bool ReadMultiLineText(const WCHAR* section, const WCHAR* path, int capacity, std::u16string* out);

// The settings a file never carries: the device name, the fields mask, the format marker and
// version, the model name, the paths, the job codes, the selected position and the margin
// items; and by their kind fonts and their fields (IsFavoriteFileFont) and device settings.
bool IsFavoriteFileExcluded(WORD func_id);
bool IsFavoriteFileFont(WORD value_type);

// The management dialog's file buttons (1715, 1716) and the open action's callback.
LONG_PTR ImportButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
LONG_PTR ExportButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
// Reads the chosen file, has the rules check it and adds its row: non-zero when the file was
// taken (the open dialog then closes), 0 when it was refused (box 4716 and the dialog again).
int ImportFavoriteFile(MsgContext* context, const WCHAR* path, int name_offset, int extension_offset);
// The export's default file name: the row's name without \ / : , ; * ? " < > |.
std::u16string FavoriteFileName(const WCHAR* row_name);
