// File handles, directories and directory searches over POSIX calls, with Windows' errors.
#include "platform/win32/file_io.h"
#include "platform/win32/file_io_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Carries out Windows file calls with POSIX ones. Windows names are first turned into native
// paths, and a handle stands for a File or a Search, found again through its ops table.
// CreateFileW checks share modes, opens the descriptor, claims locks against other processes and
// lists the File in g_open_files; the calls on a handle then look it up and keep a reference until
// they return, and file_destroy undoes the listing and closes the descriptor. Searches collect
// their names up front and step through them. Errors mostly go through `fail`, which sets the last
// error and returns the call's failure value.
struct File : win32::KernelObject {
    int fd = -1;
    DWORD access = 0;
    DWORD share = 0;
    // Device and inode identify the file itself, so opens through different names, such as hard
    // links, still meet in the share check.
    dev_t dev = 0;
    ino_t ino = 0;
    // The native path to unlink when the object is destroyed; empty unless
    // FILE_FLAG_DELETE_ON_CLOSE was given.
    std::string delete_on_close;
};

struct Search : win32::KernelObject {
    std::vector<std::string> names;  // matching entries, in directory order
    std::string dir;
    // Index of the entry FindNextFileW gives next; FindFirstFileW answers entry 0 itself and sets
    // this to 1.
    std::size_t next = 0;
};

// Guards g_open_files. CreateFileW holds it from the share check until the new File is listed, so
// two opens in this process cannot both pass before either one is visible.
std::mutex g_open_files_mutex;
std::vector<File*> g_open_files;  // for share-mode checks

// The File leaves the list first, under the mutex, so that no share check can read it once it is
// freed. Closing the descriptor also drops its share locks, unless a duplicate of it is still
// open.
void file_destroy(win32::KernelObject* object)
{
    auto* f = static_cast<File*>(object);
    {
        std::lock_guard<std::mutex> lock(g_open_files_mutex);
        std::erase(g_open_files, f);
    }
    if (f->fd >= 0)
        close(f->fd);
    if (!f->delete_on_close.empty())
        unlink(f->delete_on_close.c_str());
    delete f;
}

void search_destroy(win32::KernelObject* object)
{
    delete static_cast<Search*>(object);
}

// A file or search counts as signaled whenever asked, and acquiring it changes nothing, so neither
// op needs any state.
bool always_signaled(win32::KernelObject*, DWORD)
{
    return true;
}
void nothing_to_acquire(win32::KernelObject*, DWORD) {}

// The address of the table doubles as a type tag: file_of looks handles up with it and casts the
// result to File, so no other kind of object may carry this table.
const win32::KernelObjectOps kFileOps = {"file", always_signaled, nothing_to_acquire, file_destroy};
const win32::KernelObjectOps kSearchOps = {"find", always_signaled, nothing_to_acquire, search_destroy};

}  // namespace

namespace win32::detail {

// ENOENT maps to the missing-file error here; callers that can tell a missing folder apart ask
// missing_error first. ELOOP is what O_NOFOLLOW gives on a symbolic link. An errno without a case
// becomes ERROR_INVALID_FUNCTION.
DWORD error_from_errno(int e)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ELOOP: return ERROR_CANT_ACCESS_FILE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    default: return ERROR_INVALID_FUNCTION;
    }
}

// The native path of a Windows name, or empty with the last error set.
std::string map_path(LPCWSTR name)
{
    // A null or empty name ends here, before native_path sees it. Callers only need to test the
    // answer for empty, as the last error is already set.
    if (name == nullptr || name[0] == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    std::string path = win32::native_path(name);
    if (path.empty())
        SetLastError(ERROR_BAD_PATHNAME);
    return path;
}

// ENOENT means the file is missing when its folder exists, else the path is.
DWORD missing_error(const std::string& path)
{
    // For "/a/b/c.txt" this checks that "/a/b" is a directory. A slash at 0 means the parent is
    // the root, which exists, and no slash means the current directory. The stat can overwrite
    // errno, so a caller must have read errno before calling.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return ERROR_FILE_NOT_FOUND;
    struct stat st {};
    return stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                                : ERROR_PATH_NOT_FOUND;
}

}  // namespace win32::detail

