// LZ handles over file handles; SZDD decoding through libmspack, whose file calls here read
// and write the handles (so share modes hold) instead of opening names of their own.
#include "platform/setup/lz_file.h"

#include <mspack.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"

namespace {

// Gives files small integer handles and copies one to another, expanding on the way when the
// source is compressed. LZOpenFileA settles direction and compression once and keeps them in
// g_files; LZCopy looks both ends up there and takes either copy_plain or expand_compressed. In
// the second case libmspack calls the stream_ functions, which read the source handle and gather
// output in a Stream until flush writes it. A caller opens source and target, copies, then closes
// both. g_mutex guards the table and the counter, not the file work.
constexpr INT kFirstHandle = 0x400;
constexpr BYTE kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

struct LzFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool writes = false;
    bool compressed = false;
};

std::mutex g_mutex;
std::map<INT, LzFile> g_files;
INT g_next = kFirstHandle;

constexpr std::size_t kWriteBuffer = 64 * 1024;

// The stream libmspack reads or writes: a file handle and what went through it. Its SZDD
// decoder writes a byte at a time, so writes are gathered in a fixed buffer (a copy per call,
// nothing grown) and go out 64 KiB at once.
struct Stream {
    HANDLE file;
    long long written = 0;
    bool failed = false;
    std::unique_ptr<BYTE[]> pending;
    std::size_t used = 0;
};

// Sends the gathered bytes out. A short write counts as failure, and failed stays set, so later
// stream_write calls are refused. The buffer is emptied even then, so the same bytes are not tried
// twice.
bool flush(Stream& s)
{
    DWORD put = 0;
    if (s.used != 0 &&
        (!WriteFile(s.file, s.pending.get(), static_cast<DWORD>(s.used), &put, nullptr) || put != s.used))
        s.failed = true;
    s.used = 0;
    return !s.failed;
}

// Opening and closing own nothing: the Stream is a local of expand_compressed, and its file handle
// stays with g_files until LZClose.
mspack_file* stream_open(mspack_system*, const char* name, int)
{
    return reinterpret_cast<mspack_file*>(const_cast<char*>(name));  // the name is the Stream
}
void stream_close(mspack_file*) {}
// At the end of the file this returns 0, which libmspack takes as the end of input; -1 is kept for
// errors.
int stream_read(mspack_file* file, void* buffer, int bytes)
{
    auto* s = reinterpret_cast<Stream*>(file);
    DWORD got = 0;
    if (bytes < 0 || !ReadFile(s->file, buffer, static_cast<DWORD>(bytes), &got, nullptr)) {
        s->failed = true;
        return -1;
    }
    return static_cast<int>(got);
}
int stream_write(mspack_file* file, void* buffer, int bytes)
{
    auto* s = reinterpret_cast<Stream*>(file);
    if (bytes < 0 || s->failed)
        return -1;
    const auto* from = static_cast<const BYTE*>(buffer);
    for (int left = bytes; left > 0;) {
        // room is at least 1, because a full buffer is flushed at once below, so the loop moves
        // on. With 65000 bytes used and 1000 coming, 536 fill the buffer, it goes out, and 464
        // start the next.
        const std::size_t room = kWriteBuffer - s->used;
        const std::size_t part = static_cast<std::size_t>(left) < room ? static_cast<std::size_t>(left) : room;
        std::memcpy(s->pending.get() + s->used, from, part);
        s->used += part;
        from += part;
        left -= static_cast<int>(part);
        if (s->used == kWriteBuffer && !flush(*s))
            return -1;
    }
    // Counts bytes accepted, including those still in the buffer; expand_compressed compares the
    // sum with the header's length after the last flush.
    s->written += bytes;
    return bytes;
}
int stream_seek(mspack_file* file, off_t offset, int mode)
{
    auto* s = reinterpret_cast<Stream*>(file);
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    const DWORD method = mode == MSPACK_SYS_SEEK_START ? FILE_BEGIN : mode == MSPACK_SYS_SEEK_CUR ? FILE_CURRENT : FILE_END;
    return SetFilePointerEx(s->file, distance, nullptr, method) ? 0 : -1;
}
off_t stream_tell(mspack_file* file)
{
    auto* s = reinterpret_cast<Stream*>(file);
    LARGE_INTEGER zero{}, at{};
    zero.QuadPart = 0;
    return SetFilePointerEx(s->file, zero, &at, FILE_CURRENT) ? static_cast<off_t>(at.QuadPart) : -1;
}
void stream_message(mspack_file*, const char*, ...) {}
void* stream_alloc(mspack_system*, size_t bytes)
{
    return std::malloc(bytes);
}
void stream_free(void* p)
{
    std::free(p);
}
// libmspack passes the source first, the reverse of memcpy.
void stream_copy(void* from, void* to, size_t bytes)
{
    std::memcpy(to, from, bytes);
}

// Filled by position, so the order must follow mspack_system's members; the closing null marks the
// end of the table.
mspack_system g_system = {stream_open, stream_close, stream_read,  stream_write, stream_seek, stream_tell,
                          stream_message, stream_alloc, stream_free, stream_copy, nullptr};

bool rewind(HANDLE file)
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    return SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) != FALSE;
}

// A file shorter than the eight magic bytes counts as plain. The read moved the file position, so
// it is set back to the start.
bool starts_compressed(HANDLE file)
{
    BYTE head[sizeof kSzddMagic];
    DWORD got = 0;
    const bool is = ReadFile(file, head, sizeof head, &got, nullptr) && got == sizeof head &&
                    std::memcmp(head, kSzddMagic, sizeof head) == 0;
    rewind(file);
    return is;
}

