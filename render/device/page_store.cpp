// The page store: its tables, the block writer and reader over the store's temporary file,
// and the job layer's page-store state.
#include "render/device/page_store.h"

#include <cstddef>
#include <cstring>

#include "render/base/file_access.h"
#include "render/device/device_channel.h"
#include "render/device/page_attributes.h"
#include "render/pdev.h"

namespace {

// Stores pages in a temporary file and reads them back segment by segment. The block store's state
// decides which calls are taken: chan_BeginPage moves it from idle to writing, chan_OpenStoredPage
// from idle to reading, and the page's end or chan_ClosePageReader back to idle. Two tables, for
// extents and for slots of job data, share one index, the page number less the first page. The job
// layer keeps its own flags and page count above this, which must advance together with the
// channel's.
constexpr WORD BLOCKS_IDLE = 0;
constexpr WORD BLOCKS_READING = 1;
constexpr WORD BLOCKS_WRITING = 2;

// Where the parts of a page slot lie.
constexpr DWORD kSlotPaperBytes = 36;
// The offsets follow from the sizes: 36 bytes of paper record, 76 of attributes up to 112, then 4
// of colour kind, 116 in all. The assertions stop the build when a record's size no longer fits.
constexpr DWORD kSlotAttributesAt = 36;
constexpr DWORD kSlotColourKindAt = 112;
static_assert(sizeof(DocumentPaperRecord) == kSlotPaperBytes);
static_assert(kSlotAttributesAt + sizeof(PageAttributeRecord) == kSlotColourKindAt);
static_assert(kSlotColourKindAt + sizeof(DWORD) == kPageSlotBytes);

bool store_ready(const DeviceChannel* channel)
{
    return chan_IsStoreReady(channel);
}

// Writes `length` bytes at `offset` of the store's file.
bool write_at(DeviceChannel* channel, DWORD offset, const void* bytes, DWORD length)
{
    return tmpf_Seek(&channel->page_store, offset) == static_cast<int>(offset) &&
           tmpf_Write(&channel->page_store, bytes, length) == static_cast<int>(length);
}

// Reads exactly `length` bytes at the read position and moves it on.
bool read_at_position(DeviceChannel* channel, void* buffer, DWORD length)
{
    BlockStore& blocks = channel->blocks;
    // The seek is needed because blocks.position is the position that counts: chan_UnreadBlockData
    // moves it without touching the file. Callers advance it after the read.
    return tmpf_Seek(&channel->page_store, blocks.position) == static_cast<int>(blocks.position) &&
           tmpf_Read(&channel->page_store, buffer, length) == static_cast<int>(length);
}

// Room in both tables for the slot and entry of stored page index `index`, the slot cleared.
bool make_room(DeviceChannel* channel, WORD index)
{
    for (EntryArray* table : {&channel->page_slots, &channel->page_table})
        if (index >= arr_Capacity(table) && arr_Grow(table) != 0)
            return false;
    return arr_Clear(&channel->page_slots, index, 0) == 0;
}

// The index of `page` in the tables when it is stored or being stored, else -1.
int slot_index(const DeviceChannel* channel, WORD page)
{
    if (!channel || page < channel->first_page)
        return -1;
    const int index = page - channel->first_page;
    const bool open = channel->blocks.state == BLOCKS_WRITING;
    // With first page 5 and two pages stored, pages 5 and 6 have indexes 0 and 1. Page 7, index 2,
    // is accepted just while it is being written, since pages_stored counts it at chan_EndPage.
    // With nothing stored and nothing open the bound is -1, which refuses index 0.
    if (index > channel->pages_stored - (open ? 0 : 1) || index >= arr_Capacity(&channel->page_slots))
        return -1;
    return index;
}

// Copies part of a page's slot in or out.
int slot_part(PDEV* pdev, WORD page, DWORD at, DWORD length, void* part, bool put)
{
    if (!pdev || !pdev->channel)
        return -1;
    BYTE slot[kPageSlotBytes];
    // The whole slot is fetched, changed in part and put back, because the table takes whole
    // entries; the other parts keep their bytes.
    if (chan_GetPageSlot(pdev->channel, page, sizeof slot, slot) != 0)
        return -1;
    if (!put) {
        std::memcpy(part, slot + at, length);
        return 0;
    }
    std::memcpy(slot + at, part, length);
    return chan_PutPageSlot(pdev->channel, page, sizeof slot, slot);
}

}  // namespace

