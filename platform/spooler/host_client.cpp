// The application's side of the spooler host's channel: one connection per request.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/spooler/host_channel.h"
#include "platform/spooler/host_socket.h"
#include "platform/win32/state_dir.h"

namespace spooler {
namespace {

// A monitor may take its time: a request can wait for the port's lock (30 s) and the device.
constexpr int kAnswerWaitMs = 60000;

// Used once sending has begun: whether the monitor ran the request is then unknown, so the caller
// gets host_failed and not not_served, which stands for a request that no host took.
PortRoute broken_off(PortDataCall& call)
{
    call.result = FALSE;
    call.last_error = RPC_S_SERVER_UNAVAILABLE;
    return PortRoute::host_failed;
}

// Null counts as zero characters; HOST_HAS_NAME in the flags keeps a null name apart from an empty
// one.
std::size_t name_length(LPCWSTR name) { return name == nullptr ? 0 : std::char_traits<char16_t>::length(name); }

}  // namespace

std::string host_socket_path() { return win32::state_directory() + "/spooler_host.sock"; }

PortRoute host_port_request(const std::u16string& printer_name, PortDataCall& call)
{
    HostAddress address;
    if (!host_address(win32::state_directory(), "spooler_host.sock", address)) return PortRoute::not_served;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return PortRoute::not_served;
    host_socket_time_limit(fd, kAnswerWaitMs);  // a host too busy to take the connection included
    // No host, or one of another user, which is no host of ours.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        !host_peer_is_own_user(fd)) {
        ::close(fd);
        return PortRoute::not_served;
    }

    // The limits are looked at only after the connection stands, so without a host even an
    // oversized request comes out as not_served. They are the limits host_decode_request holds a
    // request to; the output buffer is missing here because it is cut to size below.
    const std::size_t name_chars = name_length(call.value_name);
    if (printer_name.empty() || printer_name.size() > kHostMostNameChars || name_chars > kHostMostNameChars ||
        call.in_size > kHostMostInBytes) {
        ::close(fd);
        call.result = FALSE;
        call.last_error = ERROR_INVALID_PARAMETER;
        return PortRoute::answered;
    }
    HostRequest request;
    request.printer = printer_name;
    request.control_id = call.control_id;
    // A pointer cannot cross the channel, so each flag says whether the caller gave one, and the
    // host passes its monitor null where the flag is missing.
    request.flags = (call.value_name != nullptr ? HOST_HAS_NAME : 0) | (call.in != nullptr ? HOST_HAS_IN : 0) |
                    (call.out != nullptr ? HOST_HAS_OUT : 0) | (call.returned != nullptr ? HOST_HAS_RETURNED : 0);
    request.returned = call.returned != nullptr ? *call.returned : 0;
    if (call.value_name != nullptr) request.name.assign(call.value_name, name_chars);
    if (call.in != nullptr) request.in.assign(call.in, call.in + call.in_size);
    // A larger buffer is offered to the monitor as kHostMostOutBytes; what lies beyond that in the
    // caller's memory stays untouched.
    request.out_size = std::min(call.out_size, kHostMostOutBytes);
    const DWORD out_bytes = call.out != nullptr ? request.out_size : 0;
    // The present contents go along because the whole buffer is copied back later: bytes the
    // monitor leaves alone must return as they were.
    if (call.out != nullptr) request.out.assign(call.out, call.out + out_bytes);
    const std::string body = host_encode_request(request);
    const HostHeader header{kHostMagic, kHostVersion, kHostPortData, static_cast<DWORD>(body.size())};

    HostHeader reply{};
    HostPortDataAnswer answer{};
    // In a reply `kind` holds a HostStatus, where in a request it holds the kind of request.
    const bool exchanged = host_write_all(fd, &header, sizeof header) && host_write_all(fd, body.data(), body.size()) &&
                           host_read_exact(fd, &reply, sizeof reply) && reply.magic == kHostMagic &&
                           reply.version == kHostVersion;
    if (!exchanged) {
        ::close(fd);
        return broken_off(call);
    }
    const auto status = static_cast<HostStatus>(reply.kind);
    if (status == HostStatus::not_served || status == HostStatus::refused) {
        ::close(fd);
        if (status == HostStatus::not_served) return PortRoute::not_served;
        call.result = FALSE;
        call.last_error = ERROR_INVALID_PARAMETER;
        return PortRoute::answered;
    }
    // The monitor's buffer comes back whole, in place of the caller's.
    std::string out(out_bytes, '\0');
    // The size must fit exactly: with a 16-byte buffer the body is the answer record and 16 bytes
    // more. An unknown status ends here as well.
    const bool whole = status == HostStatus::answered && reply.body_size == sizeof answer + out_bytes &&
                       host_read_exact(fd, &answer, sizeof answer) && answer.out_size == request.out_size &&
                       host_read_exact(fd, out.data(), out.size());
    ::close(fd);
    if (!whole) return broken_off(call);
    // The caller's memory is written only now, so a reply that breaks off halfway leaves the
    // buffer and `returned` unchanged.
    if (out_bytes != 0) std::memcpy(call.out, out.data(), out_bytes);
    call.result = answer.result;
    call.last_error = answer.last_error;
    if (call.returned != nullptr) *call.returned = answer.returned;
    return PortRoute::answered;
}

}  // namespace spooler
