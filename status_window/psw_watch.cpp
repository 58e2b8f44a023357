// The job counts of both queues and whether the printer is watched at all.
#include <cstring>

#include "status_window/psw_context.h"

namespace {

constexpr std::size_t kJobEntrySize = 580;
constexpr std::size_t kJobUserOffset = 512;
// (580 - 512) / 2 gives 34 characters, the most a name can fill in an entry.
constexpr std::size_t kJobUserChars = (kJobEntrySize - kJobUserOffset) / sizeof(WCHAR);
constexpr DWORD kPortInUse = 0x1 | 0x2 | 0x4;  // "PrinterExtStatus": the monitor has the port
constexpr DWORD kWord4Watched = 0x8;             // status word 4 (index 3 in code)

WCHAR fold(WCHAR c)
{
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c;
}

// The user name of an entry, read no further than the entry's own bytes.
bool same_user(const BYTE* entry, const WCHAR* user)
{
    // Stops at the first difference, so the user name is not read past its own terminator even
    // when the entry's name is longer.
    std::size_t i = 0;
    for (; i < kJobUserChars; ++i) {
        WCHAR c;
        std::memcpy(&c, entry + kJobUserOffset + i * sizeof(WCHAR), sizeof c);
        if (fold(c) != fold(user[i]))
            return false;
        if (c == 0)
            return true;
    }
    // All 34 characters matched without a terminator; the names are equal only if the user name
    // ends here too.
    return user[i] == 0;
}

}  // namespace

// The value is a DWORD count followed by entries of 580 bytes. Null or too short input counts as
// no jobs, with own set to 0.
int CountQueueJobs(const BYTE* bytes, std::size_t size, const WCHAR* user, int* own)
{
    *own = 0;
    if (bytes == nullptr || size < sizeof(DWORD))
        return 0;
    DWORD count = 0;
    std::memcpy(&count, bytes, sizeof count);
    // A count larger than the entries the value holds reads only those.
    const std::size_t present = (size - sizeof count) / kJobEntrySize;
    // With 1164 bytes there is room for two entries, so a count of 5 becomes 2.
    if (count > present)
        count = static_cast<DWORD>(present);
    // An empty user name owns nothing; without this test it would match entries whose name is
    // empty.
    for (DWORD i = 0; i < count; ++i)
        if (user[0] != 0 && same_user(bytes + sizeof(DWORD) + i * kJobEntrySize, user))
            ++*own;
    return static_cast<int>(count);
}

// Message 1027 rereads the spooler queue and 1030 the printer queue; other messages only move the
// current counts to the previous ones. Returns 0 if the read fails, and then only the two all-jobs
// counts per queue have been moved.
int UpdateJobCounts(StatusWindowContext* context, UINT message)
{
    JobCounts& j = context->jobs;
    j.all_pq_prev = j.all_pq;
    j.all_sq_prev = j.all_sq;
    const int index = message == 1027 ? kItemSpoolerQueue : message == 1030 ? kItemPrinterQueue : -1;
    if (index >= 0 && ReadStatusItem(context, index) != 0)
        return 0;
    // Must happen before the new counts are stored, or the old and new values could no longer be
    // compared.
    j.own_pq_prev = j.own_pq;
    j.other_pq_prev = j.other_pq;
    j.own_sq_prev = j.own_sq;
    j.other_sq_prev = j.other_sq;
    j.own_total_prev = j.own_total;
    j.all_total_prev = j.all_total;
    if (index >= 0) {
        std::size_t size = 0;
        const BYTE* bytes = ItemBytes(context, index, &size);
        int own = 0;
        const int all = CountQueueJobs(bytes, size, context->user, &own);
        if (index == kItemSpoolerQueue) {
            j.all_sq = all;
            j.own_sq = own;
            j.other_sq = all - own;
        } else {
            j.all_pq = all;
            j.own_pq = own;
            j.other_pq = all - own;
        }
    }
    // Totals span both queues, so they are formed again even though at most one queue changed.
    // LookUpStatusRow relies on own_total.
    j.own_total = j.own_sq + j.own_pq;
    j.all_total = j.all_sq + j.all_pq;
    return 1;
}

// Starts afresh from the queue values already held, without reading them again, and drops the
// previous counts.
void SetJobCounts(StatusWindowContext* context)
{
    JobCounts& j = context->jobs;
    j = JobCounts{};
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, kItemPrinterQueue, &size);
    j.all_pq = CountQueueJobs(bytes, size, context->user, &j.own_pq);
    bytes = ItemBytes(context, kItemSpoolerQueue, &size);
    j.all_sq = CountQueueJobs(bytes, size, context->user, &j.own_sq);
    j.other_pq = j.all_pq - j.own_pq;
    j.other_sq = j.all_sq - j.own_sq;
    j.own_total = j.own_sq + j.own_pq;
    j.all_total = j.all_sq + j.all_pq;
}

void UpdateWatchState(StatusWindowContext* context)
{
    context->watch_state = 0;
    for (int index : {kItemPort, kItemPrinterExtStatus, kItemDualLM, kItemCurrentStatus})
        ReadStatusItem(context, index);
    // Needs the "CurrentStatus" just read, and leaves the status code current for the window.
    LookUpStatusRow(context);
    const DWORD ext = ItemDword(context, kItemPrinterExtStatus);
    const DWORD word4 = ItemDword(context, kItemCurrentStatus, 3 * sizeof(DWORD));
    const bool dual = (ItemDword(context, kItemDualLM) & 1) != 0;
    // Either all three port bits are set, so 0x3 is not enough, or bit 0x8 of word 4 comes
    // together with bit 0 of "DualLM".
    if ((ext & kPortInUse) == kPortInUse || ((word4 & kWord4Watched) && dual)) {
        context->watch_state = 2;
        // The port name is a wide string at offset 4 of "Port".
        std::size_t size = 0;
        const BYTE* port = ItemBytes(context, kItemPort, &size);
        static const WCHAR kUsb[] = u"USB";
        // Only the first three letters count, so "USB001" gives state 1 and other ports keep 2.
        // The size test requires ten bytes before comparing.
        if (port != nullptr && size >= 4 + 3 * sizeof(WCHAR) && std::memcmp(port + 4, kUsb, 3 * sizeof(WCHAR)) == 0)
            context->watch_state = 1;
    }
    // Changes only this one bit, so other reasons for suppression stay as they are.
    if (context->watch_state == 0)
        context->suppression.fetch_or(kSuppressNotWatched);
    else
        context->suppression.fetch_and(~kSuppressNotWatched);
    // A hidden window is left alone; a visible one gets its layout updated, or is closed once the
    // printer is no longer watched.
    if (context->main != nullptr && IsWindowVisible(context->main)) {
        if (context->watch_state != 0)
            UpdateLayoutKind(context, 0);
        else
            SendMessageW(context->main, WM_CLOSE, 0, 0);
    }
}
