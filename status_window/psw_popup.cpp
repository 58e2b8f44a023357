// When the window opens, minimises, restores and hides itself as jobs come and go and errors
// appear, and when it beeps.
#include <chrono>
#include <thread>

#include "status_window/psw_context.h"

namespace {

// Decides from job counts, the error state and the user's conditions whether the window opens,
// changes size or closes, and plays beeps on threads of their own. ApplyPopUpRules is the entry
// for the window: it takes one Terms snapshot, then runs DecideAutoShow on a hidden window, or
// DecideRestoreOrMinimize followed by DecideAutoHide on a visible one. StartBeep launches a
// starter thread, which ends the previous beeps before creating a new beep thread. StopBeeps must
// run before the context is destroyed, since those threads use it.
constexpr DWORD kOnFirstJob = 0x1;
constexpr DWORD kMinimised = 0x2;
constexpr DWORD kOnError = 0x4;
constexpr DWORD kByError = 0x10000;  // with kMinimised: normal on an error, minimised without

constexpr DWORD kSoundJobsDone = 0x1;
constexpr DWORD kSoundError = 0x2;
constexpr int kRepeatedBeeps = 5;
constexpr DWORD kBeepGapMs = 200;
constexpr DWORD kBeepWaitMs = 5000;

// Bits of user_closed. They hold back the openings triggered by a first job, but not those under
// kByError or kOnError.
constexpr DWORD kUserClosedOwn = 0x1;
constexpr DWORD kUserClosedOthers = 0x2;

// True only on the step from none to some: 0 to 2 counts, 2 to 3 does not.
bool became(int now, int before)
{
    return before == 0 && now != 0;
}

// The bit of a condition that rules: 0x1 over 0x2 over 0x4.
DWORD ruling(DWORD condition)
{
    // Other bits are ignored, so 0x3 gives 0x1, and 0x8 gives 0, which matches no case in the
    // callers' switches.
    return condition & kOnFirstJob ? kOnFirstJob : condition & kMinimised ? kMinimised : condition & kOnError;
}

// Q: the monitor polls by itself, or the state's class is even.
bool monitor_polls(StatusWindowContext* context)
{
    // Each item is fetched only if it has no buffer yet. The result covers polling alone; terms_of
    // adds the even class.
    if (context->items[kItemLMStatus].buffer == nullptr)
        ReadStatusItem(context, kItemLMStatus);
    if (context->items[kItemCompulsivePolling].buffer == nullptr)
        ReadStatusItem(context, kItemCompulsivePolling);
    return (ItemDword(context, kItemLMStatus) & 1) || (ItemDword(context, kItemCompulsivePolling) & 1);
}

// Taken once per pass, so the restore and hide decisions judge the same state.
struct Terms {
    bool e;     // the state is an error
    bool q;     // the monitor polls, or the class is even
    bool polls; // the monitor polls
    bool even;  // the class is even
};

Terms terms_of(StatusWindowContext* context)
{
    Terms t{};
    t.e = StatusIsError(context);
    t.polls = monitor_polls(context);
    t.even = StatusClassIsEven(context->status_code);
    t.q = t.polls || t.even;
    return t;
}

// Others' jobs with only 0x4: an error while the user has no job of their own.
bool others_error_rule(const JobCounts& j, const Terms& t)
{
    // With polling the error alone is enough, and no job count is asked for.
    if (t.polls)
        return t.e;
    return (j.all_pq != 0 && t.e) || (j.all_sq != 0 && t.e && t.even);
}

void show(StatusWindowContext* context)
{
    DisplayStatusWindow(context->main, 0);
}

// The own jobs' verdict is worked out first but held back. If the others' rule opens the window it
// returns at once, so at most one show happens per pass.
void DecideAutoShow(StatusWindowContext* context, const Terms& t)
{
    const JobCounts& j = context->jobs;
    // Cleared on each pass and set before show is called, so the flag is already in place for the
    // opening.
    context->show_minimised = 0;
    const bool own_closed = context->user_closed & kUserClosedOwn;
    bool own_show = false;
    const DWORD own = context->popup_condition;
    switch (ruling(own)) {
    case kOnFirstJob:
        // A first own_pq job opens the window by itself, while a first own_sq job also needs an
        // error and q.
        own_show = !own_closed && (became(j.own_pq, j.own_pq_prev) || (became(j.own_sq, j.own_sq_prev) && t.e && t.q));
        break;
    case kMinimised:
        // Tests the present count, not a change, and ignores user_closed: while own_pq is nonzero
        // each pass asks for the window, minimised unless there is an error.
        if (own & kByError) {
            if (j.own_pq != 0) {
                own_show = true;
                if (!t.e)
                    context->show_minimised = 1;
            } else {
                own_show = j.own_sq != 0 && t.e && t.q;
            }
        } else if (!own_closed &&
                   (became(j.own_pq, j.own_pq_prev) || (became(j.own_sq, j.own_sq_prev) && t.e && t.q))) {
            own_show = true;
            context->show_minimised = 1;
        }
        break;
    case kOnError:
        own_show = (j.own_pq != 0 && t.e) || (j.own_sq != 0 && t.e && t.q);
        break;
    default:
        break;
    }

    const DWORD others = context->popup_condition_ex;
    const bool others_closed = context->user_closed & kUserClosedOthers;
    switch (ruling(others)) {
    case kOnFirstJob:
        if ((became(j.other_pq, j.other_pq_prev) || (became(j.other_sq, j.other_sq_prev) && t.e && t.q)) &&
            !others_closed) {
            show(context);
            return;
        }
        break;
    case kMinimised:
        if (others & kByError) {
            if (j.other_pq != 0) {
                if (!t.e)
                    context->show_minimised = 1;
                show(context);
                return;
            }
            if (j.other_sq != 0 && t.e && t.q) {
                show(context);
                return;
            }
        } else if (!others_closed &&
                   (became(j.other_pq, j.other_pq_prev) || (became(j.other_sq, j.other_sq_prev) && t.e && t.q))) {
            context->show_minimised = 1;
            show(context);
            return;
        }
        break;
    case kOnError:
        // Applies only when the user has no jobs; otherwise errors are left to the own condition.
        if (j.own_pq == 0 && j.own_sq == 0 && others_error_rule(j, t)) {
            show(context);
            return;
        }
        break;
    default:
        break;
    }
    if (own_show)
        show(context);
    else if (j.own_pq != 0)
        UpdateLayoutKind(context, 0);
}

// Collects wishes from both conditions, then acts once. Restore beats minimise: if own jobs ask
// for normal size and others' jobs for minimised, the window is restored.
void DecideRestoreOrMinimize(StatusWindowContext* context, const Terms& t)
{
    const JobCounts& j = context->jobs;
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement fails unless the length is set beforehand.
    placement.length = sizeof placement;
    GetWindowPlacement(context->main, &placement);
    const UINT state = placement.showCmd;
    const bool minimised_state = state == SW_SHOWMINIMIZED || state == SW_MINIMIZE;
    const bool normal_state = state == SW_SHOWNORMAL || state == SW_RESTORE;
    bool restore = false, minimise = false;
    const auto decide = [&](DWORD condition, bool any) {
        switch (ruling(condition)) {
        case kOnFirstJob:
            // A window that is already minimised is not pulled up by this condition; likewise,
            // plain kMinimised below leaves a normal window alone.
            restore = restore || (any && !minimised_state);
            break;
        case kMinimised:
            if (condition & kByError) {
                // With kByError the present window state does not matter: an error restores and
                // its absence minimises.
                restore = restore || (any && t.e);
                minimise = minimise || (any && !t.e);
            } else {
                minimise = minimise || (any && !normal_state);
            }
            break;
        default:
            break;
        }
    };
    const bool own_any = j.own_pq != 0 || j.own_sq != 0;
    decide(context->popup_condition, own_any);
    // kOnError is handled outside the lambda because the two sides differ: own jobs need just an
    // error, others' jobs go through others_error_rule.
    if (ruling(context->popup_condition) == kOnError)
        restore = restore || (own_any && t.e);
    decide(context->popup_condition_ex, j.other_pq != 0 || j.other_sq != 0);
    if (ruling(context->popup_condition_ex) == kOnError && !own_any && others_error_rule(j, t))
        restore = true;
    if (restore) {
        SetForegroundWindow(context->main);
        ShowWindow(context->main, SW_RESTORE);
    } else if (minimise) {
        ShowWindow(context->main, SW_MINIMIZE);
    }
}

// The window closes when the own side has no reason to stay (candidate) and the others' side does
// not object (keep). With own condition 0x4, two own_pq jobs and no error, candidate is true, so
// the window closes although jobs remain.
void DecideAutoHide(StatusWindowContext* context, const Terms& t)
{
    const JobCounts& j = context->jobs;
    bool candidate = true;
    const DWORD own = context->popup_condition;
    // Unlike the opening rules, q is not asked here, so own_sq with an error holds a visible
    // window even where it would not have opened a hidden one.
    if (own & (kOnFirstJob | kMinimised))
        candidate = j.own_pq == 0 && !(j.own_sq != 0 && t.e);
    else if (own & kOnError)
        candidate = !((j.own_pq != 0 && t.e) || (j.own_sq != 0 && t.e));
    bool keep = false;
    const DWORD others = context->popup_condition_ex;
    if (others & (kOnFirstJob | kMinimised))
        keep = j.other_pq != 0 || (j.other_sq != 0 && t.e);
    else if ((others & kOnError) && j.own_pq == 0 && j.own_sq == 0)
        keep = others_error_rule(j, t);
    if (!keep && candidate)
        CloseStatusWindow(context->main, 0);
    else
        UpdateLayoutKind(context, 0);
}

// A beep thread's or starter's parameter, owned by the new thread.
struct BeepStart {
    StatusWindowContext* context;
    int kind;
};

// Copies the parameter and frees it at once, so no later exit has to. Kind 1 beeps once; otherwise
// up to five beeps follow at 200 ms, about one second in all, with beep_repeat checked before
// each.
DWORD BeepThread(LPVOID parameter)
{
    const BeepStart start = *static_cast<BeepStart*>(parameter);
    delete static_cast<BeepStart*>(parameter);
    if (start.kind == 1) {
        MessageBeep(MB_SIMPLE_BEEP);
        return 0;
    }
    for (int i = 0; i < kRepeatedBeeps; ++i) {
        if (!start.context->beep_repeat.load())
            break;
        MessageBeep(MB_SIMPLE_BEEP);
        Sleep(kBeepGapMs);
    }
    return 0;
}

// The new thread owns the parameter only if it was created; on failure it is freed here. The null
// result is one end_beep_thread accepts.
HANDLE start_beep_thread(StatusWindowContext* context, int kind)
{
    auto* start = new BeepStart{context, kind};
    HANDLE thread = CreateThread(nullptr, 0, BeepThread, start, 0, nullptr);
    if (thread == nullptr)
        delete start;
    return thread;
}

// Takes the handle by reference and nulls it, so a repeated call does nothing.
void end_beep_thread(HANDLE& thread, DWORD wait)
{
    if (thread == nullptr)
        return;
    WaitForSingleObject(thread, wait);
    CloseHandle(thread);
    thread = nullptr;
}

// Waiting for old beeps happens on this thread, so the caller of StartBeep is not held up.
DWORD BeepStarterThread(LPVOID parameter)
{
    const BeepStart start = *static_cast<BeepStart*>(parameter);
    delete static_cast<BeepStart*>(parameter);
    StatusWindowContext* context = start.context;
    {
        // One starter at a time takes over the beep threads.
        std::lock_guard<std::mutex> guard(context->beep_lock);
        // Cleared before the waits, so a repeating thread stops after its current gap instead of
        // playing all its beeps.
        context->beep_repeat.store(false);
        end_beep_thread(context->repeated_beep, kBeepWaitMs);
        end_beep_thread(context->single_beep, kBeepWaitMs);
        // Tested after the waits, because StopBeeps may have begun meanwhile; no new beep thread
        // is then created.
        if (!context->beeps_closing.load()) {
            if (start.kind == 1) {
                context->single_beep = start_beep_thread(context, 1);
            } else {
                // Must be set before the thread is created, since its first turn already reads the
                // flag.
                context->beep_repeat.store(true);
                context->repeated_beep = start_beep_thread(context, 2);
            }
        }
    }
    // The last touch of the context: the teardown waits for this count.
    context->beep_starters.fetch_sub(1);
    return 0;
}

}  // namespace

