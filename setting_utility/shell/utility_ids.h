// The setting utility's resource ids, control ids and window messages.
#pragma once

#include "platform/ui/messages.h"

namespace utility {

// Dialog templates.
constexpr UINT kTemplateProgress = 100;
constexpr UINT kTemplateMain = 101;
constexpr UINT kTemplateFunctionList = 102;
constexpr UINT kTemplateSelectPrinter = 131;

// Pictures.
constexpr UINT kBitmapBanner = 150;
constexpr UINT kIconFunctionList = 151;
constexpr UINT kIconHelpLink = 152;
constexpr UINT kIconProgram = 153;
constexpr UINT kBitmapBarLeft = 154;
constexpr UINT kBitmapBarRight = 155;
constexpr UINT kBitmapFunctionList = 156;

// Controls of the main dialog and the function list page.
constexpr int kControlBar = 1101;
constexpr int kControlHelpLink = 1102;
constexpr int kControlTabs = 1103;
constexpr int kControlStatusText = 1206;

// Strings.
constexpr UINT kStringHelp = 5002;
constexpr UINT kStringTabReport = 5003;
constexpr UINT kStringTabMaintenance = 5004;
constexpr UINT kStringTabDiagnosis = 5005;
constexpr UINT kStringCaption = 5430;
constexpr UINT kStringTestRunningNoSwitch = 5438;
constexpr UINT kStringTestRunningNoClose = 5439;
constexpr UINT kStringNoPrinter = 5440;
constexpr UINT kStringConfirmExit = 5441;
constexpr UINT kStringNoHelpFile = 5442;

// Messages of the main dialog and its pages.
constexpr UINT WM_STATUS_CHANGED = 1224;
constexpr UINT WM_PRINTERNAME_CHANGED = 1225;
constexpr UINT WM_PORT_CHANGED = 1226;
constexpr UINT WM_FORWARD_TO_PAGE = 0x531;
constexpr UINT WM_PAGE_SCROLL_TO_FOCUS = 0x532;
constexpr UINT WM_START_STATUS_POLL = 1333;
constexpr UINT WM_HANDOVER_COMMANDLINE = 0x5F4;
constexpr UINT WM_QUERY_PRINTER = 0x5F5;

// The main window's class, found by other instances.
inline constexpr char16_t kMainWindowClass[] = u"TKMNToolBoxWndClass";
// The driver whose status-monitor key names the language while no printer is chosen.
inline constexpr char16_t kDefaultModel[] = u"QUARN QX-M470";
// The status monitor's keys under HKEY_LOCAL_MACHINE.
inline constexpr char16_t kStatusMonitorKey[] = u"SOFTWARE\\QUARN_P2\\Status Monitor";
inline constexpr char16_t kModelKeyFormat[] = u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\%s";

}  // namespace utility
