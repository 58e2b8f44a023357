// CWinThread over the kernel's threads.
#include "platform/mfc/afx_thread.h"

#include "platform/win32/handle.h"

// Runs a plain function on a kernel thread behind an object that owns the thread's handle.
// AfxBeginThread makes the object, CreateThread starts thread_start, and that calls the function
// and then deletes the object if m_bAutoDelete is set. Once the thread is resumed the object may
// vanish at any moment, so the code here does not touch it afterwards.
CWinThread::~CWinThread()
{
    if (m_hThread != nullptr)
        CloseHandle(m_hThread);
}

DWORD CWinThread::thread_start(LPVOID self)
{
    auto* thread = static_cast<CWinThread*>(self);
    // Kept in a local because the object may be deleted before the return.
    const UINT result = thread->procedure_ != nullptr ? thread->procedure_(thread->parameter_) : 0;
    if (thread->m_bAutoDelete)
        delete thread;
    return result;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stack_size, LPSECURITY_ATTRIBUTES security)
{
    // Always created suspended, so that the handle and id are stored before the thread can finish
    // and delete the object.
    m_hThread = ::CreateThread(security, stack_size, &CWinThread::thread_start, this, flags | CREATE_SUSPENDED,
                               &m_nThreadID);
    if (m_hThread == nullptr)
        return FALSE;
    if (!(flags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int priority)
{
    return ::SetThreadPriority(m_hThread, priority);
}

CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority, UINT stack_size, DWORD flags,
                           LPSECURITY_ATTRIBUTES security)
{
    auto* thread = new CWinThread(procedure, parameter);
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stack_size, security)) {
        delete thread;
        return nullptr;
    }
    // Set while the thread is still suspended, when the object surely exists and the function has
    // not begun.
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}
