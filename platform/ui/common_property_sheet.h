// The common property-sheet host ("compstui.dll", a built-in module of every process that loads
// platform/ui): CommonPropertySheetUIW shows the sheet a driver's callback fills, and the
// callback adds its pages and reports its result through the host's function.
//
// CommonPropertySheetUIW calls the callback with one PROPSHEETUI_INFO throughout:
//   INIT             lParam the caller's; the callback adds pages (CPSFUNC_ADD_HPROPSHEETPAGE),
//                    keeps its own data in UserData and answers above 0, else the host fails
//   GET_INFO_HEADER  lParam a PROPSHEETUI_INFO_HEADER to fill: title, flags, icon, module
//   (the sheet)      PropertySheetW with the added pages; CPSFUNC_SET_RESULT meanwhile calls
//                    the callback with SET_RESULT and a SETRESULT_INFO
//   SET_RESULT       CPSUI_CANCEL once more, when the sheet closed and no result was reported
//   DESTROY          lParam 1 when the last result was CPSUI_OK, else 0
// Then *result is the info's Result, which the callback sets.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/message_box.h"  // HWND
#include "platform/win32/module.h"       // HINSTANCE

// pfnComPropSheet of the host, called with the host's handle.
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE host, UINT function, LPARAM first, LPARAM second);

constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;  // first: the page handle; answers the host's handle
constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;  // first: a PROPSHEETPAGEW; answers the host's handle
constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;       // answers the pages added
constexpr UINT CPSFUNC_SET_RESULT = 9;          // first: the host's handle of a page; second: the result

// Why the host calls the driver's callback.
constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;

constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;

// Results a sheet reports.
constexpr LONG_PTR CPSUI_CANCEL = 0;
constexpr LONG_PTR CPSUI_OK = 1;
constexpr LONG_PTR CPSUI_RESTARTWINDOWS = 2;
constexpr LONG_PTR CPSUI_REBOOTSYSTEM = 3;

// Failures of CommonPropertySheetUIW; the last error says more.
constexpr LONG ERR_CPSUI_GETLASTERROR = -1;

struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;  // PROPSHEETUI_REASON_*
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;  // the callback's own
    ULONG_PTR Result;    // what CommonPropertySheetUIW hands back in *result
};
static_assert(sizeof(PROPSHEETUI_INFO) == 48);

constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;  // the sheet has no Apply
constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;   // " Properties" after the title
constexpr WORD PSUIHDRF_USEHICON = 0x0008;    // hIcon is an icon, not an id of hInst

struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;       // PSUIHDRF_*
    LPWSTR pTitle;    // a text, or a string id of hInst
    HWND hWndParent;  // the owner CommonPropertySheetUIW was given
    HINSTANCE hInst;
    union {
        void* hIcon;
        ULONG_PTR IconID;
    };
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);

struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;  // the handle CPSFUNC_SET_RESULT was given
    LRESULT Result;
};
static_assert(sizeof(SETRESULT_INFO) == 24);

using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lparam);

extern "C" {
// Shows the callback's sheet owned by `owner`; answers 1 once the sheet was shown, else
// ERR_CPSUI_GETLASTERROR (the callback's INIT failed, it added no page, or the sheet could not
// be made). *result gets the info's Result either way.
LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI callback, LPARAM lparam, DWORD* result);
}

namespace ui {

// What the host did in one CommonPropertySheetUIW call, for tests.
struct CommonSheetRecord {
    HWND owner = nullptr;
    std::vector<WORD> reasons;           // the callback's calls in order
    int pages_added = 0;
    std::u16string caption;              // of the sheet shown; empty when none was
    DWORD sheet_flags = 0;               // the PSH_* flags it was shown with
    std::vector<LRESULT> results;        // each SET_RESULT in order
    LONG answer = 0;
};

// The calls since the last take, oldest first.
std::vector<CommonSheetRecord> common_sheet_records_take();

}  // namespace ui
