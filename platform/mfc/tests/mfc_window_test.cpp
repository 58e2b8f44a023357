// Dialog objects driven by the scripted user: the maps walked from the class to its bases,
// notifications taken by the parent or reflected to the control's object, DDX_Control, the
// application's message filter and threads that delete themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/sync.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs real dialog objects through modal loops while a script plays the user, then checks what the
// handlers recorded. The template is built in memory, so no resource is needed. CTestDlg derives
// from CBaseDlg and both map WM_PING, which shows the lookup order; its tab control has a map of
// its own for reflected notifications. CFilterApp runs the same dialog from InitInstance to test
// the message filter. The last test leaves dialogs aside and follows the lifetime of worker thread
// objects.
constexpr int kTabs = 1103;
constexpr int kEdit = 1001;
constexpr UINT WM_PING = WM_USER + 5;
constexpr UINT WM_BASE_ONLY = WM_USER + 6;

std::vector<BYTE> dialog_bytes()
{
    ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 200;
    t.cy = 120;
    t.caption = u"Object dialog";
    t.controls.push_back({WS_CHILD | WS_VISIBLE, 0, 5, 5, 180, 60, kTabs, u"SysTabControl32", u""});
    t.controls.push_back({WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 80, 100, 12, kEdit, u"EDIT", u""});
    return ui::dialog_template_build(t);
}

// A tab control object that takes its own selection changes unless the parent did.
class CCountingTabs : public CTabCtrl {
public:
    int reflected = 0;

protected:
    // Reached only because CTestDlg maps TCN_SELCHANGING and not TCN_SELCHANGE. An entry for the
    // latter in the parent's map would leave this counter at 0.
    void OnSelChange(NMHDR*, LRESULT* result)
    {
        ++reflected;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingTabs, CTabCtrl)
ON_NOTIFY_REFLECT(TCN_SELCHANGE, &CCountingTabs::OnSelChange)
END_MESSAGE_MAP()

class CBaseDlg : public CDialog {
public:
    std::vector<std::string> seen;

protected:
    LRESULT OnBaseOnly(WPARAM wparam, LPARAM)
    {
        seen.push_back("base " + std::to_string(wparam));
        return 11;
    }
    // Stays silent for a CTestDlg, whose own WM_PING entry is found first. "base ping" in seen
    // would mean the lookup order had changed.
    LRESULT OnPingBase(WPARAM, LPARAM)
    {
        seen.push_back("base ping");
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
ON_MESSAGE(WM_BASE_ONLY, &CBaseDlg::OnBaseOnly)
ON_MESSAGE(WM_PING, &CBaseDlg::OnPingBase)
END_MESSAGE_MAP()

class CTestDlg : public CBaseDlg {
public:
    CCountingTabs m_tabs;
    CEdit m_edit;
    int parent_changes = 0;
    LRESULT base_answer = 0;
    CString typed;

    BOOL OnInitDialog() override
    {
        // Must come first: the base initialisation runs the data exchange in which DDX_Control
        // ties m_tabs to its window, and the InsertItem calls need that window.
        CBaseDlg::OnInitDialog();
        m_tabs.InsertItem(0, u"One");
        m_tabs.InsertItem(1, u"Two");
        seen.push_back("init");
        // Only the base class maps this message, so the 11 from OnBaseOnly shows that the lookup
        // goes on past the derived map and that the result comes back to the sender.
        base_answer = SendMessage(WM_BASE_ONLY, 3);
        SendMessage(WM_PING);
        return TRUE;
    }
    void OnOK() override
    {
        // The text is copied while the edit still has its window; the test looks at typed after
        // DoModal, when the windows are gone.
        m_edit.GetWindowText(typed);
        // An unusual result, 41, tells this override apart from a default handler that would end
        // with plain IDOK.
        EndDialog(IDOK + 40);
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, kTabs, m_tabs);
        DDX_Control(dx, kEdit, m_edit);
    }
    LRESULT OnPing(WPARAM, LPARAM)
    {
        seen.push_back("derived ping");
        return 2;
    }
    void OnTabChange(NMHDR*, LRESULT* result)
    {
        // A zero result lets the tab change go ahead. Nonzero would veto it, and the TCN_SELCHANGE
        // that the control counts would not follow.
        ++parent_changes;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CBaseDlg)
ON_MESSAGE(WM_PING, &CTestDlg::OnPing)
ON_NOTIFY(TCN_SELCHANGING, kTabs, &CTestDlg::OnTabChange)
END_MESSAGE_MAP()

class MfcDialogs : public ::testing::Test {
protected:
    void SetUp() override { ui::unexpected_windows_take(); }
    // Held by the fixture because the dialogs are given a bare pointer into it, which has to stay
    // valid through DoModal.
    std::vector<BYTE> bytes = dialog_bytes();
};

TEST_F(MfcDialogs, MapsAreWalkedFromTheClassToItsBasesAndNotificationsReflect)
{
    CTestDlg dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data())));
    ui::Script user;
    user.expect_caption(u"Object dialog").pick_tab(1).type(kEdit, u"typed").ok();
    EXPECT_EQ(dlg.DoModal(), IDOK + 40);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_THAT(dlg.seen, ElementsAre("init", "base 3", "derived ping")) << "the derived class's entry comes first";
    EXPECT_EQ(dlg.base_answer, 11);
    EXPECT_EQ(dlg.parent_changes, 1) << "TCN_SELCHANGING went to the parent's map";
    EXPECT_EQ(dlg.m_tabs.reflected, 1) << "TCN_SELCHANGE, not in the parent's map, went to the control";
    EXPECT_EQ(dlg.typed, u"typed");
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the object lets its window go";
    EXPECT_EQ(dlg.m_tabs.m_hWnd, nullptr);
}

