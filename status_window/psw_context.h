// The status window K604ZZZ: the record behind each window and the operations its files share.
#pragma once

#include <atomic>
#include <mutex>

#include "outside/status_manager/status_manager.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/ui.h"
#include "platform/win32/code_page.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "status_window/psw_status_table.h"

// ---- Ids of the resources and controls the code names ----------------------------------------

constexpr UINT kStringCaption = 1001;  // "%s Status Monitor"
constexpr UINT kStringTabStatus = 1002;
constexpr UINT kStringTabConsumables = 1003;
constexpr WORD kAcceleratorTable = 111;
constexpr WORD kIconWindow = 20001;
constexpr WORD kBitmapLogo = 10011;
constexpr WORD kIconGuideWarning = 20002;
constexpr WORD kStateIcons[4] = {20007, 20008, 20009, 20010};

constexpr int kDialogBase = 151;
constexpr int kDialogStatus = 153;
constexpr int kDialogSuppliesWarning = 154;
constexpr int kDialogRecovery = 156;
constexpr int kDialogConsumables = 157;
constexpr int kDialogButtons = 158;
constexpr int kDialogGuideWarning = 520;

constexpr int kControlTab = 159;
constexpr int kControlClose = 8;
constexpr int kControlRefresh = 301;
constexpr int kControlHelp = 302;
constexpr int kControlPrintQueue = 303;
constexpr int kControlTonerHeading = 122;  // the picture is centred on it
constexpr int kControlJobLine = 202;

// ---- Messages ------------------------------------------------------------------------------------

constexpr UINT PSWM_ITEM_FIRST = 1024;
constexpr UINT PSWM_ITEM_USER_AUTHORITY = 1033;
constexpr UINT PSWM_REFRESH_DONE = 1125;
constexpr UINT PSWM_ITEM_LAST = 1126;
constexpr UINT PSWM_REFRESH_ALL = 2024;
constexpr UINT PSWM_OPEN_HELP = 1226;
constexpr UINT_PTR kRefreshGiveUpTimer = 1;
constexpr UINT kRefreshGiveUpMs = 30000;  // the polling mutex is never held longer

constexpr WORD kLanguageEnglish = 1033;
constexpr WORD kLanguageJapanese = 1041;
constexpr int kLogoHeight = 46;
constexpr int kPictureWidth = 225;
constexpr int kPictureHeight = 160;

// ---- The status items ---------------------------------------------------------------------------

// One value of the status manager as this window keeps it.
struct StatusItem {
    WORD index;
    WCHAR name[67];
    BYTE* buffer;          // null until first read
    int size;              // -1: asked of the manager before each read
    ULONG_PTR cookie;      // a single-value notification (never set by this window)
    UINT message;
    WORD group;
    WORD refresh_mask;
};

enum StatusItemIndex : WORD {
    kItemPort = 0, kItemPrinterExtStatus, kItemSpoolerQueue, kItemSendingJobInfo, kItemPrintingJobInfo,
    kItemPrinterQueue, kItemPrinterBinConfig, kItemPrinterOptConfig, kItemUserAuthority, kItemPrinterName,
    kItemCurrentStatus, kItemCompulsivePolling, kItemLMStatus, kItemTonerRemain, kItemErrCoverOpen, kItemErrPaperJam,
    kItemErrSupplies, kItemErrPeriodicChange, kItemCurrentFeeder, kItemErrNoPaper2, kItemErrHWError,
    kItemErrHWErrorDetail, kItemDualLM, kItemSpoolerStatus, kItemPrinterExtConfig, kItemCount
};

// The entry points of the manager, in binding order (the order gives the error codes).
struct StatusManagerBinding {
    HMODULE module = nullptr;
    HANDLE handle = nullptr;
    decltype(&OpenManagerExW) open_manager = nullptr;
    decltype(&CloseManager) close_manager = nullptr;
    decltype(&GetPrinterStatusW) get_status = nullptr;
    decltype(&SetPrinterStatusDirectW) set_status_direct = nullptr;
    decltype(&SetReqPrinterStatusMsgW) request_status = nullptr;
    decltype(&ResSetPrinterStatus) finish_request = nullptr;
    decltype(&UpdatePrinterStatusW) update_status = nullptr;
    decltype(&SetNotificationMsgW) notify_one = nullptr;
    decltype(&SetNotificationMsgExW) notify_many = nullptr;
    decltype(&KillNotificationMsg) kill_notification = nullptr;
    decltype(&RegSetValueHKLM) set_hklm_value = nullptr;  // optional
    DWORD refresh_cookie = 0;
    DWORD group_cookies[3] = {};
};

