// The file layout of the status manager's store.
#include "outside/status_manager/value_store.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/win32/file_swap.h"
#include "platform/win32/state_dir.h"

namespace status_manager {
namespace {

// An empty string stands for failure here, and the directory functions below hand it on to their
// callers.
std::string ensure(const std::string& path) { return win32::make_directories(path) ? path : std::string(); }

}  // namespace

std::string value_file_name(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        // Only ASCII capitals are folded, so "Port" and "PORT" name one file, and name_from_file
        // cannot bring the capitals back.
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            // The buffer holds '%', two digits and the terminator; c is unsigned, so it never
            // needs more than two digits. "a/b" becomes "a%2Fb", which keeps a name to a single
            // path component.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string name_from_file(const std::string& file)
{
    std::string out;
    for (std::size_t i = 0; i < file.size(); ++i) {
        // A '%' counts as an escape only with two characters after it: in "%2F" 0 + 2 < 3 holds,
        // while the tail "%2" is copied as it stands.
        if (file[i] == '%' && i + 2 < file.size()) {
            out += static_cast<char>(std::strtol(file.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += file[i];
        }
    }
    return out;
}

std::string printer_directory(const std::string& printer)
{
    return ensure(win32::state_directory() + "/status_manager/" + value_file_name(printer));
}

std::string values_directory(const std::string& printer)
{
    const std::string base = printer_directory(printer);
    return base.empty() ? base : ensure(base + "/values");
}

std::string requests_directory(const std::string& printer)
{
    const std::string base = printer_directory(printer);
    return base.empty() ? base : ensure(base + "/requests");
}

std::string answers_directory(const std::string& printer)
{
    const std::string base = printer_directory(printer);
    return base.empty() ? base : ensure(base + "/answers");
}

std::optional<std::string> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    // An empty file adds nothing to the stream and gives an empty string, so nullopt is left for a
    // file that cannot be opened.
    bytes << in.rdbuf();
    return bytes.str();
}

bool write_file_atomically(const std::string& path, const std::string& bytes)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    // The temporary lies in the target's own directory, so the swap stays on one file system.
    // Process, thread and counter keep concurrent writers apart, and the leading '.' cannot clash
    // with a value, since value_file_name escapes dots.
    const std::string temporary = path.substr(0, slash + 1) + "." + std::to_string(getpid()) + "-" +
                                  std::to_string(syscall(SYS_gettid)) + "-" + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes; the next round goes on from done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (win32::swap_into_place(temporary, path) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace status_manager
