// What the window does when the status manager posts that a value changed.
#include <cstring>

#include "status_window/psw_context.h"

namespace {

// LMStatus or CompulsivePolling bit 0: the monitor polls by itself, no refresh is asked for.
bool monitor_polls(StatusWindowContext* context)
{
    // Each flag is fetched here just the first time. A failed read leaves a zero-filled buffer
    // behind, so the flag then counts as clear and is not asked for again here; messages 1036 and
    // 1037 bring later values.
    if (context->items[kItemLMStatus].buffer == nullptr)
        ReadStatusItem(context, kItemLMStatus);
    if (context->items[kItemCompulsivePolling].buffer == nullptr)
        ReadStatusItem(context, kItemCompulsivePolling);
    return (ItemDword(context, kItemLMStatus) & 1) || (ItemDword(context, kItemCompulsivePolling) & 1);
}

// Invalidating merely marks the picture for a later WM_PAINT, so several calls during one message
// end in one repaint.
void repaint_picture(StatusWindowContext* context)
{
    if (context->picture != nullptr && IsWindowVisible(context->picture))
        InvalidateRect(context->picture, nullptr, TRUE);
}

void take_new_printer_name(StatusWindowContext* context)
{
    // The old name has to be saved before context->printer is overwritten, because
    // MovePrinterSettings needs it to find the settings to move.
    WCHAR old_name[260];
    std::memcpy(old_name, context->printer, sizeof old_name);
    if (ReadStatusItem(context, kItemPrinterName) != 0)
        return;
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, kItemPrinterName, &size);
    WCHAR name[260] = {};
    // The copy stops one WCHAR short of the array, at 518 of the item's 520 bytes, so the zeroed
    // last element ends the string whatever the manager delivered.
    std::memcpy(name, bytes, std::min(size, sizeof name - sizeof(WCHAR)));
    // An empty name is ignored, and the window keeps its present name, caption and settings.
    if (name[0] == 0)
        return;
    std::memcpy(context->printer, name, sizeof name);
    SetCaption(context);
    MovePrinterSettings(context, old_name);
}

// Codes whose picture depends on the supplies, and those of the paper.
bool supplies_code(WORD code)
{
    return code == 9 || code == 10 || code == 13 || code == 27 || code == 28;
}

bool paper_code(WORD code)
{
    return code == 14 || code == 15 || code == 19;
}

constexpr WORD kCodePrinting = 24;
// Bit 3 of the fourth DWORD of "CurrentStatus", at byte offset 12. DisplayStatusWindow tests the
// same bit.
constexpr DWORD kWord4SecondConnection = 0x8;

// A hidden window is skipped because DisplayStatusWindow calls UpdateLayoutKind itself after
// showing it.
void layout_when_visible(StatusWindowContext* context)
{
    if (IsWindowVisible(context->main))
        UpdateLayoutKind(context, 0);
}

// "CurrentStatus": the new state, its texts and picture, and what a change of state sets off.
void take_current_status(StatusWindowContext* context)
{
    // The old word and code are taken first: the read replaces the item's buffer, and both are
    // needed below to recognise a change.
    const DWORD old_word4 = ItemDword(context, kItemCurrentStatus, 3 * sizeof(DWORD));
    const WORD old_code = context->status_code;
    ReadStatusItem(context, kItemCurrentStatus);
    LookUpStatusRow(context);
    const DWORD word4 = ItemDword(context, kItemCurrentStatus, 3 * sizeof(DWORD));
    // XOR leaves the bit set when it was switched either on or off: 0x8 before and 0x0 now gives
    // 0x8, while equal bits give 0.
    if (((old_word4 ^ word4) & kWord4SecondConnection) && !monitor_polls(context)) {
        if (context->refresh_pending)
            return;
        RequestStatusRefresh(context, 2);
    }
    UpdateJobCounts(context, 1035);
    const WORD code = context->status_code;
    const bool changed = code != old_code;
    if (changed) {
        ShowStatusTexts(context);
        // Both the old and the new code count, so the paper source is also updated when a paper
        // state ends, for example on going from 19 to 24.
        if (code == 19 || old_code == 19 || code == 14 || code == 15 || old_code == 14 || old_code == 15)
            ShowPaperSource(context);
    }
    // This stands outside the test for a change because other words of the value can differ while
    // the code stays the same.
    repaint_picture(context);
    if (changed) {
        StartBeep(context, 2);
        ApplyPopUpRules(context);
    }
}

}  // namespace

