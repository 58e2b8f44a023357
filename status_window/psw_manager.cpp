// The status-manager client: binding "QOTRAZ.DLL", the window's copy of the status items,
// reading values, notifications and the "RefreshStatus" request under the polling mutex.
#include <cstdlib>
#include <cstring>
#include <string>

#include "status_window/psw_context.h"

namespace {

constexpr WCHAR kManagerLibrary[] = u"QOTRAZ.DLL";
// A named mutex is shared with other processes that open the same name, which lets one refresh at
// a time run among them.
constexpr WCHAR kPollingMutex[] = u"TKMNPSP:PollingMutex";
constexpr WCHAR kRefreshRequest[] = u"RefreshStatus";
constexpr DWORD kManagerMode = 3;
constexpr WORD kNotificationGroup = 1;
// Makes ReadStatusItem ask the manager for the size before each read, as for the queues.
constexpr int kVariableSize = -1;

// The values the window follows: index, name, size, message, group, refresh mask.
struct StatusItemRow {
    // Equals the row's position and its StatusItemIndex value. The items are addressed by that
    // enum, so a new row needs its enum entry at the same place; the static_assert compares just
    // the counts.
    WORD index;
    // At most 66 characters, as StatusItem::name holds 67 with the terminator.
    const WCHAR* name;
    int size;
    UINT message;
    WORD group;
    // Tested bit by bit against the mask given to RequestStatusRefresh; 0 keeps the value out of
    // refresh requests.
    WORD refresh_mask;
};
// clang-format off
static const StatusItemRow kStatusItemTable[] = {
    // index  name                  size            message group refresh
    {0,  u"Port",               516,           1025, 1, 0},
    {1,  u"PrinterExtStatus",   4,             1026, 1, 3},
    {2,  u"SpoolerQueue",       kVariableSize, 1027, 1, 0},
    {3,  u"SendingJobInfo",     580,           1028, 1, 0},
    {4,  u"PrintingJobInfo",    584,           1029, 1, 0},
    {5,  u"PrinterQueue",       kVariableSize, 1030, 1, 0},
    {6,  u"PrinterBinConfig",   kVariableSize, 1031, 1, 0},
    {7,  u"PrinterOptConfig",   kVariableSize, 1032, 1, 0},
    {8,  u"UserAuthority",      4,             1033, 1, 0},
    {9,  u"PrinterName",        520,           1034, 1, 0},
    {10, u"CurrentStatus",      24,            1035, 1, 3},
    {11, u"CompulsivePolling",  4,             1036, 1, 0},
    {12, u"LMStatus",           4,             1037, 1, 0},
    {13, u"TonerRemain",        4,             1038, 1, 0},
    {14, u"ErrCoverOpen",       4,             1041, 1, 0},
    {15, u"ErrPaperJam",        4,             1042, 1, 0},
    {16, u"ErrSupplies",        4,             1043, 1, 0},
    {17, u"ErrPeriodicChange",  4,             1044, 1, 0},
    {18, u"CurrentFeeder",      4,             1046, 1, 0},
    {19, u"ErrNoPaper2",        8,             1047, 1, 0},
    {20, u"ErrHWError",         4,             1050, 1, 0},
    {21, u"ErrHWErrorDetail",   4,             1051, 1, 0},
    {22, u"DualLM",             4,             1052, 1, 0},
    {23, u"SpoolerStatus",      4,             1053, 1, 3},
    {24, u"PrinterExtConfig",   4,             1059, 1, 0},
};
// clang-format on
static_assert(sizeof kStatusItemTable / sizeof kStatusItemTable[0] == kItemCount);

// The byte size of a buffer read before, kept in front of it.
struct ItemBuffer {
    std::size_t size;
    BYTE bytes[1];
};

// Returns a zero-filled buffer, or null without memory. The pointer is to the bytes behind the
// size, so it must be released with free_buffer and not with free. With an 8-byte size_t, a 4-byte
// value takes a block of 12 and the caller gets its address plus 8. Size 0 still gives a valid
// pointer, with 0 recorded.
BYTE* new_buffer(std::size_t size)
{
    auto* made = static_cast<ItemBuffer*>(std::calloc(1, offsetof(ItemBuffer, bytes) + (size > 0 ? size : 1)));
    if (made == nullptr)
        return nullptr;
    made->size = size;
    return made->bytes;
}

// Steps back from the bytes to the start of the block that calloc returned. Null is accepted.
void free_buffer(BYTE* bytes)
{
    if (bytes != nullptr)
        std::free(reinterpret_cast<BYTE*>(bytes) - offsetof(ItemBuffer, bytes));
}

// The pointer must come from new_buffer and must not be null; ItemBytes tests that first.
std::size_t buffer_size(const BYTE* bytes)
{
    return reinterpret_cast<const ItemBuffer*>(bytes - offsetof(ItemBuffer, bytes))->size;
}

template <typename Function>
bool bind(HMODULE module, const char* name, Function& out)
{
    out = win32::proc_as<Function>(GetProcAddress(module, name));
    return out != nullptr;
}

}  // namespace

