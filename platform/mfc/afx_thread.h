// CWinThread and AfxBeginThread: a worker thread object that deletes itself when its
// function returns (m_bAutoDelete), as the class library's threads do.
#pragma once

#include "platform/mfc/afx_wnd.h"
#include "platform/win32/thread.h"

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

class CWinThread : public CCmdTarget {
public:
    CWinThread() = default;
    CWinThread(AFX_THREADPROC procedure, LPVOID parameter) : procedure_(procedure), parameter_(parameter) {}
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;
    // Closes the thread handle.
    ~CWinThread() override;

    BOOL CreateThread(DWORD flags = 0, UINT stack_size = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int priority);
    operator HANDLE() const { return m_hThread; }

    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;

private:
    static DWORD thread_start(LPVOID self);
    AFX_THREADPROC procedure_ = nullptr;
    LPVOID parameter_ = nullptr;
};

// The thread runs `procedure` (parameter) at the priority; null when it cannot be started.
// Unless `flags` holds CREATE_SUSPENDED it runs at once, and the object may be gone (deleted
// with its handle) as soon as the function has returned.
CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stack_size = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
