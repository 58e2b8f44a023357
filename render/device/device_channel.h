// DeviceChannel: the rendering module's own output of one document. The engine writes the
// printer data to the spooler itself; every other byte that leaves the module goes through the
// channel: raw spooler data, the pages stored for a later replay, and the copy of a job in a
// file. Small writes are gathered in a 2048-byte buffer.
//
// Life: chan_Create (mode 0) -> chan_OpenSpooler (mode 1) -> modes 2, 3 and 4 and back ->
// chan_Close (mode 0) -> chan_Destroy. Operations answer 0 or a count on success and -1 on
// failure, and -1 for a missing channel.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"
#include "render/base/temp_file.h"
#include "render/device/entry_array.h"

struct HbEngineState;

// Modes.
constexpr WORD CHAN_CLOSED = 0;
constexpr WORD CHAN_SPOOLER = 1;
constexpr WORD CHAN_PAGE_STORE = 2;  // storing a page
constexpr WORD CHAN_FILE = 3;
constexpr WORD CHAN_SPOOLER_AND_FILE = 4;

constexpr DWORD kChannelBufferBytes = 2048;
constexpr WORD kPageSlotBytes = 116;
constexpr WORD kPageEntryBytes = 12;
// The string of the write-failure box's caption (at most 15 characters).
constexpr UINT CHAN_STR_CAPTION = 6;

// Where the page store's block writer and reader stand.
struct BlockStore {
    WORD state;              // 0 idle, 1 reading, 2 writing
    LONG first;              // offset of the page's first block header
    LONG last;               // writing: offset of the last block header
    LONG next;               // reading: offset of the next block header
    DWORD end;               // reading: the page's end; writing: the write position
    DWORD position;          // reading position
};

struct DeviceChannel {
    WORD mode;
    HANDLE spooler;          // the document's printer handle, or a second raw job's; null when closed
    WORD first_page;         // page store: index of its first page
    WORD pages_stored;
    EntryArray page_slots;   // kPageSlotBytes each
    DWORD buffered;
    BYTE buffer[kChannelBufferBytes];
    TempFile page_store;
    HMODULE module;          // the resource module, for message texts
    HANDLE file;             // the file of modes 3 and 4, INVALID_HANDLE_VALUE when none
    DWORD message_id;        // text of the file-write failure box, 0 none
    EntryArray page_table;   // kPageEntryBytes each
    BlockStore blocks;
    HbEngineState* engine;   // the rendering engine of the document, while set up
    LONG allocations;        // the engine binding's counted blocks still held
};

// A new channel in mode 0 without handles, message id 0; null when it cannot be had.
DeviceChannel* chan_Create(HMODULE module);
// Empties both page tables and the page-store record, deleting a file it still has (first
// page 0, none stored).
int chan_Reset(DeviceChannel* channel);
// The same, the tables' blocks freed.
int chan_Release(DeviceChannel* channel);
// chan_Close when a spooler handle is held, chan_Release, then the channel freed.
int chan_Destroy(DeviceChannel* channel);

// Takes the document's printer handle: the page-store record reset after the stale-file
// cleanup of the temporary-file register, mode 1, the buffer empty.
int chan_OpenSpooler(DeviceChannel* channel, HANDLE printer);
// Opens a second raw spool job on the printer (spl_OpenRawJob) and takes it: mode 1.
int chan_OpenSpoolJob(DeviceChannel* channel, HANDLE printer, const WCHAR* document_name);
// Whether a spooler handle is held.
bool chan_IsOpen(const DeviceChannel* channel);

// Buffers `length` bytes when they fit with those buffered; otherwise flushes and sends them
// at once by the mode (spooler, page store or file). Answers `length`.
int chan_Write(DeviceChannel* channel, DWORD length, const void* bytes);
// Sends the buffer by the mode; it is empty afterwards, also after a failure.
int chan_Flush(DeviceChannel* channel);
// Flushes, then switches to `mode`; refused for a mode outside 0 to 4.
int chan_SetMode(DeviceChannel* channel, WORD mode);

// Mode 3: opens `path` by the file_Open flags at its end (its size into `out_size`).
int chan_OpenFile(DeviceChannel* channel, const WCHAR* path, DWORD* out_size, DWORD flags);
// Flushes, gives the file's size, closes it: mode 1.
int chan_CloseFile(DeviceChannel* channel, DWORD* out_size);
// Mode 4, only from mode 1: a new file at `path` copies what goes to the spooler.
int chan_StartFileCopy(DeviceChannel* channel, const WCHAR* path);
// Flushes and closes the copy: mode 1.
int chan_EndFileCopy(DeviceChannel* channel);
// Ends a file mode, flushes and drops the spooler handle: mode 0.
int chan_Close(DeviceChannel* channel);
// Flushes and ends the second spool job: mode 0; its handle stays when ending fails.
int chan_EndSpoolJob(DeviceChannel* channel);

// Whether the page store's file is open and valid.
bool chan_IsStoreReady(const DeviceChannel* channel);
// Appends raw bytes at the end of the page store's file.
int chan_AppendRaw(DeviceChannel* channel, DWORD length, const void* bytes);