LONG expand_compressed(HANDLE source, HANDLE target)
{
    int self_test = 0;
    // Checks that this code and the library agree on the width of off_t, which passes through the
    // seek and tell calls.
    MSPACK_SYS_SELFTEST(self_test);
    if (self_test != MSPACK_ERR_OK)
        return LZERROR_UNKNOWNALG;
    msszdd_decompressor* decompressor = mspack_create_szdd_decompressor(&g_system);
    if (decompressor == nullptr)
        return LZERROR_GLOBALLOC;
    Stream in{source}, out{target};
    LONG result;
    msszddd_header* header = decompressor->open(decompressor, reinterpret_cast<const char*>(&in));
    if (header == nullptr) {
        result = LZERROR_READ;
    } else if (header->length == 0) {
        decompressor->close(decompressor, header);  // an empty file: its header says all
        result = 0;
    } else {
        out.pending = std::make_unique<BYTE[]>(kWriteBuffer);
        const int error = decompressor->extract(decompressor, header, reinterpret_cast<const char*>(&out));
        // What is left in the buffer goes out before the result is judged. Of 70000 bytes, 65536
        // left during extract and 4464 go here.
        flush(out);
        // Taken before close, which frees the header.
        const off_t length = header->length;
        decompressor->close(decompressor, header);
        // Write failures are asked about first, so a full disk is not reported as a damaged
        // source.
        if (error == MSPACK_ERR_WRITE || out.failed)
            result = LZERROR_WRITE;
        else if (error == MSPACK_ERR_NOMEMORY)
            result = LZERROR_GLOBALLOC;
        else if (error != MSPACK_ERR_OK || in.failed || out.written != length)
            result = LZERROR_READ;  // damaged or cut short: no complete copy
        else
            result = static_cast<LONG>(out.written);
    }
    mspack_destroy_szdd_decompressor(decompressor);
    return result;
}

LONG copy_plain(HANDLE source, HANDLE target)
{
    BYTE buffer[65536];
    long long total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source, buffer, sizeof buffer, &got, nullptr))
            return LZERROR_READ;
        if (got == 0)
            break;
        DWORD put = 0;
        if (!WriteFile(target, buffer, got, &put, nullptr) || put != got)
            return LZERROR_WRITE;
        total += got;
        if (total > 0x7FFFFFFF)
            return LZERROR_WRITE;  // the answer could not say it
    }
    return static_cast<LONG>(total);
}

}  // namespace

extern "C" {

INT LZOpenFileA(LPSTR file_name, LPOFSTRUCT of, WORD style)
{
    if (of != nullptr) {
        // Filled before any failure can return, so the caller finds the path there too. The copy
        // stops at 127 characters and the zeroed last byte ends it.
        std::memset(of, 0, sizeof *of);
        of->cBytes = sizeof *of;
        if (file_name != nullptr)
            std::strncpy(of->szPathName, file_name, sizeof of->szPathName - 1);
    }
    if (file_name == nullptr)
        return LZERROR_BADINHANDLE;
    const bool creates = (style & OF_CREATE) != 0;
    // OF_READ is 0, so reading shows as the absence of the other bits.
    const bool writes = creates || (style & (OF_WRITE | OF_READWRITE)) != 0;
    const DWORD access = creates ? GENERIC_WRITE : (style & OF_READWRITE) != 0 ? GENERIC_READ | GENERIC_WRITE
                                                : (style & OF_WRITE) != 0     ? GENERIC_WRITE
                                                                               : GENERIC_READ;
    // A file being written is shared with no one; one being read is shared with other readers.
    HANDLE file = CreateFileA(file_name, access, writes ? 0 : FILE_SHARE_READ, nullptr,
                              creates ? CREATE_ALWAYS : OPEN_EXISTING, FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (of != nullptr)
            of->nErrCode = static_cast<WORD>(GetLastError());
        return LZERROR_BADINHANDLE;
    }
    LzFile lz;
    lz.file = file;
    lz.writes = writes;
    // Only read handles are probed: a write handle may lack read access, and a target's old
    // contents don't matter.
    lz.compressed = !writes && starts_compressed(file);
    std::lock_guard<std::mutex> lock(g_mutex);
    // Skips numbers still open and wraps to 0x400 after 0x7FFF0000, so a handle stays positive and
    // can't be mistaken for a negative LZERROR_ code.
    while (g_files.count(g_next) != 0 || g_next < kFirstHandle)
        g_next = g_next >= 0x7FFF0000 ? kFirstHandle : g_next + 1;
    const INT handle = g_next++;
    g_files[handle] = lz;
    return handle;
}

LONG LZCopy(INT source, INT target)
{
    LzFile in, out;
    {
        // The entries are copied out and the lock released before the transfer, so a long copy
        // doesn't hold up other LZ calls. A handle opened for writing, OF_READWRITE included, is
        // refused as a source.
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto a = g_files.find(source);
        if (a == g_files.end() || a->second.writes)
            return LZERROR_BADINHANDLE;
        const auto b = g_files.find(target);
        if (b == g_files.end() || !b->second.writes)
            return LZERROR_BADOUTHANDLE;
        in = a->second;
        out = b->second;
    }
    // Starting over lets one source be copied several times. The target isn't rewound, so a second
    // copy into it follows the first.
    if (!rewind(in.file))
        return LZERROR_READ;
    return in.compressed ? expand_compressed(in.file, out.file) : copy_plain(in.file, out.file);
}

void LZClose(INT file)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    {
        // The entry goes before the handle is closed, so a second close of the same number finds
        // nothing. Unknown numbers, error codes among them, are ignored.
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto it = g_files.find(file);
        if (it == g_files.end())
            return;
        handle = it->second.file;
        g_files.erase(it);
    }
    CloseHandle(handle);
}

}  // extern "C"
