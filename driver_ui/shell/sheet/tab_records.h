// The records of the sheets' tabs and of their sub-dialogs, with the variants some models take,
// and the dialog records of the framework's own nested page and sub-dialogs. The control tables
// of the tabs whose pages are not built yet hold only their default-handler rows, those of
// their sub-dialogs none.
#pragma once

#include "driver_ui/shell/sheet/sheet_tables.h"

// The tabs of the printing-preferences sheet and their variants.
extern const WndInfo kTabMain;           // 1
extern const WndInfo kTabMainVariant2;   // 1, for finishers of kind 3 and 4
extern const WndInfo kTabMainVariant3;   // 1, with model flag 47
extern const WndInfo kTabPaper;          // 2
extern const WndInfo kTabQuality;        // 3
extern const WndInfo kTabQualityMetric;  // 3, on models that measure in millimetres
extern const WndInfo kTabOther;          // 13
extern const WndInfo kTabStamp;          // 17
extern const WndInfo kTabFax;            // 52, on models of class 4
extern const WndInfo kTabFaxVariant;     // 52, with model flag 41
// The tab of the printer-properties sheet and its variant.
extern const WndInfo kTabDevice;         // 5
extern const WndInfo kTabDeviceOptions;  // 46, with the model flag mask 0x2000000
// The device options tab, which follows the device tab.
extern const WndInfo kTabInstalledOptions;  // 6

// The layout tab's control tables (one per variant) and page procedure, and the tables of its
// paper (53) and output (54) dialogs: defined by the layout page.
extern const CtrlTable kLayoutTable;
extern const CtrlTable kLayoutTableVariant2;
extern const CtrlTable kLayoutTableVariant3;
extern const CtrlTable kPaperDialogTable;
extern const CtrlTable kOutputDialogTable;
INT_PTR LayoutTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The control tables of the layout tab's sub-dialogs: the paper options (20), the tray options
// (21, 37, 48), the paper type (10) and the job types' dialogs (22, 42, 44, 43); defined by the
// layout dialogs.
extern const CtrlTable kFinishingPaperTable;
extern const CtrlTable kOptionLevelZeroTable;
extern const CtrlTable kOptionLevelOneTable;
extern const CtrlTable kOptionLevelTwoTable;
extern const CtrlTable kLayoutOptionsTable;
extern const CtrlTable kLockedJobTable;
extern const CtrlTable kNamedJobTable;
extern const CtrlTable kBoxJobTable;
extern const CtrlTable kTimedJobTable;
extern const CtrlTable kWizardPage1Table;
extern const CtrlTable kWizardPage2Table;
extern const CtrlTable kWizardPage3Table;
// The setup wizard's pages, in their order.
constexpr int kWizardPageCount = 3;
extern const PageInfoHead kWizardPages[kWizardPageCount];
// The tables of the favourites' add (35) and management (36) dialogs: defined by the favourites.
extern const CtrlTable kFavoriteAddTable;
extern const CtrlTable kFavoriteManageTable;

// The paper tab's control table and page procedure, and the tables of its nested sheet's pages
// (14 position, 29 length, 28 margins), of its layout-options dialog (16) and of the user-size
// dialog (55): defined by the paper and user-size pages.
extern const CtrlTable kPaperTable;
extern const CtrlTable kOffsetPageTable;
extern const CtrlTable kLengthPageTable;
extern const CtrlTable kMarginPageTable;
extern const CtrlTable kPaperOptionsTable;
extern const CtrlTable kUserSizeTable;
INT_PTR PaperTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The device tab's control tables (5, its variant 46) and page procedures, and the table of the
// variant's job-owner dialog (47): defined by the device page.
extern const CtrlTable kDeviceTabTable;
extern const CtrlTable kDeviceVariantTabTable;
extern const CtrlTable kOwnerDialogTable;
// The font substitution table's dialog (23): defined by the font substitution page.
extern const CtrlTable kFontSubstitutionTable;
// The custom paper sizes dialog (24): defined by the custom paper page.
extern const CtrlTable kCustomPaperTable;
// The device options tab's control table and page procedure: defined by the device options page.
extern const CtrlTable kDeviceOptionsTable;
INT_PTR DeviceOptionsPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR DeviceTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR DeviceVariantTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The quality tab's tables (one per variant) and procedure, with the tables of its colour
// sheet's pages (11, 26, 27): defined by the quality page.
extern const CtrlTable kQualityTable;
extern const CtrlTable kQualityTableMetric;
extern const CtrlTable kColorAdjustTable;
extern const CtrlTable kColorLevelDialogTable;
extern const CtrlTable kColorProfileTable;
INT_PTR QualityTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The advanced tab's table and procedure, with those of its font (4) and about (8) dialogs.
extern const CtrlTable kOtherTable;
extern const CtrlTable kFontDialogTable;
extern const CtrlTable kAboutDialogTable;
INT_PTR AdvancedTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The fax tab's tables (one per template) and procedure.
extern const CtrlTable kFaxTable;
extern const CtrlTable kFaxTableVariant;
INT_PTR FaxTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The stamp tab's control table and page procedure, and the tables of its text (18, 19) and
// bitmap (50, 51) stamp dialogs: defined by the stamp editor.
extern const CtrlTable kStampTable;
extern const CtrlTable kTextStampTable;
extern const CtrlTable kBitmapStampTable;
INT_PTR StampTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR NewTextStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR EditTextStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR NewBitmapStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR EditBitmapStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The item placement dialog (25) the stamp tab opens: defined by its page.
extern const CtrlTable kPlacementTable;
INT_PTR PlacementDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The dialogs of the framework itself: a nested page (tab 39) and two sub-dialogs (tabs 40, 41).
extern const PageInfoHead kNestedPage39;
extern const PageInfoHead kSubDialog40;
extern const PageInfoHead kSubDialog41;