// ---- The window's record ----------------------------------------------------------------------

// Own jobs, all jobs and others' jobs in both queues, and the totals; current and previous.
struct JobCounts {
    int own_pq, own_pq_prev;
    int own_sq, own_sq_prev;
    int all_pq, all_pq_prev;
    int all_sq, all_sq_prev;
    int other_pq, other_pq_prev;
    int other_sq, other_sq_prev;
    int own_total, own_total_prev;
    int all_total, all_total_prev;
};

// The settings kept per printer and user, read by the GUI thread and the settings thread.
struct PrinterSettings {
    std::atomic<DWORD> popup_condition{1};
    std::atomic<DWORD> popup_condition_ex{8};
    std::atomic<DWORD> get_status{1};
    std::atomic<DWORD> port_number{80};
    std::atomic<DWORD> watch_printer{1};
};

constexpr DWORD kSuppressNotWatched = 0x1;
constexpr DWORD kSuppressWatchPrinterOff = 0x2;

struct StatusWindowContext {
    HACCEL accelerators = nullptr;
    HWND main = nullptr, base = nullptr, tab = nullptr, status_page = nullptr, warning_page = nullptr,
         recovery_page = nullptr, consumables_page = nullptr, buttons = nullptr, focus = nullptr;
    WCHAR main_class[388] = {}, picture_class[388] = {}, logo_class[388] = {};
    int x = -1, y = -1, previous_x = -1, previous_y = -1, width = 0, height = 0;
    HWND picture = nullptr, logo = nullptr;
    int logo_width = 0, logo_height = kLogoHeight;
    StatusManagerBinding manager;
    WCHAR printer[260] = {};
    DWORD display_request = 0;
    DWORD user_closed = 0;
    DWORD show_minimised = 0;
    WCHAR user[32] = {};
    char driver[68] = {};
    WCHAR* help_path = nullptr;
    WORD status_code = 0;
    StatusItem* items = nullptr;
    DWORD popup_condition = 1, popup_condition_ex = 8;
    JobCounts jobs = {};
    int refresh_pending = 0;
    HMODULE html_help_module = nullptr;
    decltype(&HtmlHelpW) html_help = nullptr;
    WORD language = kLanguageEnglish;
    int colour_out = 0, supplies_warning = 0;
    int layout_kind = 0;
    HICON state_icons[4] = {};
    int watch_state = 0;
    HANDLE polling_mutex = nullptr;
    PrinterSettings settings;
    HANDLE stop_event = nullptr, settings_thread = nullptr;
    std::atomic<DWORD> suppression{0};
    HWND guide_warning = nullptr;
    HFONT bold_font = nullptr;
    std::atomic<DWORD> sound_setting{0};
    // The beep threads: at most one single and one repeated beep, taken over by one starter at
    // a time; the teardown waits for the starters still running, then for both.
    std::mutex beep_lock;
    HANDLE single_beep = nullptr, repeated_beep = nullptr;
    std::atomic<bool> beep_repeat{false};
    std::atomic<bool> beeps_closing{false};
    std::atomic<int> beep_starters{0};
};

// ---- Operations across the files -----------------------------------------------------------

// psw_module.cpp
HMODULE StatusWindowModule();

// psw_texts.cpp: strings and templates of the display language, the language rule, help.
int LoadTextInLanguage(WORD language, UINT id, WCHAR* buffer, int capacity);
HWND CreateDialogInLanguage(WORD language, int id, HWND parent, DLGPROC procedure, LPARAM param);
WORD PickGlobalLanguage();
WORD PickLanguage(const char* driver);
bool FindHelpFile(StatusWindowContext* context);
void SetCaption(StatusWindowContext* context);

// psw_settings.cpp
void PrinterKeyName(const WCHAR* printer, WCHAR* out, std::size_t capacity);
void ReadPrinterSettings(StatusWindowContext* context);
void SavePrinterSettings(StatusWindowContext* context);
void ReadPosition(StatusWindowContext* context);
void SavePosition(StatusWindowContext* context);
void ReadSoundSetting(StatusWindowContext* context);
void ReadPopUpConditions(StatusWindowContext* context);
void MovePrinterSettings(StatusWindowContext* context, const WCHAR* old_printer);
bool StartSettingUpdateThread(StatusWindowContext* context);
void StopSettingUpdateThread(StatusWindowContext* context);

