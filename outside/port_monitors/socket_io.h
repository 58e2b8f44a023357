// Blocking socket helpers with time-outs, shared by the TCP/IP and USB port monitors.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/types.h"

namespace port_monitors {

// Connects to host:port (an address or a name); -1 when it cannot.
int connect_stream(const std::string& host, std::uint16_t port);
// Splits "host:port"; false when there is no port.
bool split_endpoint(const std::string& endpoint, std::string& host, std::uint16_t& port);

enum class IoResult { done, timed_out, broken };

// Sends what the peer takes within `timeout_ms` (0: no limit); `sent` says how much.
IoResult send_with_timeout(int fd, const BYTE* data, DWORD size, DWORD timeout_ms, DWORD& sent);
// Receives what is there within `timeout_ms`; a closed peer is `broken`.
IoResult receive_with_timeout(int fd, BYTE* data, DWORD size, DWORD timeout_ms, DWORD& received);

}  // namespace port_monitors
