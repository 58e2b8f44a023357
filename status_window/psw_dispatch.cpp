// What the window does when the status manager posts that a value changed.
#include <cstring>

#include "status_window/psw_context.h"

namespace {

// LMStatus or CompulsivePolling bit 0: the monitor polls by itself, no refresh is asked for.
bool monitor_polls(StatusWindowContext* context)
{
    if (context->items[kItemLMStatus].buffer == nullptr)
        ReadStatusItem(context, kItemLMStatus);
    if (context->items[kItemCompulsivePolling].buffer == nullptr)
        ReadStatusItem(context, kItemCompulsivePolling);
    return (ItemDword(context, kItemLMStatus) & 1) || (ItemDword(context, kItemCompulsivePolling) & 1);
}

void repaint_picture(StatusWindowContext* context)
{
    if (context->picture != nullptr && IsWindowVisible(context->picture))
        InvalidateRect(context->picture, nullptr, TRUE);
}

void take_new_printer_name(StatusWindowContext* context)
{
    WCHAR old_name[260];
    std::memcpy(old_name, context->printer, sizeof old_name);
    if (ReadStatusItem(context, kItemPrinterName) != 0)
        return;
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, kItemPrinterName, &size);
    WCHAR name[260] = {};
    std::memcpy(name, bytes, std::min(size, sizeof name - sizeof(WCHAR)));
    if (name[0] == 0)
        return;
    std::memcpy(context->printer, name, sizeof name);
    SetCaption(context);
    MovePrinterSettings(context, old_name);
}

}  // namespace

LRESULT DispatchStatusMessage(StatusWindowContext* context, UINT message, WPARAM wparam, LPARAM lparam)
{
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
        if (UpdateJobCounts(context, message)) {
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
    case 1032:  // PrinterOptConfig
        ReadStatusItem(context, message == 1031 ? kItemPrinterBinConfig : kItemPrinterOptConfig);
        repaint_picture(context);
        return 0;
    case PSWM_ITEM_USER_AUTHORITY:
        ReadStatusItem(context, kItemUserAuthority);
        if (!(ItemDword(context, kItemUserAuthority) & 1) && IsWindowVisible(context->main))
            CloseStatusWindow(context->main, 1);
        return 0;
    case 1034:  // PrinterName
        take_new_printer_name(context);
        return 0;
    case 1041: ReadStatusItem(context, kItemErrCoverOpen); repaint_picture(context); return 0;
    case 1042: ReadStatusItem(context, kItemErrPaperJam); repaint_picture(context); return 0;
    case 1035: ReadStatusItem(context, kItemCurrentStatus); UpdateJobCounts(context, message); return 0;
    case 1038: ReadStatusItem(context, kItemTonerRemain); return 0;
    case 1043: ReadStatusItem(context, kItemErrSupplies); return 0;
    case 1044: ReadStatusItem(context, kItemErrPeriodicChange); return 0;
    case 1050: ReadStatusItem(context, kItemErrHWError); return 0;
    case 1051: ReadStatusItem(context, kItemErrHWErrorDetail); return 0;
    case 1059: ReadStatusItem(context, kItemPrinterExtConfig); return 0;
    case 1046:
    case 1047:
        return 0;
    case PSWM_REFRESH_DONE:
        FinishStatusRefresh(context);
        [[fallthrough]];
    case PSWM_REFRESH_ALL:
        PostMessageW(context->main, 1038, wparam, lparam);
        PostMessageW(context->main, 1031, wparam, lparam);
        PostMessageW(context->main, 1035, wparam, lparam);
        return 0;
    default:
        return DefWindowProcW(context->main, message, wparam, lparam);
    }
}