namespace {

using win32::detail::error_from_errno;
using win32::detail::missing_error;

std::string map(LPCWSTR name)
{
    return win32::detail::map_path(name);
}

// T is deduced from `answer`, so one helper serves BOOL, HANDLE and DWORD results; unsigned zero
// answers are written 0u for that reason.
template <typename T>
T fail(DWORD error, T answer)
{
    SetLastError(error);
    return answer;
}

bool access_reads(DWORD access)
{
    return (access & (GENERIC_READ | GENERIC_ALL)) != 0;
}
// Appending counts as writing, both for the share checks and for choosing the descriptor's mode.
bool access_writes(DWORD access)
{
    return (access & (GENERIC_WRITE | GENERIC_ALL | FILE_APPEND_DATA)) != 0;
}

// An open that neither reads nor writes takes part in no share check, as on Windows.
bool shares_allow(const File& open, DWORD access, DWORD share)
{
    // The check runs both ways: the new access against what the existing handle shares, then the
    // existing access against what the new open shares. With a handle open for reading that shares
    // only reading, a new open for writing fails at the second test, however much it shares
    // itself.
    const bool reads = access_reads(access);
    const bool writes = access_writes(access);
    const bool open_reads = access_reads(open.access);
    const bool open_writes = access_writes(open.access);
    if ((!reads && !writes) || (!open_reads && !open_writes))
        return true;
    if (reads && (open.share & FILE_SHARE_READ) == 0)
        return false;
    if (writes && (open.share & FILE_SHARE_WRITE) == 0)
        return false;
    if (open_reads && (share & FILE_SHARE_READ) == 0)
        return false;
    if (open_writes && (share & FILE_SHARE_WRITE) == 0)
        return false;
    return true;
}

// Share modes between processes: every handle that reads or writes holds shared open-file
// locks on bytes far past any data, one for each access it has and one for each access it
// denies; an open conflicts with a handle of another process when one of them denies what
// the other does. Locks are set before they are tested, so two racing opens can both fail
// but never both succeed.
// A build whose offsets are 32 bits (the x86 one) keeps its share checks within the process.
constexpr bool kShareLocksBetweenProcesses = sizeof(off_t) >= 8;
// The shift is done on a 64-bit integer and used only when off_t can hold it. Otherwise the base
// is 0 and claim_share_locks returns before taking a lock, so no real data byte is ever locked.
constexpr off_t kShareLockBase = kShareLocksBetweenProcesses ? static_cast<off_t>(std::int64_t{1} << 62) : 0;
enum ShareLockByte : off_t { LOCK_READING = 0, LOCK_WRITING = 1, LOCK_DENIES_READING = 2, LOCK_DENIES_WRITING = 3 };

// Zero initialisation matters: the F_OFD_ commands demand that l_pid be 0.
struct flock share_lock_of(short type, ShareLockByte byte)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + byte;
    lock.l_len = 1;
    return lock;
}

