// The page store of the device channel: pages recorded into a temporary file for a later
// replay, a table of their extents, a slot of job data per page and, inside each page, a chain
// of typed blocks among the command bytes.
//
// Writing: chan_BeginRecording -> (chan_BeginPage, command bytes through chan_Write and blocks
// through chan_WriteBlock, chan_EndPage) per page -> chan_EndRecording. Reading one stored page:
// chan_OpenStoredPage -> chan_ReadBlockHeader, then its segment through chan_ReadBlockData or
// chan_ReadRaw, block after block, until chan_ReadBlockHeader answers 3. The job layer drives
// it through job_OpenPageStore and its siblings, which keep the page-store state of the
// JobState. All answer 0 or a count on success and -1 on failure.
#pragma once

#include "platform/win32/types.h"

struct DeviceChannel;
struct PageAttributeRecord;
struct PDEV;
struct SheetPlacement;

// Page-store state bits of the JobState.
constexpr DWORD STORE_OPEN = 0x8000;
constexpr DWORD STORE_PAGE_OPEN = 0x0001;
constexpr DWORD STORE_WHOLE_PAGE = 0x0002;  // without it a page is kept only until its colour is known
constexpr DWORD STORE_PAGE_START = 0x0004;
constexpr DWORD STORE_SHOW_PAGE = 0x0008;
constexpr DWORD STORE_END_PAGE = 0x0010;
constexpr DWORD STORE_AXIS = 0x0020;
constexpr DWORD STORE_PARTS = 0x003E;

// Block kinds.
constexpr WORD BLOCK_PAGE_START = 0;  // 56-byte payload
constexpr WORD BLOCK_SHOW_PAGE = 1;
constexpr WORD BLOCK_END_PAGE = 2;
constexpr WORD BLOCK_AXIS = 3;        // six floats

// chan_ReadBlockHeader at the end of the page.
constexpr int STORE_PAGE_END = 3;

// A block's header as it is stored, in the machine's byte order.
struct StoredBlockHeader {
    WORD kind;
    WORD length;             // of the payload
    LONG next;               // from this header to the next one of the page, 0 for the last
};
static_assert(sizeof(StoredBlockHeader) == 8);

// A page's extent in the store's file.
struct StoredPageEntry {
    DWORD start;             // the file's size when the page began
    DWORD end;               // and when it ended
    LONG first_block;        // offset of its first block header, -1 when it has none
};
static_assert(sizeof(StoredPageEntry) == 12);

// Opens the store for pages from `first_page` on: both tables with room for `step` entries,
// growing by `step`, the block store idle, a new temporary file. A failure frees both tables.
int chan_BeginRecording(DeviceChannel* channel, WORD first_page, WORD slot_size, WORD step);
// Frees both tables and deletes the store's file.
int chan_EndRecording(DeviceChannel* channel);

// Starts storing page `page`, the next one after those stored: what the buffer held goes out
// first, the page's slot is cleared, its entry begins at the end of the file, and the channel
// switches to mode 2, in which every write lands at the end of the file.
int chan_BeginPage(DeviceChannel* channel, WORD page);
// Appends a block to the page being stored and links the page's previous block to it.
int chan_WriteBlock(DeviceChannel* channel, WORD kind, WORD length, const void* payload);
// Ends the page being stored: its entry is complete, the channel back in mode 1.
int chan_EndPage(DeviceChannel* channel);

// Writes or reads the slot of a stored page, or of the page being stored; `slot_size` must
// be the table's.
int chan_PutPageSlot(DeviceChannel* channel, WORD page, WORD slot_size, const void* slot);
int chan_GetPageSlot(DeviceChannel* channel, WORD page, WORD slot_size, void* slot);

// Starts reading stored page `page`: at its start, the next header its first block (the end
// of the page when it has none, so that its bytes read as one segment). Refused while the
// block store is busy.
int chan_OpenStoredPage(DeviceChannel* channel, WORD page);
// The next block header, read where the segment before it ended; STORE_PAGE_END (the block
// store idle again) at the end of the page. A header that points outside the page fails.
int chan_ReadBlockHeader(DeviceChannel* channel, StoredBlockHeader* header);
// Up to `length` bytes of the current segment: the count, 0 when it is used up.
int chan_ReadBlockData(DeviceChannel* channel, DWORD length, void* buffer);
// Exactly `length` bytes of the current segment (a block's payload), or -1.
int chan_ReadRaw(DeviceChannel* channel, DWORD length, void* buffer);
// Moves the read position back over `length` bytes read from the segment, which the next
// read gives again.
int chan_UnreadBlockData(DeviceChannel* channel, DWORD length);
// The bytes of the current segment not yet read; 0 when no page is being read.
DWORD chan_BlockDataLeft(const DeviceChannel* channel);
// Gives up reading the stored page being read (after a failed replay), so that the next page
// can be opened.
int chan_ClosePageReader(DeviceChannel* channel);
// Writes the bytes of the current segment not yet read into the channel's file, the read
// position kept: the form file holds what is replayed. -1 without a file or on a failed write.
int chan_CopySegmentToFile(DeviceChannel* channel);

// The job layer. Page slots are 116 bytes: the document paper record and its landscape value
// (bytes 0 to 35), the PageAttributeRecord (36 to 111) and the page's colour kind (112).
// Opens the store once the job has started and while it is closed: the state STORE_OPEN,
// pages recorded from `first_page` on, none yet.
int job_OpenPageStore(PDEV* pdev, WORD first_page, WORD step);
// Starts storing a page with the recorded parts `parts` (within STORE_PARTS, not 0): its
// colour kind noted and its page attributes reset with the three values.
int job_BeginStoredPage(PDEV* pdev, WORD page, DWORD colour_kind, DWORD parts, int analyse, WORD colour_limit,
                        DWORD option);
// Ends the page being stored, its colour kind and page attributes written into its slot.
int job_EndStoredPage(PDEV* pdev, WORD page);
// The same for the open page; nothing (0) when no page is being stored.
int job_EndStoredPageIfOpen(PDEV* pdev);
// Closes the store and deletes its file: 0 when it was closed already, -1 while a page is open.
int job_ClosePageStore(PDEV* pdev);
// Writes the document paper record of the sheet placement into page `page`'s slot, or reads
// the slot's into `placement`, the rest of the slot kept.
int job_PutPageSlot(PDEV* pdev, WORD page);
int job_GetPageSlot(PDEV* pdev, WORD page, SheetPlacement* placement);
// The colour kind and page attributes stored in page `page`'s slot.
int job_GetStoredPageAttributes(PDEV* pdev, WORD page, DWORD* colour_kind, PageAttributeRecord* attributes);
