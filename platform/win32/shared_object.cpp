// Named kernel objects across processes: one file per name under "<state>/kernel_objects".
// Each process holding the object keeps a shared flock on its file, so a file nobody holds is
// an object that is gone (a process that dies lets go with its descriptors); an OFD record lock
// on the file keeps state changes of different processes apart. Creating, opening and
// removing happen under an exclusive lock of the directory.
#include "platform/win32/shared_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace win32 {
namespace {

constexpr std::uint32_t kRecordMagic = 0x4B4F424A;  // "KOBJ"
constexpr std::size_t kLongestFileName = 200;

// Letters, digits, '-' and '_' stay; every other byte of the UTF-8 name becomes %XX (names
// are case-sensitive, as on Windows). A name too long for a file name keeps its start and a
// hash of the whole.
std::string file_name_of(const std::u16string& name)
{
    const std::string text = wide_to_utf8(name);
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.size() <= kLongestFileName) return out;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char tail[24];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    return out.substr(0, kLongestFileName - 17) + tail;
}

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The directory lock, held while an object's file is made, taken up or removed.
struct DirectoryLock {
    int fd = -1;
    explicit DirectoryLock(const std::string& directory)
    {
        fd = ::open((directory + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~DirectoryLock()
    {
        if (fd >= 0) ::close(fd);
    }
};

void record_lock(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0 && errno == EINTR) {
    }
}

bool map_record(int fd, SharedHold& hold, const std::string& path)
{
    void* mapped = ::mmap(nullptr, sizeof(SharedRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return false;
    hold.fd = fd;
    hold.record = static_cast<SharedRecord*>(mapped);
    hold.path = path;
    return true;
}

// Whether some process besides the caller holds the file: the caller holds none yet.
bool held_elsewhere(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) != 0; }

// The record of a held file, when whole and of our making.
bool record_valid(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(SharedRecord))) return false;
    SharedRecord record{};
    return ::pread(fd, &record, sizeof record, 0) == static_cast<ssize_t>(sizeof record) && record.magic == kRecordMagic;
}

}  // namespace

std::string shared_object_path(const std::u16string& name)
{
    return state_directory() + "/kernel_objects/" + file_name_of(name);
}

SharedOpen shared_object_create(const std::string& path, const SharedRecord& fresh, SharedHold& hold)
{
    const std::string directory = directory_of(path);
    if (!make_directories(directory)) return SharedOpen::failed;
    DirectoryLock guard(directory);
    if (guard.fd < 0) return SharedOpen::failed;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return SharedOpen::failed;
    if (held_elsewhere(fd) && record_valid(fd)) {
        ::flock(fd, LOCK_SH);
        SharedRecord current{};
        if (::pread(fd, &current, sizeof current, 0) != static_cast<ssize_t>(sizeof current) || current.kind != fresh.kind) {
            ::close(fd);
            return SharedOpen::wrong_kind;
        }
        if (!map_record(fd, hold, path)) {
            ::close(fd);
            return SharedOpen::failed;
        }
        return SharedOpen::opened;
    }
    // Nobody holds it (we have it exclusively, or a holder left a damaged file behind): a new object.
    SharedRecord record = fresh;
    record.magic = kRecordMagic;
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, &record, sizeof record, 0) != static_cast<ssize_t>(sizeof record)) {
        ::close(fd);
        return SharedOpen::failed;
    }
    ::flock(fd, LOCK_SH);
    if (!map_record(fd, hold, path)) {
        ::close(fd);
        return SharedOpen::failed;
    }
    return SharedOpen::created;
}

SharedOpen shared_object_open(const std::string& path, SharedKind kind, SharedHold& hold)
{
    const std::string directory = directory_of(path);
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) return SharedOpen::missing;
    DirectoryLock guard(directory);
    if (guard.fd < 0) return SharedOpen::failed;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return SharedOpen::missing;
    if (!held_elsewhere(fd) || !record_valid(fd)) {
        ::unlink(path.c_str());
        ::close(fd);
        return SharedOpen::missing;
    }
    ::flock(fd, LOCK_SH);
    SharedRecord current{};
    if (::pread(fd, &current, sizeof current, 0) != static_cast<ssize_t>(sizeof current) || current.kind != kind) {
        ::close(fd);
        return SharedOpen::wrong_kind;
    }
    if (!map_record(fd, hold, path)) {
        ::close(fd);
        return SharedOpen::failed;
    }
    return SharedOpen::opened;
}

void shared_object_close(SharedHold& hold)
{
    if (hold.fd < 0) return;
    ::munmap(hold.record, sizeof(SharedRecord));
    hold.record = nullptr;
    {
        DirectoryLock guard(directory_of(hold.path));
        // Ours was the last hold when the exclusive lock is to be had.
        if (::flock(hold.fd, LOCK_EX | LOCK_NB) == 0) ::unlink(hold.path.c_str());
        ::close(hold.fd);
    }
    hold.fd = -1;
}

void shared_object_lock(const SharedHold& hold) { record_lock(hold.fd, F_WRLCK); }

void shared_object_unlock(const SharedHold& hold) { record_lock(hold.fd, F_UNLCK); }

bool thread_running(DWORD thread_id)
{
    if (thread_id == 0) return false;
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%u/stat", static_cast<unsigned>(thread_id));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return false;
    text[got] = 0;
    // "pid (comm) S ...": the state follows the last ')'.
    const char* close = std::strrchr(text, ')');
    if (close == nullptr || close[1] == 0 || close[2] == 0) return true;
    const char state = close[2];
    return state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace win32
