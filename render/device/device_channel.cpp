// The device channel: modes, the write buffer, the spooler and file destinations.
#include "render/device/device_channel.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_messages.h"
#include "platform/ui/window.h"
#include "platform/win32/resource.h"
#include "render/base/file_access.h"
#include "render/base/spooler_access.h"

namespace {

// Gathers small writes in a buffer and sends them to the spooler, the page store, a file, or
// spooler and file together. The mode field decides the destination at the moment of sending, not
// of writing, so a change of mode, handle or file has to flush first or the gathered bytes go to
// the wrong place. Writes pass from chan_Write through chan_Flush to send, which splits them by
// mode. The opening functions set the handles that send relies on, and the closing ones flush
// before they let go of them.
constexpr WORD kTableStep = 16;
constexpr int kCaptionChars = 15;
constexpr int kTextChars = 255;

bool valid_mode(WORD mode)
{
    return mode <= CHAN_SPOOLER_AND_FILE;
}

bool sends_to_spooler(WORD mode)
{
    return mode == CHAN_SPOOLER || mode == CHAN_SPOOLER_AND_FILE;
}

bool writes_to_file(WORD mode)
{
    return mode == CHAN_FILE || mode == CHAN_SPOOLER_AND_FILE;
}

// The box of a file write that failed: OK (true) tries again, Cancel gives up.
bool ask_retry(const DeviceChannel* channel)
{
    // Both buffers start zeroed, so without a message id the box has an empty text.
    WCHAR caption[kCaptionChars + 1] = {};
    WCHAR text[kTextChars + 1] = {};
    LoadStringW(channel->module, CHAN_STR_CAPTION, caption, kCaptionChars + 1);
    if (channel->message_id != 0)
        LoadStringW(channel->module, channel->message_id, text, kTextChars + 1);
    return ShowMessage(GetActiveWindow(), text, caption, MB_SETFOREGROUND | MB_ICONINFORMATION | MB_OKCANCEL) == IDOK;
}

// Writes to the file of modes 3 and 4. After a failure OK goes on with the bytes not yet
// written, at the place they belong, so a write that failed part-way leaves nothing twice.
int write_file(DeviceChannel* channel, const BYTE* bytes, DWORD length)
{
    // A move by 0 only reads the current position, the base for placing a retry.
    LARGE_INTEGER stay{};
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(channel->file, stay, &start, FILE_CURRENT))
        return -1;
    DWORD done = 0;
    for (;;) {
        DWORD written = 0;
        const BOOL ok = file_Write(channel->file, bytes + done, length - done, &written);
        // Counts bytes also from a failed write: if 60 of 100 got out, the retry starts at start +
        // 60 with the remaining 40.
        done += written;
        if (ok && done == length)
            return 0;
        // A short write that reports success asks as well. On Cancel the bytes already written
        // stay in the file.
        if (!ask_retry(channel))
            return -1;
        LARGE_INTEGER at;
        at.QuadPart = start.QuadPart + done;
        SetFilePointerEx(channel->file, at, nullptr, FILE_BEGIN);
    }
}

// Sends bytes by the mode, past the buffer.
int send(DeviceChannel* channel, const BYTE* bytes, DWORD length)
{
    if (channel->mode == CHAN_PAGE_STORE)
        return chan_AppendRaw(channel, length, bytes) < 0 ? -1 : 0;
    // In mode 4 the file still gets its copy when the spooler fails; either failure makes the
    // answer -1.
    int result = 0;
    if (sends_to_spooler(channel->mode)) {
        DWORD sent = 0;
        if (!spl_Write(channel->spooler, bytes, length, &sent) || sent != length)
            result = -1;
    }
    if (writes_to_file(channel->mode) && write_file(channel, bytes, length) != 0)
        result = -1;
    return result;
}

void close_file(DeviceChannel* channel)
{
    if (channel->file != INVALID_HANDLE_VALUE)
        file_Close(channel->file);
    channel->file = INVALID_HANDLE_VALUE;
}

}  // namespace

DeviceChannel* chan_Create(HMODULE module)
{
    // Zeroed memory already means mode 0, no spooler handle, an empty buffer and message id 0.
    auto* channel = static_cast<DeviceChannel*>(std::calloc(1, sizeof(DeviceChannel)));
    if (!channel)
        return nullptr;
    channel->module = module;
    // The mark for no file is not zero, so it has to be set by hand; the open functions refuse any
    // other value.
    channel->file = INVALID_HANDLE_VALUE;
    arr_Init(&channel->page_slots, kPageSlotBytes, kTableStep);
    arr_Init(&channel->page_table, kPageEntryBytes, kTableStep);
    // The record must be set up before chan_Reset, which calls tmpf_Delete on it.
    tmpf_Init(&channel->page_store, 0, module);
    chan_Reset(channel);
    return channel;
}