// The table is copied because each window keeps its own buffers and cookies. calloc starts these
// as null and 0 and leaves one zeroed element after the last item. The caller frees the result
// through FreeStatusItems.
StatusItem* CopyStatusItemTable()
{
    auto* items = static_cast<StatusItem*>(std::calloc(kItemCount + 1, sizeof(StatusItem)));
    if (items == nullptr)
        return nullptr;
    for (int i = 0; i < kItemCount; ++i) {
        const StatusItemRow& row = kStatusItemTable[i];
        StatusItem& item = items[i];
        item.index = row.index;
        // The terminator is not copied; the zeroed memory supplies it.
        std::memcpy(item.name, row.name, std::char_traits<char16_t>::length(row.name) * sizeof(WCHAR));
        item.size = row.size;
        item.message = row.message;
        item.group = row.group;
        item.refresh_mask = row.refresh_mask;
    }
    return items;
}

// Can be called twice: the pointer is cleared, and ItemBytes then reports no value.
void FreeStatusItems(StatusWindowContext* context)
{
    if (context->items == nullptr)
        return;
    for (int i = 0; i < kItemCount; ++i)
        free_buffer(context->items[i].buffer);
    std::free(context->items);
    context->items = nullptr;
}

// The item keeps ownership of the bytes. A later successful ReadStatusItem of the same index frees
// them, so callers must not hold the pointer across one.
const BYTE* ItemBytes(const StatusWindowContext* context, int index, std::size_t* size)
{
    const BYTE* bytes = context->items != nullptr ? context->items[index].buffer : nullptr;
    *size = bytes != nullptr ? buffer_size(bytes) : 0;
    return bytes;
}

// Gives 0 when the value is missing or too short, so 0 can't be told from a real zero. An offset
// of 12 in the 24-byte "CurrentStatus" needs 16 bytes and passes. Copying avoids any demand on
// alignment.
DWORD ItemDword(const StatusWindowContext* context, int index, std::size_t offset)
{
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, index, &size);
    DWORD value = 0;
    if (bytes != nullptr && size >= offset + sizeof value)
        std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Returns 0, or 1 when the library does not load. The ten required functions give 2 to 11: a
// missing "SetReqPrinterStatusMsgW", the fifth, gives 6. The order of the tests is therefore part
// of the result and must stay.
int LoadStatusManager(StatusWindowContext* context)
{
    StatusManagerBinding& m = context->manager;
    m.module = LoadLibraryW(kManagerLibrary);
    if (m.module == nullptr)
        return 1;
    // A missing entry point gives its place in this order, from 2.
    int result = 2;
    if (!bind(m.module, "OpenManagerExW", m.open_manager))
        return result;
    ++result;
    if (!bind(m.module, "CloseManager", m.close_manager))
        return result;
    ++result;
    if (!bind(m.module, "GetPrinterStatusW", m.get_status))
        return result;
    ++result;
    if (!bind(m.module, "SetPrinterStatusDirectW", m.set_status_direct))
        return result;
    ++result;
    if (!bind(m.module, "SetReqPrinterStatusMsgW", m.request_status))
        return result;
    ++result;
    if (!bind(m.module, "ResSetPrinterStatus", m.finish_request))
        return result;
    ++result;
    if (!bind(m.module, "UpdatePrinterStatusW", m.update_status))
        return result;
    ++result;
    if (!bind(m.module, "SetNotificationMsgW", m.notify_one))
        return result;
    ++result;
    if (!bind(m.module, "SetNotificationMsgExW", m.notify_many))
        return result;
    ++result;
    if (!bind(m.module, "KillNotificationMsg", m.kill_notification))
        return result;
    // Its absence is not an error, so set_hklm_value may be null and has to be tested before use.
    bind(m.module, "RegSetValueHKLM", m.set_hklm_value);
    return 0;
}