// ---- Recording ---------------------------------------------------------------------------------

int chan_BeginRecording(DeviceChannel* channel, WORD first_page, WORD slot_size, WORD step)
{
    if (!channel || channel->blocks.state != BLOCKS_IDLE)
        return -1;
    arr_Free(&channel->page_slots);
    arr_Free(&channel->page_table);
    channel->first_page = first_page;
    channel->pages_stored = 0;
    channel->blocks = BlockStore{};
    if (arr_Init(&channel->page_slots, slot_size, step) != 0 || arr_Init(&channel->page_table, kPageEntryBytes, step) != 0 ||
        arr_Alloc(&channel->page_slots, step) != 0 || arr_Alloc(&channel->page_table, step) != 0 ||
        tmpf_Create(&channel->page_store) != 0) {
        arr_Free(&channel->page_slots);
        arr_Free(&channel->page_table);
        return -1;
    }
    return 0;
}

int chan_EndRecording(DeviceChannel* channel)
{
    if (!channel)
        return -1;
    arr_Free(&channel->page_slots);
    arr_Free(&channel->page_table);
    channel->pages_stored = 0;
    channel->blocks = BlockStore{};
    return tmpf_Delete(&channel->page_store);
}

int chan_BeginPage(DeviceChannel* channel, WORD page)
{
    // Pages come in unbroken order. The sum is taken as a DWORD, so first page 0xFFFF plus one
    // stored page is 0x10000, which no WORD equals, rather than page 0. The 0xFFFF bound keeps the
    // count from wrapping in chan_EndPage.
    if (!store_ready(channel) || channel->blocks.state != BLOCKS_IDLE ||
        page != DWORD{channel->first_page} + channel->pages_stored || channel->pages_stored == 0xFFFF)
        return -1;
    const WORD index = channel->pages_stored;
    // The flush comes before the mode changes and before the size is taken, so bytes written
    // earlier stay out of this page's extent.
    if (chan_Flush(channel) < 0 || !make_room(channel, index))
        return -1;
    const DWORD size = tmpf_GetSize(&channel->page_store);
    const StoredPageEntry entry{size, size, -1};
    arr_Put(&channel->page_table, index, &entry);
    channel->blocks = BlockStore{BLOCKS_WRITING, -1, -1, 0, size, 0};
    // Set last: the failures above return with the channel still in its old mode.
    channel->mode = CHAN_PAGE_STORE;
    return 0;
}

int chan_WriteBlock(DeviceChannel* channel, WORD kind, WORD length, const void* payload)
{
    if (!store_ready(channel) || channel->mode != CHAN_PAGE_STORE || channel->blocks.state != BLOCKS_WRITING ||
        (length && !payload))
        return -1;
    // The command bytes written so far go before the block.
    if (chan_Flush(channel) < 0)
        return -1;
    BlockStore& blocks = channel->blocks;
    const DWORD at = tmpf_GetSize(&channel->page_store);
    // The offset is kept as a LONG in blocks.last, where a negative value means no block yet.
    if (at > 0x7FFFFFFF)
        return -1;
    // The previous header was written before its successor's place was known, so its `next` is
    // patched now. A block at 100 with a 56-byte payload ends at 164; after 40 command bytes the
    // new header stands at 204, and the distance 104 goes to offset 100 + 4. The distance thus
    // spans header, payload and the command bytes behind them.
    if (blocks.last >= 0) {
        const LONG distance = static_cast<LONG>(at) - blocks.last;
        if (!write_at(channel, static_cast<DWORD>(blocks.last) + offsetof(StoredBlockHeader, next), &distance,
                      sizeof distance))
            return -1;
    }
    const StoredBlockHeader header{kind, length, 0};
    // The payload needs no seek of its own, because the header's write leaves the file position
    // right behind it.
    if (!write_at(channel, at, &header, sizeof header) ||
        (length && tmpf_Write(&channel->page_store, payload, length) != length))
        return -1;
    blocks.last = static_cast<LONG>(at);
    if (blocks.first < 0)
        blocks.first = blocks.last;
    blocks.end = at + sizeof header + length;
    return blocks.end == tmpf_GetSize(&channel->page_store) ? 0 : -1;
}

