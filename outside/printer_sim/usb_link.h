// The USB-style link between the USB port monitor and the simulated printer: framed
// messages over a loopback stream, one request answered by one reply.
#pragma once

#include <cstdint>
#include <string>

namespace usb_link {

// Frame: kind (1 byte), payload length (4 bytes, little-endian), payload.
enum Kind : char {
    kWrite = 'W',           // payload: job or request bytes; reply kWritten
    kWritten = 'w',         // payload: 4-byte count of bytes the device took, 4-byte error (0 or a time-out)
    kRead = 'R',            // payload: 4-byte largest size; reply kReadData
    kReadData = 'r',        // payload: the bytes, possibly none
    kDeviceId = 'D',        // no payload; reply kDeviceIdData
    kDeviceIdData = 'd',    // payload: IEEE 1284 device id with its 2-byte big-endian length in front
    kSetInformation = 'S',  // payload: the control's input bytes; reply kDone
    kDone = 'k',            // payload: 4-byte error (0 done)
};

constexpr std::uint32_t kLinkTimeout = 1460;  // the device did not answer in time (ERROR_TIMEOUT)

// Blocking helpers over a connected socket; false when the link broke.
bool send_frame(int socket, char kind, const std::string& payload);
bool receive_frame(int socket, char& kind, std::string& payload);

std::string u32_le(std::uint32_t value);
std::uint32_t read_u32_le(const std::string& bytes, std::size_t offset);

}  // namespace usb_link
