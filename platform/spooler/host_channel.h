// The spooler host's local socket, "spooler_host.sock" in the state directory: applications
// hand it requests for the monitors of the ports it serves. Only processes of the host's own
// user are answered. Each connection carries one request and its answer, records of
// little-endian words followed by their texts and bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/spooler/port_requests.h"

namespace spooler {

constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;       // a host that broke the exchange off
constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;  // another host serves the directory

constexpr DWORD kHostMagic = 0x484C5053;  // "SPLH"
constexpr WORD kHostVersion = 1;
constexpr WORD kHostPortData = 1;  // a GetPrinterDataFromPort request

// What a request may hold at most; a larger one is refused before its body is read.
constexpr DWORD kHostMostNameChars = 1024;
constexpr DWORD kHostMostInBytes = 64 * 1024;
constexpr DWORD kHostMostOutBytes = 1024 * 1024;  // a larger buffer is offered at this size

struct HostHeader {
    DWORD magic;
    WORD version;
    WORD kind;       // requests: kHostPortData; answers: HostStatus
    DWORD body_size;  // bytes after the header
};
static_assert(sizeof(HostHeader) == 12);

constexpr DWORD HOST_HAS_NAME = 0x1;
constexpr DWORD HOST_HAS_IN = 0x2;
constexpr DWORD HOST_HAS_OUT = 0x4;
constexpr DWORD HOST_HAS_RETURNED = 0x8;

// Followed by the printer's name and the value name (WCHARs without terminators), the input
// bytes and the caller's output buffer as it is.
struct HostPortDataRequest {
    DWORD control_id;
    DWORD flags;  // HOST_HAS_*
    DWORD returned;
    DWORD in_size;
    DWORD out_size;
    WORD printer_chars;
    WORD name_chars;
};
static_assert(sizeof(HostPortDataRequest) == 24);

// A request's content, as the client encodes it and the host decodes it.
struct HostRequest {
    std::u16string printer;
    DWORD control_id = 0;
    DWORD flags = 0;
    DWORD returned = 0;
    std::u16string name;
    std::vector<BYTE> in;
    DWORD out_size = 0;
    std::vector<BYTE> out;  // the caller's buffer; empty without HOST_HAS_OUT
};
// A request's body, the bytes after its header.
std::string host_encode_request(const HostRequest& request);
// Reads a request's body; false for anything a client does not send (a size, flag or count
// out of bounds or not matching the body, a text holding a terminator).
bool host_decode_request(const std::string& body, HostRequest& request);
// The most a request's body can hold.
constexpr DWORD kHostMostBody = sizeof(HostPortDataRequest) + 4 * kHostMostNameChars + kHostMostInBytes + kHostMostOutBytes;

enum class HostStatus : WORD { answered = 0, not_served = 1, refused = 2 };

// Followed by the output buffer as the monitor left it (out_size bytes); only when answered.
struct HostPortDataAnswer {
    BOOL result;
    DWORD last_error;
    DWORD returned;
    DWORD out_size;
};
static_assert(sizeof(HostPortDataAnswer) == 16);

// The socket and lock file of the state directory.
std::string host_socket_path();

// Hands the request to the host that serves the state directory: not_served when none runs
// or it does not serve the printer's port.
PortRoute host_port_request(const std::u16string& printer_name, PortDataCall& call);

// Jobs handed to the host that holds the printer's port, which sends them itself: the
// printer's waiting jobs, or one of them. The request's body is the record and the printer's
// name; the answer's body a count, then a HostSentJobRecord and its text for each job.
constexpr WORD kHostSendJobs = 2;
struct HostSendJobsRequest {
    DWORD job_id;  // 0: every waiting job
    WORD printer_chars;
    WORD reserved;
};
static_assert(sizeof(HostSendJobsRequest) == 8);
struct HostSentJobRecord {
    DWORD id;
    DWORD sent;
    DWORD error;
    DWORD size;
    DWORD text_bytes;  // UTF-8 text that follows
};
static_assert(sizeof(HostSentJobRecord) == 20);
constexpr DWORD kHostMostSentJobs = 4096;
constexpr DWORD kHostMostSentText = 1024;

// What came of one job: sent (`text` the port it went to), or not (`text` why, `error` the
// last error).
struct SentJob {
    DWORD id = 0;
    bool sent = false;
    DWORD error = 0;
    DWORD size = 0;
    std::string text;
};
std::string host_encode_sent_jobs(const std::vector<SentJob>& jobs);
bool host_decode_sent_jobs(const std::string& body, std::vector<SentJob>& jobs);

// Whether a host of this user serves the state directory.
bool host_serving();

// Hands the jobs to the host and waits until it has sent them: not_served when no host runs
// (or it does not serve the printer), host_failed when the exchange broke off.
PortRoute host_send_jobs(const std::u16string& printer_name, DWORD job_id, std::vector<SentJob>& sent);

// The serving side: `answer` takes each well-formed request of a peer of this user, and
// `send_jobs` (when given) each hand-off of jobs; false from it means the printer is not served.
using HostAnswerer = std::function<HostStatus(const std::u16string& printer_name, PortDataCall& call)>;
using HostJobSender = std::function<bool(const std::u16string& printer_name, DWORD job_id, std::vector<SentJob>& sent)>;
struct HostServer;
// Listens on the state directory's socket; null with ERROR_SERVICE_ALREADY_RUNNING when
// another host serves it, or another last error when the socket cannot be made.
HostServer* host_server_start(HostAnswerer answer, HostJobSender send_jobs = nullptr);
// Stops listening, waits for the requests in progress and removes the socket.
void host_server_stop(HostServer* server);

}  // namespace spooler
