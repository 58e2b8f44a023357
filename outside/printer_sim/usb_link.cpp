// Framing of the USB-style link.
#include "outside/printer_sim/usb_link.h"
#include "platform/win32/byte_order.h"

#include <sys/socket.h>

#include <cerrno>

namespace usb_link {
namespace {

// Loops because one send may take only part of the buffer. MSG_NOSIGNAL makes a closed peer come
// back as an error here, where a plain send would raise SIGPIPE and by default end the process.
bool send_all(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        // An interrupted call moved no bytes, so it is repeated with data and size unchanged.
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receive_all(int socket, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the peer closed the stream; that counts as a broken link even partway through
        // a frame.
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// No frame on this link is larger than a job write.
constexpr std::uint32_t kLargestPayload = 16 * 1024 * 1024;

}  // namespace

std::string u32_le(std::uint32_t value)
{
    BYTE bytes[4];
    store32(bytes, value);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::uint32_t read_u32_le(const std::string& bytes, std::size_t offset)
{
    // A string too short to hold four bytes at the offset reads as 0, the same as a stored 0.
    if (bytes.size() < offset + 4) return 0;
    return load32(reinterpret_cast<const BYTE*>(bytes.data() + offset));
}

bool send_frame(int socket, char kind, const std::string& payload)
{
    std::string frame(1, kind);
    frame += u32_le(static_cast<std::uint32_t>(payload.size()));
    frame += payload;
    return send_all(socket, frame.data(), frame.size());
}

bool receive_frame(int socket, char& kind, std::string& payload)
{
    char header[5];
    if (!receive_all(socket, header, sizeof header)) return false;
    kind = header[0];
    const std::uint32_t length = read_u32_le(std::string(header + 1, 4), 0);
    // Checked before the buffer is sized, so a corrupt length cannot ask for up to 4 GiB. The
    // payload stays unread in the stream, so the next read would not start at a frame.
    if (length > kLargestPayload) return false;
    payload.assign(length, '\0');
    return length == 0 || receive_all(socket, payload.data(), length);
}

}  // namespace usb_link