int chan_EndPage(DeviceChannel* channel)
{
    if (!channel)
        return -1;
    // Flushed while the channel is still in page-store mode, so the last command bytes fall inside
    // the page. A failure is held back to the return value, and the page is closed and counted all
    // the same.
    const int flushed = chan_Flush(channel);
    if (channel->mode != CHAN_PAGE_STORE || channel->blocks.state != BLOCKS_WRITING)
        return -1;
    const WORD index = channel->pages_stored;
    StoredPageEntry entry;
    arr_Get(&channel->page_table, index, &entry);
    entry.end = tmpf_GetSize(&channel->page_store);
    entry.first_block = channel->blocks.first;
    arr_Put(&channel->page_table, index, &entry);
    channel->blocks = BlockStore{};
    channel->mode = CHAN_SPOOLER;
    // Counted once the block store is idle; from then on slot_index accepts this page as the last
    // stored one.
    ++channel->pages_stored;
    return flushed < 0 ? -1 : 0;
}

int chan_PutPageSlot(DeviceChannel* channel, WORD page, WORD slot_size, const void* slot)
{
    const int index = slot_index(channel, page);
    if (index < 0 || !slot || slot_size != arr_EntrySize(&channel->page_slots))
        return -1;
    arr_Put(&channel->page_slots, static_cast<WORD>(index), slot);
    return 0;
}

int chan_GetPageSlot(DeviceChannel* channel, WORD page, WORD slot_size, void* slot)
{
    const int index = slot_index(channel, page);
    if (index < 0 || !slot || slot_size != arr_EntrySize(&channel->page_slots))
        return -1;
    arr_Get(&channel->page_slots, static_cast<WORD>(index), slot);
    return 0;
}

// ---- Reading -----------------------------------------------------------------------------------

int chan_OpenStoredPage(DeviceChannel* channel, WORD page)
{
    if (!store_ready(channel) || channel->blocks.state != BLOCKS_IDLE || page < channel->first_page ||
        page - channel->first_page >= channel->pages_stored)
        return -1;
    StoredPageEntry entry;
    arr_Get(&channel->page_table, static_cast<WORD>(page - channel->first_page), &entry);
    if (entry.end < entry.start || entry.end > tmpf_GetSize(&channel->page_store))
        return -1;
    BlockStore& blocks = channel->blocks;
    blocks.state = BLOCKS_READING;
    blocks.first = entry.first_block;
    blocks.last = -1;
    blocks.position = entry.start;
    blocks.end = entry.end;
    // Command bytes ahead of the first block form a segment of their own. For a page from 100 to
    // 300 with its first header at 140, the 40 bytes before it must be read before
    // chan_ReadBlockHeader accepts the position.
    blocks.next = entry.first_block >= 0 ? entry.first_block : static_cast<LONG>(entry.end);
    return 0;
}

int chan_ReadBlockHeader(DeviceChannel* channel, StoredBlockHeader* header)
{
    if (!store_ready(channel) || !header || channel->blocks.state != BLOCKS_READING)
        return -1;
    BlockStore& blocks = channel->blocks;
    // The previous segment has to be used up: unread bytes leave the position short of `next` and
    // the call fails.
    if (blocks.position != static_cast<DWORD>(blocks.next) || blocks.position > blocks.end)
        return -1;
    if (blocks.position == blocks.end) {
        blocks.state = BLOCKS_IDLE;
        return STORE_PAGE_END;
    }
    const DWORD at = blocks.position;
    if (blocks.end - at < sizeof *header || !read_at_position(channel, header, sizeof *header))
        return -1;
    // The chain runs forward inside the page; anything else is not a header of ours.
    const DWORD left = blocks.end - at;
    // With the header at 140 and the page ending at 300, `next` may be 0 or 8 to 160. The lower
    // bound keeps the chain from looping or overlapping this header; 160 puts the next position at
    // the page's end.
    if (header->next < 0 || (header->next != 0 && (static_cast<DWORD>(header->next) < sizeof *header ||
                                                   static_cast<DWORD>(header->next) > left)))
        return -1;
    blocks.position = at + sizeof *header;
    blocks.next = header->next ? static_cast<LONG>(at + header->next) : static_cast<LONG>(blocks.end);
    return 0;
}

