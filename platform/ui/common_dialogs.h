// The common dialogs of COMDLG32 the Parts use: the open and save file dialogs and the colour
// dialog. No window is shown: the scripted user (ui_script.h) answers each call in turn with a
// path, a colour, Cancel or a failure, and every call is recorded with what it asked.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/message_box.h"  // HWND
#include "platform/win32/module.h"       // HINSTANCE

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using COLORREF = DWORD;

// ---- File dialogs ------------------------------------------------------------------------------

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;  // pairs of texts (shown, pattern), each ended by a zero, then one more
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // from 1; the pair chosen
    LPWSTR lpstrFile;    // in: the initial name; out: the path chosen
    DWORD nMaxFile;      // characters of lpstrFile
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;  // OFN_*
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);
constexpr DWORD OPENFILENAME_SIZE_VERSION_400W = 136;  // up to lpTemplateName

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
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
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

// ---- Colour dialog -----------------------------------------------------------------------------

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;      // in with CC_RGBINIT: the colour first chosen; out: the colour
    COLORREF* lpCustColors;  // 16 custom colours, which the dialog may change
    DWORD Flags;             // CC_*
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

// ---- Errors of CommDlgExtendedError ------------------------------------------------------------

constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_LOADSTRFAILURE = 0x0005;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;  // the path's length is in lpstrFile's first WORD
constexpr DWORD CCERR_CHOOSECOLORCODES = 0x5000;

extern "C" {
// TRUE with the path in lpstrFile (the default extension added to a name without one), its
// file name in lpstrFileTitle, the offsets of the name and its extension, and the filter
// chosen; FALSE for Cancel (CommDlgExtendedError 0) or a failure (its code).
BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL GetSaveFileNameW(OPENFILENAMEW* request);
// TRUE with the colour in rgbResult.
BOOL ChooseColorW(CHOOSECOLORW* request);
// The code of the calling thread's last common dialog: 0 after a success or Cancel.
DWORD CommDlgExtendedError(void);
}

namespace ui {

enum class CommonDialogKind { open_file, save_file, colour };

// What one common dialog was asked.
struct CommonDialogCall {
    CommonDialogKind kind = CommonDialogKind::open_file;
    HWND owner = nullptr;
    DWORD flags = 0;
    // File dialogs.
    std::vector<std::u16string> filter;  // the texts of lpstrFilter in order
    DWORD filter_index = 0;
    std::u16string initial_dir;
    std::u16string file;  // the initial name
    DWORD capacity = 0;   // nMaxFile
    std::u16string title;
    std::u16string default_ext;
    // The colour dialog.
    COLORREF colour = 0;
    std::vector<COLORREF> custom_colours;
    // How it ended: TRUE, or FALSE with the extended error (0 for Cancel).
    BOOL answer = FALSE;
    DWORD error = 0;
};

// The calls since the last take, oldest first.
std::vector<CommonDialogCall> common_dialog_calls_take();

}  // namespace ui