bool share_lock(int fd, ShareLockByte byte)
{
    // A read lock is shared, so many handles can hold the same byte at once. It needs a descriptor
    // open for reading, which is why CreateFileW prefers O_RDWR for writers.
    struct flock lock = share_lock_of(F_RDLCK, byte);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether a handle other than this one holds the byte.
bool share_lock_held(int fd, ShareLockByte byte)
{
    // Probes with a write lock, since a read lock would not conflict with the shared locks of
    // others. F_OFD_GETLK places no lock: it overwrites the struct with a conflicting one, or sets
    // l_type to F_UNLCK. Locks of the same open file description don't conflict, so the handle's
    // own claims are not reported, and a failing query counts as not held.
    struct flock lock = share_lock_of(F_WRLCK, byte);
    return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Takes the open's share locks and answers false when another handle's locks conflict. An open
// that cannot take locks (a descriptor not open for reading) is checked within the process only.
bool claim_share_locks(int fd, DWORD access, DWORD share)
{
    const bool reads = access_reads(access);
    const bool writes = access_writes(access);
    if (!kShareLocksBetweenProcesses || (!reads && !writes))
        return true;
    // Each row pairs a byte to hold with the byte that would contradict it. A reader that shares
    // only reading holds bytes 0 and 3 past the base; a writer in another process takes byte 1,
    // tests byte 3, finds it held and is refused.
    const struct {
        bool holds;
        ShareLockByte byte;
        ShareLockByte conflicting;
    } claims[] = {
        {reads, LOCK_READING, LOCK_DENIES_READING},
        {writes, LOCK_WRITING, LOCK_DENIES_WRITING},
        {(share & FILE_SHARE_READ) == 0, LOCK_DENIES_READING, LOCK_READING},
        {(share & FILE_SHARE_WRITE) == 0, LOCK_DENIES_WRITING, LOCK_WRITING},
    };
    // All claims are set before the first test, hence two loops. Locks taken so far are not undone
    // on either answer: they go when the descriptor is closed, so the caller must close it after
    // false.
    for (const auto& claim : claims)
        if (claim.holds && !share_lock(fd, claim.byte))
            return true;
    for (const auto& claim : claims)
        if (claim.holds && share_lock_held(fd, claim.conflicting))
            return false;
    return true;
}

// Null when the handle is not an open file. A found object comes with a reference, which callers
// pass to Held.
File* file_of(HANDLE handle)
{
    return static_cast<File*>(win32::handle_lookup(handle, &kFileOps));
}

// Holds a looked-up object for the length of one call.
struct Held {
    // May be null, so that Held can be set up right after the lookup and before the null test; the
    // reference is then dropped on every way out of the call.
    win32::KernelObject* object;
    ~Held()
    {
        if (object != nullptr)
            win32::object_release(object);
    }
};

FILETIME filetime_of(const struct timespec& ts)
{
    // FILETIME counts 100 ns ticks from 1601 and Unix time starts in 1970, 11644473600 seconds
    // later. Second 0 with 250 ns gives 116444736000000000 + 2 ticks; the remainder below 100 ns
    // is cut off.
    const ULONGLONG t = (static_cast<ULONGLONG>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                        static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    return {static_cast<DWORD>(t & 0xFFFFFFFF), static_cast<DWORD>(t >> 32)};
}

void fill_find_data(const std::string& path, const std::string& name, WIN32_FIND_DATAW* data)
{
    // Zeroing first gives a usable record when the lstat below fails, say because the entry has
    // vanished since it was listed: the name is set, attributes, times and size are 0. It also
    // supplies the terminator of cFileName.
    std::memset(data, 0, sizeof *data);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        if (S_ISLNK(st.st_mode))
            data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        data->ftCreationTime = filetime_of(st.st_ctim);
        data->ftLastAccessTime = filetime_of(st.st_atim);
        data->ftLastWriteTime = filetime_of(st.st_mtim);
        const auto size = static_cast<ULONGLONG>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    }
    const std::u16string wide = win32::utf8_to_wide(name);
    // At most MAX_PATH - 1 units are copied, so the last one stays zero; a longer name is cut.
    const std::size_t n = wide.size() < MAX_PATH - 1 ? wide.size() : MAX_PATH - 1;
    std::memcpy(data->cFileName, wide.data(), n * sizeof(WCHAR));
}

}  // namespace

// The steps depend on their order: check the named file, check shares within the process, open
// without truncating, check the opened file, claim locks against other processes, and only then
// empty it. A refused open thus leaves existing contents as they were. Each failure after the open
// has to close the descriptor itself, since no File owns it yet.
extern "C" HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE template_file)
{
    const std::string path = map(name);
    if (path.empty())
        return INVALID_HANDLE_VALUE;
    int oflags = O_CLOEXEC;
    const bool reads = access_reads(access);
    const bool writes = access_writes(access);
    // A writer's descriptor is opened for reading too where it may be, so that it can hold
    // the share locks; ReadFile still follows the access asked for.
    oflags |= writes ? O_RDWR : O_RDONLY;
    const bool regular_only = (flags & FILE_FLAG_REGULAR_FILE_ONLY) != 0;
    if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 || regular_only)
        oflags |= O_NOFOLLOW;
    if (regular_only)
        oflags |= O_NONBLOCK;  // a FIFO or device swapped in after the check below must not hang the open
    struct stat before {};
    // With FILE_FLAG_REGULAR_FILE_ONLY a link must be seen as a link, so that it can be refused.
    // Otherwise stat follows it, and the share check compares the target's identity.
    const bool existed = (regular_only ? lstat(path.c_str(), &before) : stat(path.c_str(), &before)) == 0;
    if (existed && S_ISDIR(before.st_mode))
        return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (existed && regular_only && !S_ISREG(before.st_mode))
        return fail(S_ISLNK(before.st_mode) ? ERROR_CANT_ACCESS_FILE : ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    switch (disposition) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    // Unlike CREATE_ALWAYS, which gets a writable descriptor below whatever access was asked, this
    // disposition is refused without write access.
    case TRUNCATE_EXISTING:
        if (!writes)
            return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
        oflags |= O_TRUNC;
        break;
    default: return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    if (!writes && (oflags & O_TRUNC) != 0)
        oflags = (oflags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;  // truncation needs write access here
    // A file is emptied only once it has proved regular when it must, and once no handle of
    // another process holds it against this open.
    const bool truncate_after_check = (oflags & O_TRUNC) != 0;
    // O_TRUNC is taken out before the open, which would otherwise empty the file before the
    // checks; ftruncate does the work later.
    oflags &= ~O_TRUNC;

    // Held until the function returns, across the open and the listing. file_destroy takes the
    // same mutex, which is not recursive, so a File must not be released in this scope.
    std::lock_guard<std::mutex> lock(g_open_files_mutex);
    // A file that was absent a moment ago has no identity to compare, so the list is searched only
    // for one that existed.
    if (existed)
        for (const File* open : g_open_files)
            if (open->dev == before.st_dev && open->ino == before.st_ino && !shares_allow(*open, access, share))
                return fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    int fd = open(path.c_str(), oflags, 0600);
    // This fallback descriptor cannot take read locks, so claim_share_locks lets it pass and only
    // the check within the process applies to it.
    if (fd < 0 && errno == EACCES && writes && !reads)
        fd = open(path.c_str(), (oflags & ~O_RDWR) | O_WRONLY, 0600);  // a file this user may only write
    if (fd < 0) {
        const int e = errno;
        return fail(e == ENOENT ? missing_error(path) : error_from_errno(e), INVALID_HANDLE_VALUE);
    }
    // Asks the descriptor, not the path: the path may have come to name another file since the
    // first check, and the identity stored in the File must be that of the file really opened.
    struct stat st {};
    fstat(fd, &st);
    if (regular_only) {
        if (!S_ISREG(st.st_mode)) {
            close(fd);
            return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        }
        // O_NONBLOCK was wanted for the open alone; it is cleared so that later reads and writes
        // behave as usual.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (!claim_share_locks(fd, access, share)) {
        close(fd);
        return fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
    if (truncate_after_check && ftruncate(fd, 0) != 0) {
        close(fd);
        return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
    // The object is filled in completely before handle_create makes it reachable through a handle.
    auto* file = new File;
    file->ops = &kFileOps;
    file->fd = fd;
    file->access = access;
    file->share = share;
    file->dev = st.st_dev;
    file->ino = st.st_ino;
    if ((flags & FILE_FLAG_DELETE_ON_CLOSE) != 0)
        file->delete_on_close = path;
    g_open_files.push_back(file);
    HANDLE handle = win32::handle_create(file);  // the handle holds the only reference
    // On success the last error tells the caller whether the file was already there. It is set
    // last, so that no earlier call can overwrite it.
    const bool reports_existing = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

extern "C" BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD to_read, LPDWORD read_count, OVERLAPPED* overlapped)
{
    // Cleared before any check, so a failure leaves a count of 0 and not a stale number.
    if (read_count != nullptr)
        *read_count = 0;
    File* f = file_of(handle);
    Held held{f};
    if (f == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    if (buffer == nullptr && to_read > 0)
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    // The descriptor may allow more than the caller asked for, as a writer's is opened for reading
    // too; the limit is kept here.
    if ((f->access & (GENERIC_READ | GENERIC_ALL)) == 0)
        return fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD done = 0;
    // read may return less than asked, so the loop goes on until the buffer is full or the file
    // ends. Asking for 10 bytes of a file with 6 left gives 6, then 0, and succeeds with a count
    // of 6. EINTR just repeats the call.
    while (done < to_read) {
        const ssize_t n = read(f->fd, static_cast<char*>(buffer) + done, to_read - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(ERROR_READ_FAULT, FALSE);
        if (n == 0)
            break;  // the end of the file: success with fewer bytes
        done += static_cast<DWORD>(n);
    }
    if (read_count != nullptr)
        *read_count = done;
    return TRUE;
}

extern "C" BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD to_write, LPDWORD written, OVERLAPPED* overlapped)
{
    if (written != nullptr)
        *written = 0;
    File* f = file_of(handle);
    Held held{f};
    if (f == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    if (buffer == nullptr && to_write > 0)
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    // Needed because the descriptor can be writable without the right to write: CREATE_ALWAYS with
    // read access opens it O_RDWR for the truncation.
    if ((f->access & (GENERIC_WRITE | GENERIC_ALL | FILE_APPEND_DATA)) == 0)
        return fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD done = 0;
    while (done < to_write) {
        const ssize_t n = write(f->fd, static_cast<const char*>(buffer) + done, to_write - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is treated like an error, since a write that makes no progress would keep the loop
        // going for good.
        if (n <= 0) {
            // What did reach the file is reported, so that a caller goes on with the rest.
            if (written != nullptr)
                *written = done;
            return fail(errno == ENOSPC || errno == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT, FALSE);
        }
        done += static_cast<DWORD>(n);
    }
    if (written != nullptr)
        *written = done;
    return TRUE;
}

extern "C" BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size)
{
    File* f = file_of(handle);
    Held held{f};
    if (f == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    struct stat st {};
    if (size == nullptr || fstat(f->fd, &st) != 0)
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    size->QuadPart = st.st_size;
    return TRUE;
}

// Splits the 64-bit size into halves: 0x100000005 gives 5, with 1 in `size_high`.
extern "C" DWORD GetFileSize(HANDLE handle, LPDWORD size_high)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size))
        return INVALID_FILE_SIZE;
    if (size_high != nullptr)
        *size_high = static_cast<DWORD>(size.QuadPart >> 32);
    SetLastError(ERROR_SUCCESS);  // lets a caller tell a size of 0xFFFFFFFF from a failure
    return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

extern "C" BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER new_position, DWORD method)
{
    File* f = file_of(handle);
    Held held{f};
    if (f == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    // An unknown method becomes -1, which none of the three SEEK_ values equals, and is refused
    // before lseek.
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0)
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    // A position past the end is accepted and does not change the file; it grows only with a later
    // write or SetEndOfFile.
    const off_t at = lseek(f->fd, static_cast<off_t>(distance.QuadPart), whence);
    if (at < 0)
        return fail(ERROR_NEGATIVE_SEEK, FALSE);
    if (new_position != nullptr)
        new_position->QuadPart = at;
    return TRUE;
}

extern "C" DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distance_high, DWORD method)
{
    LARGE_INTEGER move;
    // With a high half given, the low half is unsigned, and the cast to DWORD stops its sign from
    // spreading over the high bits. A distance of -1 with a high half of 0 moves 4294967295 bytes
    // forward; without a high half it moves one byte back.
    move.QuadPart = distance_high != nullptr ? (static_cast<LONGLONG>(*distance_high) << 32) | static_cast<DWORD>(distance)
                                             : static_cast<LONGLONG>(distance);
    LARGE_INTEGER at;
    if (!SetFilePointerEx(handle, move, &at, method))
        return INVALID_SET_FILE_POINTER;
    if (distance_high != nullptr)
        *distance_high = static_cast<LONG>(at.QuadPart >> 32);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER, so a cleared last error
    // is what marks success.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at.QuadPart & 0xFFFFFFFF);
}

extern "C" BOOL SetEndOfFile(HANDLE handle)
{
    File* f = file_of(handle);
    Held held{f};
    if (f == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    // Seeking by 0 from the current position reads it without moving. At position 100 a file of
    // 500 bytes is cut to 100, and one of 40 bytes grows to 100 with zeros.
    const off_t at = lseek(f->fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(f->fd, at) == 0 ? TRUE : fail(ERROR_ACCESS_DENIED, FALSE);
}

extern "C" BOOL FlushFileBuffers(HANDLE handle)
{
    File* f = file_of(handle);
    Held held{f};
    if (f == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    return fsync(f->fd) == 0 ? TRUE : fail(ERROR_WRITE_FAULT, FALSE);
}

extern "C" BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* last_access, FILETIME* last_write)
{
    File* f = file_of(handle);
    Held held{f};
    struct stat st {};
    // The null test comes first, so fstat never runs on a missing File. Each of the three outputs
    // below may be null.
    if (f == nullptr || fstat(f->fd, &st) != 0)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    if (creation != nullptr)
        *creation = filetime_of(st.st_ctim);
    if (last_access != nullptr)
        *last_access = filetime_of(st.st_atim);
    if (last_write != nullptr)
        *last_write = filetime_of(st.st_mtim);
    return TRUE;
}

extern "C" BOOL SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* last_access,
                             const FILETIME* last_write)
{
    File* f = file_of(handle);
    Held held{f};
    if (f == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    auto timespec_of = [](const FILETIME* t) {
        struct timespec ts {};
        if (t == nullptr) {
            // UTIME_OMIT makes futimens leave this time as it is, which is what a null pointer
            // asks for.
            ts.tv_nsec = UTIME_OMIT;
            return ts;
        }
        // The reverse of filetime_of: whole seconds are moved from 1601 to 1970, and the remaining
        // ticks become nanoseconds, so a remainder of 2 ticks is 200 ns.
        const ULONGLONG ticks = (static_cast<ULONGLONG>(t->dwHighDateTime) << 32) | t->dwLowDateTime;
        ts.tv_sec = static_cast<time_t>(ticks / 10000000ULL) - static_cast<time_t>(11644473600LL);
        ts.tv_nsec = static_cast<long>(ticks % 10000000ULL) * 100;
        return ts;
    };
    // futimens expects the access time first and the modification time second.
    const struct timespec times[2] = {timespec_of(last_access), timespec_of(last_write)};
    return futimens(f->fd, times) == 0 ? TRUE : fail(error_from_errno(errno), FALSE);
}

extern "C" LONG CompareFileTime(const FILETIME* first, const FILETIME* second)
{
    // The halves are joined so that the high one decides first; neither pointer may be null.
    const ULONGLONG a = (static_cast<ULONGLONG>(first->dwHighDateTime) << 32) | first->dwLowDateTime;
    const ULONGLONG b = (static_cast<ULONGLONG>(second->dwHighDateTime) << 32) | second->dwLowDateTime;
    return a < b ? -1 : a > b ? 1 : 0;
}

extern "C" BOOL DeleteFileW(LPCWSTR name)
{
    const std::string path = map(name);
    if (path.empty())
        return FALSE;
    struct stat st {};
    // lstat looks at the name itself, so a link to a directory is not taken for a directory and
    // can be removed.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(ERROR_ACCESS_DENIED, FALSE);
    if (unlink(path.c_str()) != 0)
        return fail(errno == ENOENT ? missing_error(path) : error_from_errno(errno), FALSE);
    return TRUE;
}

extern "C" BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists)
{
    const std::string a = map(from);
    const std::string b = map(to);
    if (a.empty() || b.empty())
        return FALSE;
    const int in = open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno == ENOENT ? missing_error(a) : error_from_errno(errno), FALSE);
    // O_EXCL makes the existence check part of the creation, so a file appearing in between is not
    // overwritten when `fail_if_exists` is set.
    const int out = open(b.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fail_if_exists ? O_EXCL : O_TRUNC), 0600);
    if (out < 0) {
        // errno is saved because close may change it.
        const int e = errno;
        close(in);
        return fail(e == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(e), FALSE);
    }
    char buf[65536];
    ssize_t n;
    bool ok = true;
    while ((n = read(in, buf, sizeof buf)) > 0)
        if (write(out, buf, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    // The loop also ends when read fails; n is 0 only at a true end of file, which tells a
    // finished copy from a broken one.
    ok = ok && n == 0;
    close(in);
    close(out);
    return ok ? TRUE : fail(ERROR_WRITE_FAULT, FALSE);
}

extern "C" BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security)
{
    const std::string path = map(name);
    if (path.empty())
        return FALSE;
    // Two errors are handled apart from error_from_errno: an existing name gives
    // ERROR_ALREADY_EXISTS, not ERROR_FILE_EXISTS, and ENOENT can only mean that a parent folder
    // is missing.
    if (mkdir(path.c_str(), 0700) != 0)
        return fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno),
                    FALSE);
    return TRUE;
}