int chan_ReadBlockData(DeviceChannel* channel, DWORD length, void* buffer)
{
    if (!store_ready(channel) || channel->blocks.state != BLOCKS_READING || (length && !buffer))
        return -1;
    DWORD wanted = chan_BlockDataLeft(channel);
    if (length < wanted)
        wanted = length;
    if (wanted == 0)
        return 0;
    if (wanted > 0x7FFFFFFF || !read_at_position(channel, buffer, wanted))
        return -1;
    channel->blocks.position += wanted;
    return static_cast<int>(wanted);
}

int chan_ReadRaw(DeviceChannel* channel, DWORD length, void* buffer)
{
    if (!store_ready(channel) || channel->blocks.state != BLOCKS_READING || (length && !buffer) ||
        length > chan_BlockDataLeft(channel))
        return -1;
    return chan_ReadBlockData(channel, length, buffer) == static_cast<int>(length) ? static_cast<int>(length) : -1;
}

int chan_UnreadBlockData(DeviceChannel* channel, DWORD length)
{
    // The caller gives back no more than it has read from this segment; the test here is against
    // the start of the file.
    if (!channel || channel->blocks.state != BLOCKS_READING || length > channel->blocks.position)
        return -1;
    channel->blocks.position -= length;
    return 0;
}

DWORD chan_BlockDataLeft(const DeviceChannel* channel)
{
    if (!channel || channel->blocks.state != BLOCKS_READING)
        return 0;
    const BlockStore& blocks = channel->blocks;
    const DWORD limit = static_cast<DWORD>(blocks.next) < blocks.end ? static_cast<DWORD>(blocks.next) : blocks.end;
    return blocks.position < limit ? limit - blocks.position : 0;
}

// ---- The job layer ----------------------------------------------------------------------------

int job_OpenPageStore(PDEV* pdev, WORD first_page, WORD step)
{
    if (!pdev || !pdev->channel || (pdev->job.state.flags & JOB_STARTED) == 0 || pdev->job.state.page_store != 0)
        return -1;
    JobState& state = pdev->job.state;
    if (chan_BeginRecording(pdev->channel, first_page, kPageSlotBytes, step) != 0)
        return -1;
    state.page_store = STORE_OPEN;
    state.first_recorded_page = first_page;
    state.recorded_pages = 0;
    return 0;
}

int job_BeginStoredPage(PDEV* pdev, WORD page, DWORD colour_kind, DWORD parts, int analyse, WORD colour_limit,
                        DWORD option)
{
    // STORE_PARTS is 0x3E and leaves out bit 0, so the parts cannot be mistaken for
    // STORE_PAGE_OPEN.
    if (!pdev || !pdev->channel || pdev->job.state.page_store != STORE_OPEN || parts == 0 || (parts & ~STORE_PARTS))
        return -1;
    JobState& state = pdev->job.state;
    // The attributes are checked first: a colour limit above 15 fails before the channel has begun
    // a page.
    if (job_InitPageAttributes(&state.page_attributes, analyse, colour_limit, option) != 0 ||
        chan_BeginPage(pdev->channel, page) != 0)
        return -1;
    state.page_colour_kind = colour_kind;
    state.page_store = STORE_OPEN | STORE_PAGE_OPEN | parts;
    return 0;
}

