// The common dialogs: GetOpenFileNameW, GetSaveFileNameW and ChooseColorW as modal windows
// that the scripted user answers, and CommDlgExtendedError.
//
// The dialog is a window of the caption lpstrTitle (else "Open" or "Save As") holding the
// folder it starts in (lpstrInitialDir, else the folder of the name given in lpstrFile, else
// the current directory), an edit of the file name (kFileNameEditId, starting with the name
// given), a combo box of the filter's names (kFileTypeComboId, at nFilterIndex), and Open or
// Save and Cancel. OK with a name takes it: a relative name lies in the starting folder; a
// name without an extension gets lpstrDefExt; OFN_PATHMUSTEXIST, OFN_FILEMUSTEXIST,
// OFN_CREATEPROMPT and OFN_OVERWRITEPROMPT are checked with message boxes (the dialog stays
// when the answer keeps it); then lpstrFile, nFileOffset, nFileExtension, lpstrFileTitle and
// nFilterIndex are filled and, without OFN_NOCHANGEDIR, the current directory becomes the
// file's folder. A name longer than nMaxFile - 1 fails with FNERR_BUFFERTOOSMALL, the size it
// needs in the first two bytes of lpstrFile. Cancel answers FALSE with no error. One file is
// chosen at a time; hooks and templates are not called (OFN_ENABLEHOOK without a hook fails
// with CDERR_NOHOOK). Every call is recorded for tests.
//
// The colour dialog is a window of the caption "Color" with edits of the red, green and blue
// parts (kColourRedEditId..., 0 to 255, starting at rgbResult with CC_RGBINIT, else black),
// OK and Cancel. OK takes the three parts into rgbResult; a part that is not a number from 0
// to 255 keeps the dialog open. The custom colours are recorded and left as they are.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/window.h"

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;  // pairs of a name and its patterns, each ended by 0, the list by another
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1 for the first pair
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);
// The size of the record before its last three fields, which callers may give too.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400W = 136;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_NOLONGNAMES = 0x00040000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;
constexpr DWORD OFN_FORCESHOWHIDDEN = 0x10000000;

using COLORREF = DWORD;
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;      // in with CC_RGBINIT: the colour shown first; out: the colour chosen
    COLORREF* lpCustColors;  // the 16 custom colours
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
static_assert(sizeof(CHOOSECOLORW) == 72);

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

constexpr int kCustomColours = 16;

// CommDlgExtendedError's answers.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD CCERR_CHOOSECOLORCODES = 0x5000;

// The controls of the file dialogs, as on Windows.
constexpr int kFileNameEditId = 1152;
constexpr int kFileTypeComboId = 1136;
constexpr int kFileFolderId = 1088;
// The colour dialog's edits of the parts.
constexpr int kColourRedEditId = 706;
constexpr int kColourGreenEditId = 707;
constexpr int kColourBlueEditId = 708;

extern "C" {
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
BOOL ChooseColorW(CHOOSECOLORW* cc);
// The error of the thread's last common dialog, 0 when it ended without one.
DWORD CommDlgExtendedError(void);
}

namespace ui {

// What a file dialog was asked.
struct FileDialogCall {
    bool save = false;
    HWND owner = nullptr;
    std::vector<std::pair<std::u16string, std::u16string>> filter;  // names and patterns
    DWORD filter_index = 0;
    std::u16string initial_dir;
    std::u16string file;  // the name given in lpstrFile
    DWORD capacity = 0;   // nMaxFile
    std::u16string title;
    DWORD flags = 0;
    std::u16string default_ext;
};

// The calls since the last take, oldest first.
std::vector<FileDialogCall> file_dialog_calls_take();

// What a colour dialog was asked.
struct ColourDialogCall {
    HWND owner = nullptr;
    DWORD flags = 0;
    COLORREF colour = 0;  // rgbResult as given
    std::vector<COLORREF> custom_colours;
};

std::vector<ColourDialogCall> colour_dialog_calls_take();

}  // namespace ui