int chan_Reset(DeviceChannel* channel)
{
    if (!channel)
        return -1;
    // Clears the whole capacity, not just entries in use, and keeps the blocks for the next
    // document.
    for (EntryArray* table : {&channel->page_slots, &channel->page_table})
        if (table->entries)
            std::memset(table->entries, 0, DWORD{table->capacity} * table->entry_size);
    channel->first_page = 0;
    channel->pages_stored = 0;
    channel->blocks = BlockStore{};
    tmpf_Delete(&channel->page_store);  // a store left open loses its file with its record
    return 0;
}

int chan_Release(DeviceChannel* channel)
{
    if (!channel)
        return -1;
    arr_Free(&channel->page_slots);
    arr_Free(&channel->page_table);
    return chan_Reset(channel);
}

int chan_Destroy(DeviceChannel* channel)
{
    if (!channel)
        return -1;
    int result = 0;
    // A failed close only changes the answer; the channel is freed in any case and must not be
    // used again.
    if (chan_IsOpen(channel) && chan_Close(channel) != 0)
        result = -1;
    // Catches a file that chan_Close did not see, as when one was opened without a spooler handle.
    close_file(channel);
    chan_Release(channel);
    std::free(channel);
    return result;
}

int chan_OpenSpooler(DeviceChannel* channel, HANDLE printer)
{
    if (!channel || !spl_IsHandle(printer))
        return -1;
    tmpf_Delete(&channel->page_store);
    tmpf_Init(&channel->page_store, 1, channel->module);
    channel->spooler = printer;
    channel->mode = CHAN_SPOOLER;
    // Bytes gathered earlier are dropped here, not sent.
    channel->buffered = 0;
    return 0;
}

int chan_OpenSpoolJob(DeviceChannel* channel, HANDLE printer, const WCHAR* document_name)
{
    if (!channel)
        return -1;
    // The job is opened before anything changes, so a failure leaves the channel as it was.
    HANDLE job = spl_OpenRawJob(printer, document_name);
    if (!job)
        return -1;
    // What was gathered for the handle held so far goes there first.
    chan_Flush(channel);
    // The handle held before is replaced without being closed here.
    channel->spooler = job;
    channel->mode = CHAN_SPOOLER;
    return 0;
}

bool chan_IsOpen(const DeviceChannel* channel)
{
    return channel && spl_IsHandle(channel->spooler);
}

int chan_Write(DeviceChannel* channel, DWORD length, const void* bytes)
{
    if (!channel || channel->mode == CHAN_CLOSED || !valid_mode(channel->mode))
        return -1;
    if (length == 0)
        return 0;
    // The length comes back as an int, so it may not exceed the largest one; this also keeps the
    // sum below from wrapping.
    if (!bytes || length > 0x7FFFFFFF)
        return -1;
    // With 2000 bytes buffered, 48 more fill the buffer exactly, while 49 cause a flush and are
    // then sent directly.
    if (channel->buffered + length <= kChannelBufferBytes) {
        std::memcpy(channel->buffer + channel->buffered, bytes, length);
        channel->buffered += length;
        return static_cast<int>(length);
    }
    // The older bytes go first to keep the order. The new ones are sent even if this fails, but
    // the answer is then -1.
    const int flushed = chan_Flush(channel);
    const int sent = send(channel, static_cast<const BYTE*>(bytes), length);
    return flushed == 0 && sent == 0 ? static_cast<int>(length) : -1;
}

int chan_Flush(DeviceChannel* channel)
{
    if (!channel || channel->mode == CHAN_CLOSED || !valid_mode(channel->mode))
        return -1;
    if (channel->buffered == 0)
        return 0;
    const DWORD length = channel->buffered;
    // Emptied before sending, so bytes of a failed send are not repeated by the next flush.
    channel->buffered = 0;
    return send(channel, channel->buffer, length);
}

int chan_SetMode(DeviceChannel* channel, WORD mode)
{
    if (!channel || !valid_mode(channel->mode) || !valid_mode(mode))
        return -1;
    // Flushes under the old mode. A closed channel skips this because chan_Flush would answer -1
    // for it.
    const int flushed = channel->mode == CHAN_CLOSED ? 0 : chan_Flush(channel);
    // The switch takes place even when the flush failed.
    channel->mode = mode;
    return flushed;
}