extern "C" BOOL RemoveDirectoryW(LPCWSTR name)
{
    const std::string path = map(name);
    if (path.empty())
        return FALSE;
    if (rmdir(path.c_str()) != 0)
        return fail(errno == ENOENT ? missing_error(path) : error_from_errno(errno), FALSE);
    return TRUE;
}

extern "C" DWORD GetFileAttributesW(LPCWSTR name)
{
    const std::string path = map(name);
    if (path.empty())
        return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return fail(errno == ENOENT ? missing_error(path) : error_from_errno(errno), INVALID_FILE_ATTRIBUTES);
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (S_ISLNK(st.st_mode))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    // The owner's write bit alone decides the read-only attribute, and SetFileAttributesW sets or
    // clears that same bit.
    if ((st.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

extern "C" BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes)
{
    const std::string path = map(name);
    if (path.empty())
        return FALSE;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return fail(errno == ENOENT ? missing_error(path) : error_from_errno(errno), FALSE);
    // Read-only removes write permission for everybody, but clearing it gives it back to the owner
    // alone: 0666 becomes 0444 and then 0644. No other attribute has an effect here.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? (st.st_mode & ~static_cast<mode_t>(0222))
                                                                    : (st.st_mode | S_IWUSR);
    // The mask drops the file type bits that st_mode carries beside the permissions.
    if (chmod(path.c_str(), mode & 07777) != 0)
        return fail(error_from_errno(errno), FALSE);
    return TRUE;
}

extern "C" HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    if (data == nullptr)
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const std::string path = map(pattern);
    if (path.empty())
        return INVALID_HANDLE_VALUE;
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    auto* search = new Search;
    search->ops = &kSearchOps;
    search->dir = dir;
    // A name without wildcards needs no directory scan: lstat decides, and a dangling link is
    // found too.
    if (last.find_first_of("*?") == std::string::npos) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0)
            search->names.push_back(last);
    } else if (DIR* d = opendir(dir.c_str())) {
        // Names are compared without regard to case. "*.*" is tested apart because fnmatch would
        // insist on a dot, while on Windows it matches names without one as well. All matches are
        // taken now, so later changes to the folder don't alter the list.
        while (const dirent* e = readdir(d))
            if (fnmatch(last.c_str(), e->d_name, FNM_CASEFOLD) == 0 ||
                (last == "*" || last == "*.*"))
                search->names.push_back(e->d_name);
        closedir(d);
    }
    if (search->names.empty()) {
        // No handle exists yet, so the search is deleted directly and not released.
        const DWORD error = missing_error(path);
        delete search;
        return fail(error, INVALID_HANDLE_VALUE);
    }
    fill_find_data(dir + "/" + search->names[0], search->names[0], data);
    search->next = 1;
    return win32::handle_create(search);
}