TEST_F(MfcDialogs, EscapeCancelsAndABadTemplateFails)
{
    CTestDlg dlg;
    dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()));
    {
        ui::Script user;
        user.expect_caption(u"Object dialog").cancel();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    // The bytes after the first two are zero, so this is no usable template and DoModal must
    // report -1 instead of a button id.
    const BYTE junk[40] = {'n', 'o'};
    CTestDlg bad;
    bad.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(junk));
    EXPECT_EQ(bad.DoModal(), -1);
}

// An application whose filter counts the keys of modal loops and takes F5.
class CFilterApp : public CWinApp {
public:
    std::vector<WPARAM> keys;
    INT_PTR result = 0;
    std::vector<BYTE> bytes = dialog_bytes();
    BOOL InitInstance() override
    {
        CTestDlg dlg;
        dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()));
        // Points at a local object, so it is set back to null before dlg goes out of scope.
        m_pMainWnd = &dlg;
        result = dlg.DoModal();
        m_pMainWnd = nullptr;
        // FALSE tells the framework not to enter a main message loop, as the program's work ended
        // with the dialog.
        return FALSE;
    }
    BOOL ProcessMessageFilter(int code, MSG* msg) override
    {
        // The key is recorded before the decision, so keys lists Escape although the dialog never
        // sees it. TRUE consumes the message; if Escape went through, the dialog would end with
        // IDCANCEL before Enter arrived.
        if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN) {
            keys.push_back(msg->wParam);
            if (msg->wParam == VK_ESCAPE)
                return TRUE;
        }
        return CWinApp::ProcessMessageFilter(code, msg);
    }
};

TEST_F(MfcDialogs, TheApplicationFiltersEveryMessageOfItsModalLoopsAndEndsWithZero)
{
    CFilterApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    ui::Script user;
    // The first Escape is taken by the filter; Enter ends the dialog.
    user.expect_caption(u"Object dialog").press(kEdit, VK_ESCAPE).press(kEdit, VK_RETURN);
    EXPECT_EQ(AfxWinMain(&app, nullptr, u"/x"), 0);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(app.result, IDOK + 40);
    EXPECT_THAT(app.keys, ElementsAre(VK_ESCAPE, VK_RETURN));
    EXPECT_EQ(CString(app.m_lpCmdLine), u"/x");
    EXPECT_EQ(CString(app.m_pszHelpFilePath).Right(4), u".chm");
}

std::atomic<int> g_ran{0};

// The count is raised before the event is set, so whoever wakes on the event sees it. The 7
// becomes the thread's exit code.
UINT worker(LPVOID event)
{
    ++g_ran;
    SetEvent(static_cast<HANDLE>(event));
    return 7;
}

TEST(MfcThreads, AThreadRunsAndDeletesItself)
{
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Starting suspended leaves time to clear m_bAutoDelete. A running thread could finish and
    // delete its object before that line.
    CWinThread* kept = AfxBeginThread(worker, done, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(kept, nullptr);
    kept->m_bAutoDelete = FALSE;
    EXPECT_EQ(g_ran.load(), 0) << "suspended";
    kept->ResumeThread();
    // Waits for the thread itself, not for the event, which is set before the worker returns; the
    // exit code is final only after the thread has ended.
    ASSERT_EQ(WaitForSingleObject(kept->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(kept->m_hThread, &code);
    EXPECT_EQ(code, 7u);
    delete kept;
    // The event is manual-reset and still signalled by the first worker. Without this the second
    // wait would return at once, perhaps before g_ran reached 2.
    ResetEvent(done);
    ASSERT_NE(AfxBeginThread(worker, done), nullptr);
    EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(g_ran.load(), 2);
    CloseHandle(done);
}

}  // namespace