void ApplyPopUpRules(StatusWindowContext* context)
{
    // A request of 1 bypasses the rules: only the layout is refreshed.
    if (context->display_request == 1) {
        UpdateLayoutKind(context, 0);
        return;
    }
    const JobCounts& j = context->jobs;
    const Terms t = terms_of(context);
    // The conditions are read again when a total crosses zero in either direction, or on an error.
    // Going from 0 to 3 or 3 to 0 reads them; 3 to 2 does not.
    if ((j.own_total == 0) != (j.own_total_prev == 0) || (j.all_total == 0) != (j.all_total_prev == 0) || t.e)
        ReadPopUpConditions(context);
    if (context->watch_state == 0 || context->suppression.load() != 0)
        return;
    // A minimised window still counts as visible. DecideAutoHide runs second, so it can close a
    // window that was just restored.
    if (IsWindowVisible(context->main)) {
        DecideRestoreOrMinimize(context, t);
        DecideAutoHide(context, t);
    } else {
        DecideAutoShow(context, t);
    }
}

void StartBeep(StatusWindowContext* context, int kind)
{
    ReadSoundSetting(context);
    const DWORD sound = context->sound_setting.load();
    const JobCounts& j = context->jobs;
    const bool error = StatusIsError(context);
    bool start = false;
    // Kind 1 sounds when the user's last job has gone without an error; otherwise an error must
    // coincide with own jobs. Each needs its bit in the sound setting.
    if (kind == 1)
        start = (sound & kSoundJobsDone) && j.own_total_prev != 0 && j.own_total == 0 && !error;
    else
        start = (sound & kSoundError) && error && (j.own_pq != 0 || j.own_sq != 0);
    if (!start || context->beeps_closing.load())
        return;
    // Counted before the thread exists, so StopBeeps cannot see zero between its creation and its
    // first step. The failure path takes the count back.
    context->beep_starters.fetch_add(1);
    auto* parameter = new BeepStart{context, kind};
    HANDLE starter = CreateThread(nullptr, 0, BeepStarterThread, parameter, 0, nullptr);
    if (starter == nullptr) {
        delete parameter;
        context->beep_starters.fetch_sub(1);
        return;
    }
    // Closing the handle does not end the thread; StopBeeps follows it through beep_starters.
    CloseHandle(starter);
}

// The order matters: the flags stop new beeps and cut repeats short, the loop waits out the
// starters, and only then are the remaining beep threads joined. Without the middle step a starter
// could still touch the context.
void StopBeeps(StatusWindowContext* context)
{
    context->beeps_closing.store(true);
    context->beep_repeat.store(false);
    // Real time: a test clock standing still must not hold the teardown.
    while (context->beep_starters.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> guard(context->beep_lock);
    end_beep_thread(context->repeated_beep, INFINITE);
    end_beep_thread(context->single_beep, INFINITE);
}
