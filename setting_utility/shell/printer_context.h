// CPrinterContext: the per-printer record the main dialog owns and its pages, the page base
// and the progress dialog share through a pointer. Words are written whole by the threads
// that share them, without a lock.
#pragma once

#include <atomic>

#include "platform/mfc/afx_string.h"
#include "platform/ui/window.h"

class CStatusManagerClient;
class CMainDlg;
class CWinThread;

// Port kinds.
constexpr int kPortUsb = 0;
constexpr int kPortStandardTcpIp = 1;
constexpr int kPortOther = 2;

class CPrinterContext {
public:
    CPrinterContext() = default;
    CPrinterContext(const CPrinterContext&) = delete;
    CPrinterContext& operator=(const CPrinterContext&) = delete;
    // The panel password does not outlive the context in memory.
    virtual ~CPrinterContext();

    // Forgets the printer's replies (the options reply) when the queue changed.
    void ResetCachedReplies();

    CString printerName;
    CString connectedTo;
    std::atomic<int> portKind{kPortUsb};
    std::atomic<int> statusTextId{0};
    CString optionsReply;
    std::atomic<int> panelLockState{-1};
    CStatusManagerClient* statusClient = nullptr;
    std::atomic<CMainDlg*> mainWindow{nullptr};
    std::atomic<CWinThread*> refreshThread{nullptr};
    std::atomic<DWORD> currentStatus[6] = {};
    std::atomic<int> testRunning{0};
    std::atomic<int> closing{0};
    std::atomic<int> stopBackground{0};
    std::atomic<DWORD> fwStatus{0};
    std::atomic<int> abortExchange{0};
    std::atomic<HWND> progressWindow{nullptr};
    std::atomic<int> ipv6Listed{0};
    CString panelPassword;
    std::atomic<int> progressRunning{0};
};