int OpenStatusManager(StatusWindowContext* context)
{
    StatusManagerBinding& m = context->manager;
    // 16 lies outside the 1 to 11 of LoadStatusManager, so the host can tell a failed opening from
    // a failed binding.
    if (m.open_manager(context->printer, nullptr, kManagerMode, &m.handle) != 0 || m.handle == nullptr)
        return 16;
    // Registering before the first reads means that a change during them still arrives as a
    // message and is read again later.
    RegisterItemNotifications(context, kNotificationGroup);
    ReadStatusItem(context, kItemPrinterName);
    ReadStatusItem(context, kItemCurrentStatus);
    // The row can be looked up only after "CurrentStatus" has been read.
    LookUpStatusRow(context);
    ReadStatusItem(context, kItemPort);
    UpdateWatchState(context);
    for (int index : {int{kItemSendingJobInfo}, int{kItemPrintingJobInfo}})
        if (context->items[index].buffer == nullptr) {
            // These two are not read here. They start as zeroes of their full size, 580 and 584
            // bytes, until messages 1028 and 1029 have them read.
            context->items[index].buffer = new_buffer(static_cast<std::size_t>(context->items[index].size));
            if (context->items[index].buffer == nullptr)
                return 2;
        }
    // Both queues have to be there before the counts are set from them.
    ReadStatusItem(context, kItemPrinterQueue);
    ReadStatusItem(context, kItemSpoolerQueue);
    SetJobCounts(context);
    // Supplies and toner are read in this loop so that the colour flag below finds both.
    for (int index : {kItemCompulsivePolling, kItemLMStatus, kItemErrSupplies, kItemTonerRemain})
        ReadStatusItem(context, index);
    ComputeColourOutFlag(context);
    for (int index : {kItemErrPeriodicChange, kItemPrinterBinConfig, kItemPrinterOptConfig, kItemUserAuthority,
                      kItemErrHWError, kItemErrHWErrorDetail, kItemErrCoverOpen, kItemDualLM, kItemSpoolerStatus,
                      kItemPrinterExtConfig})
        ReadStatusItem(context, index);
    // The pop-up rules run last, when the values above have been read or have fallen back to
    // zeroes.
    ApplyPopUpRules(context);
    return 0;
}

// Returns 0 when the item has a new value, 1 without an open manager, 2 without memory, and
// otherwise the manager's last error. Many callers ignore the result and rely on the earlier
// value, or zeroes, still being there.
int ReadStatusItem(StatusWindowContext* context, int index)
{
    StatusManagerBinding& m = context->manager;
    StatusItem& item = context->items[index];
    if (m.handle == nullptr || m.get_status == nullptr)
        return 1;
    int result = 1;
    // A second attempt helps the variable sizes: if a queue needs 200 bytes when asked and 300
    // when read, the read can fail, and the next round asks for the size again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = static_cast<DWORD>(item.size);
        if (item.size == kVariableSize) {
            DWORD needed = 0;
            m.get_status(m.handle, item.name, nullptr, 0, &needed);
            size = needed;
        }
        BYTE* fresh = new_buffer(size);
        if (fresh == nullptr)
            return 2;
        // On the first read the item gets a zeroed placeholder, which stays if the read fails.
        // Readers then see 0, and tests for a null buffer don't repeat the request.
        if (item.buffer == nullptr)
            item.buffer = new_buffer(size);
        DWORD needed = 0;
        result = m.get_status(m.handle, item.name, fresh, size, &needed);
        if (result == 0) {
            // The old bytes are released only after the manager has filled the new ones.
            free_buffer(item.buffer);
            item.buffer = fresh;
            return 0;
        }
        free_buffer(fresh);  // the item keeps what it last read
    }
    return result;
}

// Registers the items of one group in a single call, which needs an open manager. The names are
// joined as "Port;PrinterExtStatus;..." and messages[] follows the same order, which pairs each
// name with its number. Returns 1 for a group without items.
int RegisterItemNotifications(StatusWindowContext* context, WORD group)
{
    StatusManagerBinding& m = context->manager;
    std::u16string names;
    UINT messages[kItemCount];
    DWORD count = 0;
    for (int i = 0; i < kItemCount; ++i)
        if (context->items[i].group == group) {
            names += context->items[i].name;
            names += u';';
            messages[count++] = context->items[i].message;
        }
    if (count == 0)
        return 1;
    names.pop_back();
    // Groups count from 1 and there are three cookies, so the group must be 1 to 3.
    DWORD& cookie = m.group_cookies[group - 1];
    // An earlier registration is ended first; otherwise its cookie would be overwritten and could
    // no longer be cancelled.
    if (cookie != 0) {
        m.kill_notification(m.handle, cookie);
        cookie = 0;
    }
    return m.notify_many(m.handle, count, names.c_str(), context->main, messages, &cookie);
}

