// The paper tab (tab 2) of the printing-preferences sheet: its page procedure and zoom edit, the
// nested sheet of its position-and-margins button (the position page 14, the length page 29, the
// margin editor 28 and the framework's page 39), and the layout-options dialog (16) of its other
// button.
#pragma once

#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/sheet_tables.h"

// The controls the handlers name.
constexpr int kZoomEdit = 1010;
constexpr int kManualZoomCheck = 1184;
constexpr int kPaperOptionsButton = 1352;
constexpr int kPositionSheetButton = 1354;

// ---- The tab -----------------------------------------------------------------------------------

// The tab's procedure: the framework's page with tooltips made at initialisation and the layout
// tab's activation.
INT_PTR PaperTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The tab's control table and those of its nested sheet's pages (14 position, 29 length, 28
// margins) and of its layout-options dialog (16).
extern const CtrlTable kPaperTable;
extern const CtrlTable kOffsetPageTable;
extern const CtrlTable kLengthPageTable;
extern const CtrlTable kMarginPageTable;
extern const CtrlTable kPaperOptionsTable;
LONG_PTR PaperTabInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// Edit 1010 of the zoom. On activation and refresh ZoomValueSync runs first (its failure ends
// the handling with 0). Leaving the tab from the edit, and the edit losing the focus to another
// control than check box 1184, ask for the conflict check of the zoom after the default handling
// (never while one runs); a typed number that differs from the stored zoom marks the sheet
// changed, a text that is no number ends the handling with 0. When the tab is being left and
// the check refuses the zoom, the sheet's OK button takes the focus and the tab stays (1).
LONG_PTR ZoomEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
// The zoom the edit shows: with manual zoom on, 100 written when the refresh changed the manual
// zoom (the edit then takes the focus); with it off and the edit available or read-only, the
// zoom that fits the document's paper onto the output paper applied to the setting. 1, or 0
// when a setting cannot be read or written.
int ZoomValueSync(MsgContext* context, UINT message, LPARAM lparam, const CtrlInfo* ctrl);
constexpr LONG kManualZoomStart = 100;

// List 1107 of the page order: on a refresh the options' availability is evaluated again, then
// the list's default handling.
LONG_PTR TabTwoListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);

// ---- The position and length pages -----------------------------------------------------------

// The position page's procedure: a right-to-left sheet for Hebrew and Arabic mirrored first.
INT_PTR OffsetPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR LengthPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Icon 1205 beside the layout: the setting icons' handling, then on activation and refresh
// shown and enabled while the layout (267) is not 0, else hidden and disabled.
LONG_PTR OffsetPreviewHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void* descriptor);

// The length page's row: on activation, and on a refresh that changed the correction amount
// (459), the amount's controls are shown and enabled while it holds 1 (custom), else hidden and
// disabled. Answers 0.
LONG_PTR LengthGroupPageHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor);
constexpr int kLengthAmountCtrls[] = {2781, 2782, 2785, 2784, 2771, 2772};

// Icons 1645 (leading edge) and 1646 (trailing edge) of the length correction.
LONG_PTR ValueIconPairHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void* descriptor);
// The icon of control 1645 or 1646 for correction v (FuncID 382) and binding edge k (FuncID 437):
// 0 with the icon, 1 when v is not 0 to 4 or not below the number of corrections `options`, or
// for another control.
int LengthIconFor(int ctrl_id, LONG correction, LONG edge, LONG options, int* icon);
// The chooser of those icons (an IconFunction): 0 with the icon, 1 none, 3 a setting unreadable,
// 6 without the corrections' option list.
int LengthIconChooser(MsgContext* context, WORD func_id, int ctrl_id, int* icon);

// ---- The layout-options dialog (16) -------------------------------------------------------------

// Its row: on activation, and on a refresh that changed the layout (321), the booklet's controls
// are shown and enabled while the layout is 2, else hidden and disabled. Answers 0.
LONG_PTR PaperOptionsPageRow(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                             const CtrlInfo* ctrl, void* descriptor);
constexpr LONG kBookletLayout = 2;
constexpr int kBookletCtrls[] = {1498, 1504, 1531, 1508, 1503};

// State control 1765 (links 1328 and 465): on activation and refresh its current link is 465
// with model flag 45, else 1328; then the default handling.
LONG_PTR Link465Or1328Handler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                              const CtrlInfo* ctrl, void* descriptor);
constexpr DWORD kPrinterMemoryFlag = 0xFFFF0000u + 45;

// Control 1777: on activation and refresh the printer's memory n (FuncID 4364) as string 1814
// with n and n x 4; then as Link465Or1328Handler.
LONG_PTR MemoryTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
constexpr UINT kMemoryTextString = 1814;
constexpr int kMemoryTextChars = 128;
constexpr LONG kPagesPerMegabyte = 4;

// ---- Tables ------------------------------------------------------------------------------------

// The nested sheet's pages, in order, and the tables of the tab's dialogs.
extern const PageInfoHead kPositionSheetPages[];
constexpr LONG kPositionSheetPageCount = 4;
constexpr int kPositionSheetTitle = 9107;