// Each message number is the one the item table registers for a value. The usual course is to read
// that value again and then redraw or recompute what depends on it. Handled messages return 0; the
// rest goes to DefWindowProcW.
LRESULT DispatchStatusMessage(StatusWindowContext* context, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The code as it stood when the message arrived. The toner, supplies and paper cases use it to
    // skip redrawing for states that don't show their value.
    const WORD code = context->status_code;
    switch (message) {
    case 1025:  // Port
        ReadStatusItem(context, kItemPort);
        if (!monitor_polls(context)) {
            if (context->refresh_pending)
                return 0;
            RequestStatusRefresh(context, 1);
        }
        UpdateWatchState(context);
        return 0;
    case 1026:  // PrinterExtStatus
    case 1053:  // SpoolerStatus
        ReadStatusItem(context, message == 1026 ? kItemPrinterExtStatus : kItemSpoolerStatus);
        UpdateWatchState(context);
        return 0;
    case 1027:  // SpoolerQueue
    case 1030:  // PrinterQueue
        // A non-zero result reports a change in the counts; only then are the beep and the pop-up
        // rules run.
        if (UpdateJobCounts(context, message)) {
            StartBeep(context, 1);
            ApplyPopUpRules(context);
            // CloseStatusWindow sets user_closed to 3 on a forced close of a window that no user
            // request had opened. With no jobs left both bits go. With two jobs of other users and
            // none of our own, 3 becomes 2, so just bit 0 is lifted.
            if (context->jobs.all_total == 0)
                context->user_closed = 0;
            else if (context->jobs.own_total == 0)
                context->user_closed &= ~1u;
        }
        return 0;
    case 1028: ReadStatusItem(context, kItemSendingJobInfo); return 0;
    case 1036: ReadStatusItem(context, kItemCompulsivePolling); return 0;
    case 1037: ReadStatusItem(context, kItemLMStatus); return 0;
    case 1052: ReadStatusItem(context, kItemDualLM); return 0;
    case 1029:  // PrintingJobInfo
        ReadStatusItem(context, kItemPrintingJobInfo);
        ShowJobName(context);
        return 0;
    case 1031:  // PrinterBinConfig
        ReadStatusItem(context, kItemPrinterBinConfig);
        ShowPaperSource(context);
        repaint_picture(context);
        return 0;
    case 1032:  // PrinterOptConfig
        ReadStatusItem(context, kItemPrinterOptConfig);
        repaint_picture(context);
        return 0;
    // DisplayStatusWindow also posts this message when it turns a user's request down. Losing bit
    // 0 hides a visible window, and the forced close skips the test that could otherwise keep it
    // open.
    case PSWM_ITEM_USER_AUTHORITY:
        ReadStatusItem(context, kItemUserAuthority);
        if (!(ItemDword(context, kItemUserAuthority) & 1) && IsWindowVisible(context->main))
            CloseStatusWindow(context->main, 1);
        return 0;
    case 1034:  // PrinterName
        take_new_printer_name(context);
        return 0;
    case 1035:
        take_current_status(context);
        return 0;
    case 1038:  // TonerRemain
        ReadStatusItem(context, kItemTonerRemain);
        // The flag is worked out anew on both 1038 and 1043, since OpenStatusManager, too,
        // computes it from a state where supplies and toner have both been read.
        ComputeColourOutFlag(context);
        ShowTonerStates(context);
        if (code == kCodePrinting)
            ShowStatusTexts(context);
        layout_when_visible(context);
        return 0;
    case 1041: ReadStatusItem(context, kItemErrCoverOpen); repaint_picture(context); return 0;
    case 1042: ReadStatusItem(context, kItemErrPaperJam); repaint_picture(context); return 0;
    case 1043:  // ErrSupplies
        ReadStatusItem(context, kItemErrSupplies);
        ComputeColourOutFlag(context);
        ShowTonerStates(context);
        if (supplies_code(code)) {
            ShowStatusTexts(context);
            repaint_picture(context);
        } else if (code == kCodePrinting) {
            ShowStatusTexts(context);
        }
        layout_when_visible(context);
        return 0;
    case 1044:  // ErrPeriodicChange
        ReadStatusItem(context, kItemErrPeriodicChange);
        if (supplies_code(code)) {
            ShowStatusTexts(context);
            repaint_picture(context);
        }
        return 0;
    case 1046:  // CurrentFeeder
        if (paper_code(code)) {
            ShowPaperSource(context);
            repaint_picture(context);
        }
        return 0;
    case 1047:  // ErrNoPaper2
        if (paper_code(code)) {
            ShowStatusTexts(context);
            ShowPaperSource(context);
            repaint_picture(context);
        }
        return 0;
    case 1050:
    case 1051:
    case 1059:
        ReadStatusItem(context, message == 1050 ? kItemErrHWError : message == 1051 ? kItemErrHWErrorDetail
                                                                                  : kItemPrinterExtConfig);
        ShowStatusTexts(context);
        return 0;
    case PSWM_REFRESH_DONE:
        // Finishing comes before the posts because it clears refresh_pending and releases the
        // mutex. The 1035 posted below may then ask for another refresh, which it could not do
        // while this one was still pending.
        FinishStatusRefresh(context);
        [[fallthrough]];
    case PSWM_REFRESH_ALL:
        // The messages are posted, not handled in place, so each goes through its own case above,
        // reads its value again and redraws, with the current status last.
        PostMessageW(context->main, 1038, wparam, lparam);
        PostMessageW(context->main, 1031, wparam, lparam);
        PostMessageW(context->main, 1035, wparam, lparam);
        return 0;
    default:
        return DefWindowProcW(context->main, message, wparam, lparam);
    }
}