void KillItemNotifications(StatusWindowContext* context)
{
    StatusManagerBinding& m = context->manager;
    if (m.handle == nullptr || m.kill_notification == nullptr)
        return;
    // Cookies are cleared as they are cancelled, so a second call finds nothing to do.
    for (DWORD& cookie : m.group_cookies)
        if (cookie != 0) {
            m.kill_notification(m.handle, cookie);
            cookie = 0;
        }
    for (int i = 0; i < kItemCount; ++i)
        if (context->items[i].cookie != 0) {
            m.kill_notification(m.handle, static_cast<DWORD>(context->items[i].cookie));
            context->items[i].cookie = 0;
        }
}

// Asks the manager to renew the items whose refresh_mask shares a bit with `mask`. A 0 means
// started or skipped, 1 that no item matched, and other values come from the manager. After a
// start the mutex stays held until FinishStatusRefresh, which must run on the same thread, because
// a mutex can be released only by the thread that owns it.
int RequestStatusRefresh(StatusWindowContext* context, WORD mask)
{
    StatusManagerBinding& m = context->manager;
    // Created on first use without taking ownership, then kept for later requests.
    if (context->polling_mutex == nullptr)
        context->polling_mutex = CreateMutexW(nullptr, FALSE, kPollingMutex);
    if (context->polling_mutex == nullptr || m.handle == nullptr)
        return 0;
    // Another window or the setting utility asking already: skip. An abandoned mutex is ours.
    const DWORD taken = WaitForSingleObject(context->polling_mutex, 0);
    if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED)
        return 0;
    std::u16string list;
    // Masks 1 and 2 both select the three rows with mask 3 and give
    // "PrinterExtStatus;CurrentStatus;SpoolerStatus".
    for (int i = 0; i < kItemCount; ++i)
        if (context->items[i].refresh_mask & mask) {
            if (!list.empty())
                list += u';';
            list += context->items[i].name;
        }
    // A thread that already owns a mutex gets it again at once, so the wait above does not stop a
    // second request from this window. refresh_pending does, and the extra ownership is given back
    // here.
    if (list.empty() || context->refresh_pending) {
        ReleaseMutex(context->polling_mutex);
        return list.empty() ? 1 : 0;
    }
    // Set before the call, so that the request already counts as pending if its answer is handled
    // early; a failure takes it back.
    context->refresh_pending = 1;
    // The size is in bytes and includes the terminator: the 44 characters of the list above make
    // 45 * 2 = 90.
    const DWORD size = static_cast<DWORD>((list.size() + 1) * sizeof(WCHAR));
    const int result = m.request_status(m.handle, kRefreshRequest, reinterpret_cast<const BYTE*>(list.c_str()), size,
                                        context->main, PSWM_REFRESH_DONE, &m.refresh_cookie);
    if (result != 0) {
        context->refresh_pending = 0;
        ReleaseMutex(context->polling_mutex);
        return result;
    }
    // A manager that never answers must not keep every refresh of the desktop waiting.
    SetTimer(context->main, kRefreshGiveUpTimer, kRefreshGiveUpMs, nullptr);
    return 0;
}

void FinishStatusRefresh(StatusWindowContext* context)
{
    StatusManagerBinding& m = context->manager;
    // Without a pending request this thread does not hold the mutex, so there is nothing to
    // release.
    if (!context->refresh_pending)
        return;
    KillTimer(context->main, kRefreshGiveUpTimer);
    LONG result = 0;
    // The cookie is given back to the manager before the mutex lets another window begin its own
    // request.
    if (m.refresh_cookie != 0)
        m.finish_request(m.handle, m.refresh_cookie, &result);
    m.refresh_cookie = 0;
    context->refresh_pending = 0;
    ReleaseMutex(context->polling_mutex);
}

void GiveUpStatusRefresh(StatusWindowContext* context)
{
    // Giving up takes the same steps as a normal end. An answer that still comes later finds
    // refresh_pending at 0 and releases nothing twice.
    FinishStatusRefresh(context);
}