int job_EndStoredPage(PDEV* pdev, WORD page)
{
    if (!pdev || !pdev->channel)
        return -1;
    JobState& state = pdev->job.state;
    if ((state.page_store & (STORE_OPEN | STORE_PAGE_OPEN)) != (STORE_OPEN | STORE_PAGE_OPEN))
        return -1;
    // The three results are combined with OR so that a failed slot write does not skip
    // chan_EndPage; a -1 from one of them still shows in the end.
    int result = slot_part(pdev, page, kSlotColourKindAt, sizeof state.page_colour_kind, &state.page_colour_kind, true);
    result |= slot_part(pdev, page, kSlotAttributesAt, sizeof state.page_attributes, &state.page_attributes, true);
    result |= chan_EndPage(pdev->channel);
    // Done on failure too, so that job_ClosePageStore does not go on refusing for an open page.
    state.page_store = STORE_OPEN;
    ++state.recorded_pages;
    return result ? -1 : 0;
}

int job_EndStoredPageIfOpen(PDEV* pdev)
{
    if (!pdev)
        return -1;
    if ((pdev->job.state.page_store & STORE_PAGE_OPEN) == 0)
        return 0;
    // The open page is the one after those counted: first page 5 with two recorded gives page 7.
    return job_EndStoredPage(pdev, static_cast<WORD>(pdev->job.state.first_recorded_page + pdev->job.state.recorded_pages));
}

int job_ClosePageStore(PDEV* pdev)
{
    if (!pdev)
        return -1;
    JobState& state = pdev->job.state;
    if ((state.page_store & STORE_OPEN) == 0)
        return 0;
    // Other bits beside STORE_OPEN mean a page is still open; job_EndStoredPageIfOpen has to come
    // first.
    if (state.page_store != STORE_OPEN)
        return -1;
    state.page_store = 0;
    return pdev->channel ? chan_EndRecording(pdev->channel) : 0;
}

int job_PutPageSlot(PDEV* pdev, WORD page)
{
    if (!pdev)
        return -1;
    return slot_part(pdev, page, 0, kSlotPaperBytes, &pdev->job.placement.document_paper, true);
}

int job_GetPageSlot(PDEV* pdev, WORD page, SheetPlacement* placement)
{
    if (!pdev || !placement)
        return -1;
    return slot_part(pdev, page, 0, kSlotPaperBytes, &placement->document_paper, false);
}

int job_GetStoredPageAttributes(PDEV* pdev, WORD page, DWORD* colour_kind, PageAttributeRecord* attributes)
{
    if (!pdev || !colour_kind || !attributes)
        return -1;
    if (slot_part(pdev, page, kSlotColourKindAt, sizeof *colour_kind, colour_kind, false) != 0 ||
        slot_part(pdev, page, kSlotAttributesAt, sizeof *attributes, attributes, false) != 0)
        return -1;
    return 0;
}

int chan_ClosePageReader(DeviceChannel* channel)
{
    // A page being written is refused, since resetting the block store would lose its first block
    // before chan_EndPage has stored it.
    if (!channel || channel->blocks.state != BLOCKS_READING)
        return -1;
    channel->blocks = BlockStore{};
    return 0;
}

int chan_CopySegmentToFile(DeviceChannel* channel)
{
    if (!store_ready(channel) || channel->blocks.state != BLOCKS_READING || channel->file == INVALID_HANDLE_VALUE)
        return -1;
    // What the device layer left in the buffer comes first.
    if (chan_Flush(channel) < 0)
        return -1;
    BlockStore& blocks = channel->blocks;
    // The loop moves blocks.position because read_at_position reads there. The start is put back
    // afterwards, on failure too, so the segment can still be read as usual. A segment of 10000
    // bytes goes in pieces of 4096, 4096 and 1808.
    const DWORD start = blocks.position;
    DWORD left = chan_BlockDataLeft(channel);
    BYTE piece[4096];
    int result = 0;
    while (left > 0 && result == 0) {
        const DWORD n = left < sizeof piece ? left : static_cast<DWORD>(sizeof piece);
        DWORD written = 0;
        if (!read_at_position(channel, piece, n) || !file_Write(channel->file, piece, n, &written) || written != n)
            result = -1;
        blocks.position += n;
        left -= n;
    }
    blocks.position = start;
    return result;
}
