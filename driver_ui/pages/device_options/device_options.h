// The printer-properties sheet's device options tab (6, template 503): the printer's installed
// options set by hand or read from the printer, what each tray holds, and the printer's address.
#pragma once

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_tables.h"

// The controls the handlers name.
constexpr int kOptionSelector = 1046;
constexpr int kOptionValueList = 3742;
constexpr int kOptionsPicture = 1310;
constexpr int kTrayModelList = 1739;
constexpr int kTrayPaperList = 1743;
constexpr int kTrayFeedList = 1744;
constexpr int kTrayMediaList = 1741;
constexpr int kTrayMediaName = 1752;
constexpr int kTrayMediaNameLabel = 1748;
constexpr int kGetInfoButton = 1749;
constexpr int kAddressEdit = 1750;
constexpr int kAutoInfoCheck = 1753;

// The settings.
constexpr WORD FUNC_TRAY_MODEL = 8208;
constexpr WORD FUNC_ASK_PRINTER = 5199;
constexpr WORD FUNC_GET_INFO_BUTTON = 0x901F;
constexpr WORD FUNC_NO_SETTING_LINK = 0x9039;  // the link that binds nothing
// Model flags: the check asks nothing and is hidden.
constexpr DWORD kNoAutoInfoFlag = 0xFFFF0000u + 50;

// The options page's tab id.
constexpr int kDeviceOptionsTab = 6;

INT_PTR DeviceOptionsPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Whether an answer entry may reach the settings: a device option's FuncID whose value has the
// type and size the setting is stored with.
int IsDeviceOptionEntry(const SettingEntry* entry, const void* devmode, const void* settings);
// The answer into the context's settings: the address, the community (model flag 49) and the
// SNMP version (flag 60) directly; the option and tray lists through the change path, the other
// options directly. Entries that are no device option are skipped. 1.
int ApplyDeviceAnswer(MsgContext* context, const CtrlInfo* row, const DeviceQuery* answer);
// The trays' paper lists loaded again, for the papers the installed options allow.
void ReloadTrayPapers(HWND page);
// Asks the printer of the page's sheet and writes the answer: 1, or the query's failure (0)
// with nothing written.
int GetPrinterInformation(MsgContext* context, const CtrlInfo* row);

LONG_PTR TrayModelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
LONG_PTR TrayListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
LONG_PTR TrayValueHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
LONG_PTR DeviceOptionValueHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor);
LONG_PTR InfoTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
LONG_PTR GetPrinterInfoButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor);
LONG_PTR AutoInfoCheckHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);

extern const CtrlTable kDeviceOptionsTable;