// psw_placement.cpp
void PlaceInWorkArea(RECT* rect, int mode);
void KeepCaptionOnScreen(HWND window, RECT* rect);
void CentreOverParent(HWND window);
void ForceForeground(HWND window);

// psw_manager.cpp
int LoadStatusManager(StatusWindowContext* context);
int OpenStatusManager(StatusWindowContext* context);
int ReadStatusItem(StatusWindowContext* context, int index);
int RequestStatusRefresh(StatusWindowContext* context, WORD mask);
void FinishStatusRefresh(StatusWindowContext* context);
void GiveUpStatusRefresh(StatusWindowContext* context);
int RegisterItemNotifications(StatusWindowContext* context, WORD group);
void KillItemNotifications(StatusWindowContext* context);
StatusItem* CopyStatusItemTable();
void FreeStatusItems(StatusWindowContext* context);
// The bytes of a value, or null while it has none; `size` gets their count.
const BYTE* ItemBytes(const StatusWindowContext* context, int index, std::size_t* size);
DWORD ItemDword(const StatusWindowContext* context, int index, std::size_t offset = 0);
LRESULT DispatchStatusMessage(StatusWindowContext* context, UINT message, WPARAM wparam, LPARAM lparam);

// psw_watch.cpp
int UpdateJobCounts(StatusWindowContext* context, UINT message);
void SetJobCounts(StatusWindowContext* context);
void UpdateWatchState(StatusWindowContext* context);
int CountQueueJobs(const BYTE* bytes, std::size_t size, const WCHAR* user, int* own);

// psw_status_model.cpp: the state row, its texts and the toner rows.
const PSWStatusRow* CurrentStatusRow(const StatusWindowContext* context);
bool StatusIsError(const StatusWindowContext* context);
WORD LookUpStatusRow(StatusWindowContext* context);
void FormatErrorCode(DWORD error, WCHAR* out);
void ShowStatusTexts(StatusWindowContext* context);
void ShowTonerStates(StatusWindowContext* context);
void ComputeColourOutFlag(StatusWindowContext* context);

// psw_popup.cpp: the pop-up rules and the beeps.
void ApplyPopUpRules(StatusWindowContext* context);
void StartBeep(StatusWindowContext* context, int kind);
void StopBeeps(StatusWindowContext* context);

// psw_pictures.cpp: bitmaps with the library's shared palette, the printer picture, the gauges
// and the paper source.
void DrawBitmap(HDC dc, WORD id, int x, int y);
void DrawTransparentBitmap(HDC dc, WORD id, int x, int y);
void ReleaseSharedPalette();
void PaintPrinterPicture(StatusWindowContext* context, HDC dc);
void DrawTonerGauge(StatusWindowContext* context, const DRAWITEMSTRUCT* item);
void ShowPaperSource(StatusWindowContext* context);

// psw_pages.cpp
bool CreatePages(StatusWindowContext* context);
void LayOutWindow(StatusWindowContext* context);
void ShowPagesForTab(StatusWindowContext* context);
void UpdateLayoutKind(StatusWindowContext* context, int reason);
void ShowJobName(StatusWindowContext* context);

// psw_window.cpp
bool RegisterWindowClasses(StatusWindowContext* context);
void RememberFocus(StatusWindowContext* context);
void ShowPrintQueue(StatusWindowContext* context);
void OpenHelp(StatusWindowContext* context);
void LoadWindowIcons(StatusWindowContext* context);

#define PSW_EXPORT extern "C" __attribute__((visibility("default")))
PSW_EXPORT LRESULT MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT LRESULT LogoBmpWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT LRESULT StsBmpWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT INT_PTR BaseDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT INT_PTR StsDlgProc01(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT INT_PTR StsDlgProc02(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT INT_PTR StsDlgProc04(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT INT_PTR CsmDlgProc01(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT INT_PTR BtnDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT INT_PTR UGNotInstWarDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
PSW_EXPORT int InitializeStatusWindowEx(LPCSTR printer, ULONG_PTR reserved, ULONG_PTR enable, HWND* window_out,
                                        HWND* window_out2, HACCEL* accelerators_out, int* result_out);
PSW_EXPORT int DisplayStatusWindow(HWND window, ULONG_PTR request);
PSW_EXPORT int CloseStatusWindow(HWND window, ULONG_PTR forced);
PSW_EXPORT int DestroyStatusWindow(HWND window);
PSW_EXPORT int GetPSWStatusTable(HMODULE* module_out, const PSWStatusRow** table_out, int* count_out,
                                 int* fourth_out);

// The context of the main window or of one of its pages.
StatusWindowContext* ContextOf(HWND window);