int chan_OpenFile(DeviceChannel* channel, const WCHAR* path, DWORD* out_size, DWORD flags)
{
    if (!channel || channel->file != INVALID_HANDLE_VALUE)
        return -1;
    const HANDLE file = file_Open(path, flags);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    // Gives the size and also leaves the pointer at the end, so that writes append.
    const DWORD size = file_SeekEnd(file);
    if (size == INVALID_SET_FILE_POINTER) {
        file_Close(file);
        return -1;
    }
    if (out_size)
        *out_size = size;
    // The mode changes before the file is stored, so gathered bytes still go to the earlier
    // destination.
    chan_SetMode(channel, CHAN_FILE);
    channel->file = file;
    return 0;
}

int chan_CloseFile(DeviceChannel* channel, DWORD* out_size)
{
    if (!channel || channel->file == INVALID_HANDLE_VALUE)
        return -1;
    // Flushed before the size is taken, so that the size includes the buffered bytes.
    const int flushed = chan_Flush(channel);
    const DWORD size = file_SeekEnd(channel->file);
    if (out_size)
        *out_size = size;
    // The file is given up and mode 1 set even if the flush or the size failed; only the answer
    // tells.
    channel->mode = CHAN_SPOOLER;
    close_file(channel);
    return flushed == 0 && size != INVALID_SET_FILE_POINTER ? 0 : -1;
}

int chan_StartFileCopy(DeviceChannel* channel, const WCHAR* path)
{
    if (!channel || channel->mode != CHAN_SPOOLER || channel->file != INVALID_HANDLE_VALUE)
        return -1;
    const HANDLE file = file_Open(path, FILE_OPEN_CREATE);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    // What was gathered for the spooler alone goes there first.
    const int flushed = chan_Flush(channel);
    channel->file = file;
    channel->mode = CHAN_SPOOLER_AND_FILE;
    // A -1 from the flush still leaves the copy running in mode 4, to be ended by
    // chan_EndFileCopy.
    return flushed;
}

int chan_EndFileCopy(DeviceChannel* channel)
{
    if (!channel || channel->mode != CHAN_SPOOLER_AND_FILE)
        return -1;
    // Must run in mode 4, so that the last bytes reach both the spooler and the copy.
    const int flushed = chan_Flush(channel);
    channel->mode = CHAN_SPOOLER;
    close_file(channel);
    return flushed;
}

int chan_Close(DeviceChannel* channel)
{
    if (!channel)
        return -1;
    int result = 0;
    // The file modes end first; both endings fall back to mode 1, and the flush below then runs in
    // that mode.
    if (channel->mode == CHAN_FILE)
        result |= chan_CloseFile(channel, nullptr);
    else if (channel->mode == CHAN_SPOOLER_AND_FILE)
        result |= chan_EndFileCopy(channel);
    if (channel->mode != CHAN_CLOSED)
        result |= chan_Flush(channel);
    // Without a spooler handle the answer is -1, yet the channel is still put into mode 0.
    if (!spl_IsHandle(channel->spooler))
        result = -1;
    channel->spooler = nullptr;
    channel->mode = CHAN_CLOSED;
    channel->buffered = 0;
    return result ? -1 : 0;
}

int chan_EndSpoolJob(DeviceChannel* channel)
{
    if (!channel || !spl_IsHandle(channel->spooler))
        return -1;
    const int flushed = channel->mode == CHAN_CLOSED ? 0 : chan_Flush(channel);
    channel->mode = CHAN_CLOSED;
    // When this fails the handle is kept and the call can be repeated; the mode is already 0, so
    // the repeat skips the flush.
    if (!spl_EndRawJob(channel->spooler))
        return -1;
    channel->spooler = nullptr;
    return flushed;
}

bool chan_IsStoreReady(const DeviceChannel* channel)
{
    return channel && tmpf_IsOpen(&channel->page_store) == 1;
}

int chan_AppendRaw(DeviceChannel* channel, DWORD length, const void* bytes)
{
    // Seeks to the end on each append, so it does not matter where earlier reads or writes left
    // the position.
    if (!chan_IsStoreReady(channel) || tmpf_SeekEnd(&channel->page_store) < 0)
        return -1;
    return tmpf_Write(&channel->page_store, bytes, length);
}