extern "C" BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    auto* search = static_cast<Search*>(win32::handle_lookup(find, &kSearchOps));
    Held held{search};
    if (search == nullptr || data == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    // The index stays at the end, so further calls keep giving ERROR_NO_MORE_FILES.
    if (search->next >= search->names.size())
        return fail(ERROR_NO_MORE_FILES, FALSE);
    const std::string& name = search->names[search->next++];
    // Attributes and size are read at this step, not when the search began, so they are current
    // even though the list of names is not.
    fill_find_data(search->dir + "/" + name, name, data);
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE find)
{
    auto* search = static_cast<Search*>(win32::handle_lookup(find, &kSearchOps));
    if (search == nullptr)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    // The lookup served to check that the handle is a search. Its reference is dropped first,
    // leaving the handle's own for CloseHandle to give up; `search` must not be used after this.
    win32::object_release(search);
    return CloseHandle(find);
}

extern "C" DWORD GetTempPathW(DWORD size, LPWSTR buffer)
{
    static const std::u16string kTemp = u"c:\\Temp\\";
    // The folder is made on every call, even one that only asks for the size, so a returned path
    // can be used at once.
    win32::make_directories(win32::native_path(kTemp));
    // The text has 8 characters, so a buffer needs room for 9: a size of 8 writes nothing and
    // answers 9, while a size of 9 answers 8.
    if (buffer == nullptr || size <= kTemp.size())
        return static_cast<DWORD>(kTemp.size() + 1);
    std::memcpy(buffer, kTemp.c_str(), (kTemp.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(kTemp.size());
}

extern "C" UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR name)
{
    if (path == nullptr || name == nullptr)
        return fail(ERROR_INVALID_PARAMETER, 0u);
    std::u16string base = path;
    if (!base.empty() && base.back() != u'\\' && base.back() != u'/')
        base.push_back(u'\\');
    // At most three units of the prefix are used: the folder c:\Temp, the prefix "abcd" and the
    // number 0x1A give c:\Temp\abc1A.tmp.
    if (prefix != nullptr)
        base.append(prefix, win32::wide_length_bounded(prefix, 3));
    auto make = [&](UINT number) {
        char hex[8];
        // The mask keeps the number to four hex digits, which fit in `hex` with their terminator.
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
        return base + win32::utf8_to_wide(hex) + u".tmp";
    };
    auto store = [&](const std::u16string& text) {
        // The caller's buffer has no size argument and is taken to hold MAX_PATH units, so a text
        // that would need more with its terminator is refused.
        if (text.size() >= MAX_PATH)
            return false;
        std::memcpy(name, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        return true;
    };
    // A number chosen by the caller only builds the name; no file is created and none is looked
    // for.
    if (unique != 0)
        return store(make(unique)) ? (unique & 0xFFFF) : fail(ERROR_BUFFER_OVERFLOW, 0u);
    static std::mutex counter_mutex;
    // Starting from the process id makes it likely that processes try different numbers first;
    // O_EXCL below settles any clash.
    static UINT counter = static_cast<UINT>(getpid());
    for (int tries = 0; tries < 0x10000; ++tries) {
        UINT number;
        {
            std::lock_guard<std::mutex> lock(counter_mutex);
            number = (++counter & 0xFFFF);
        }
        // 0 is the failure answer, so it cannot be handed out as a number.
        if (number == 0)
            continue;
        const std::u16string candidate = make(number);
        const std::string native = win32::native_path(candidate);
        if (native.empty())
            return fail(ERROR_BAD_PATHNAME, 0u);
        // Creating the file with O_EXCL both tests the name and reserves it, so two callers cannot
        // be given the same one.
        const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            // The name is stored only once the file exists; if it does not fit, the empty file is
            // removed again.
            if (!store(candidate)) {
                unlink(native.c_str());
                return fail(ERROR_BUFFER_OVERFLOW, 0u);
            }
            return number;
        }
        // Only a name already taken is worth another try. ENOENT means the folder is missing,
        // which no other number would cure.
        if (errno != EEXIST)
            return fail(errno == ENOENT ? ERROR_DIRECTORY : error_from_errno(errno), 0u);
    }
    return fail(ERROR_FILE_EXISTS, 0u);
}

namespace {

// The process's current directory: a Windows path, so it lies below the state directory.
std::mutex g_current_directory_mutex;
std::u16string g_current_directory = u"c:\\";

bool is_drive_path(LPCWSTR path)
{
    // The tests run left to right and stop at the first mismatch, so a short string is never read
    // past its terminator. Relative paths and a bare "c:" are refused.
    return path != nullptr && ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z')) &&
           path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

// Copies `text` into a caller's buffer of `size` characters: its length, or, when it does not
// fit, the size needed with the terminator. The buffer may be the text itself.
DWORD answer_path(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    // The text "c:\" has 3 characters, so a size of 3 is too small and answers 4. A null buffer
    // asks for the size in the same way.
    if (buffer == nullptr || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memmove(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(text.size());
}

}  // namespace

extern "C" DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    std::lock_guard<std::mutex> lock(g_current_directory_mutex);
    return answer_path(g_current_directory, buffer, size);
}

// Checks that the directory exists, then keeps the path as text for GetCurrentDirectoryW; the
// POSIX working directory is not changed.
extern "C" BOOL SetCurrentDirectoryW(LPCWSTR path)
{
    if (!is_drive_path(path))
        return fail(ERROR_INVALID_NAME, FALSE);
    const std::string native = map(path);
    if (native.empty())
        return FALSE;
    struct stat st {};
    if (stat(native.c_str(), &st) != 0)
        return fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : error_from_errno(errno), FALSE);
    if (!S_ISDIR(st.st_mode))
        return fail(ERROR_DIRECTORY, FALSE);
    std::u16string kept = path;
    // Trailing separators are dropped, but the first three characters stay, so "c:\Temp\" becomes
    // "c:\Temp" while "c:\" keeps its slash.
    while (kept.size() > 3 && (kept.back() == u'\\' || kept.back() == u'/'))
        kept.pop_back();
    std::lock_guard<std::mutex> lock(g_current_directory_mutex);
    g_current_directory = kept;
    return TRUE;
}

extern "C" DWORD GetShortPathNameW(LPCWSTR long_path, LPWSTR short_path, DWORD size)
{
    const std::string native = map(long_path);
    if (native.empty())
        return 0;
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0)
        return fail(errno == ENOENT ? missing_error(native) : error_from_errno(errno), 0u);
    // An existing file's long name is answered unchanged as its short one. `long_path` cannot be
    // null here, as map has already refused that.
    return answer_path(long_path, short_path, size);
}

namespace win32 {

// The descriptor is lent, not duplicated: the File still owns it and closes it when destroyed. A
// caller must keep the handle open while using the number and must not close it. The answer is -1
// when the handle is not a file.
int file_descriptor(HANDLE handle)
{
    File* f = file_of(handle);
    Held held{f};
    return f != nullptr ? f->fd : -1;
}

}  // namespace win32
