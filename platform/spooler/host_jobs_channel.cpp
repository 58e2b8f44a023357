// Jobs handed to the spooler host over its channel: the client's request and the list of
// what came of each job, as bytes.
#include <unistd.h>

#include <cstring>

#include "platform/spooler/host_channel.h"
#include "platform/spooler/host_socket.h"
#include "platform/win32/state_dir.h"

namespace spooler {
namespace {

// Sending a queue takes as long as its jobs take to print.
constexpr int kSendWaitMs = 600000;

}  // namespace

// The body is a DWORD count, then for each job its record and directly after it the text, without
// terminator. Two jobs with texts of 5 and 0 bytes take 4 + 2 * sizeof(HostSentJobRecord) + 5
// bytes.
std::string host_encode_sent_jobs(const std::vector<SentJob>& jobs)
{
    const DWORD count = static_cast<DWORD>(jobs.size());
    std::string body(reinterpret_cast<const char*>(&count), sizeof count);
    for (const SentJob& job : jobs) {
        // Cut to the limit the decoder checks, since one longer text would make it refuse the
        // whole list.
        const std::string text = job.text.substr(0, kHostMostSentText);
        const HostSentJobRecord record{job.id, job.sent ? 1u : 0u, job.error, job.size, static_cast<DWORD>(text.size())};
        body.append(reinterpret_cast<const char*>(&record), sizeof record);
        body += text;
    }
    return body;
}

// After a false return `jobs` may hold its old entries or the first part of the new list, so it
// counts only with true.
bool host_decode_sent_jobs(const std::string& body, std::vector<SentJob>& jobs)
{
    DWORD count = 0;
    if (body.size() < sizeof count) return false;
    std::memcpy(&count, body.data(), sizeof count);
    if (count > kHostMostSentJobs) return false;
    std::size_t at = sizeof count;
    jobs.clear();
    for (DWORD i = 0; i < count; ++i) {
        HostSentJobRecord record{};
        // `at` does not pass body.size(), so the unsigned subtraction cannot wrap. Records are
        // copied out with memcpy because the texts between them leave them at odd offsets.
        if (body.size() - at < sizeof record) return false;
        std::memcpy(&record, body.data() + at, sizeof record);
        at += sizeof record;
        if (record.sent > 1 || record.text_bytes > kHostMostSentText || body.size() - at < record.text_bytes) return false;
        jobs.push_back(SentJob{record.id, record.sent == 1, record.error, record.size, body.substr(at, record.text_bytes)});
        at += record.text_bytes;
    }
    // Bytes left over after the last job make the list invalid too.
    return at == body.size();
}

// Connects and hangs up without a request; the host's read of the header then fails and it ends
// the connection unanswered. True means that a process of the same user listens, not that it will
// take a given request.
bool host_serving()
{
    HostAddress address;
    if (!host_address(win32::state_directory(), "spooler_host.sock", address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool serving = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0 &&
                         host_peer_is_own_user(fd);
    ::close(fd);
    return serving;
}

// A `job_id` of 0 asks for all waiting jobs of the printer. `sent` is filled for use only when the
// result is answered.
PortRoute host_send_jobs(const std::u16string& printer_name, DWORD job_id, std::vector<SentJob>& sent)
{
    // Unlike host_port_request, a name out of range is not_served here, and no connection is
    // tried.
    if (printer_name.empty() || printer_name.size() > kHostMostNameChars) return PortRoute::not_served;
    HostAddress address;
    if (!host_address(win32::state_directory(), "spooler_host.sock", address)) return PortRoute::not_served;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return PortRoute::not_served;
    host_socket_time_limit(fd, kSendWaitMs);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        !host_peer_is_own_user(fd)) {
        ::close(fd);
        return PortRoute::not_served;
    }
    const HostSendJobsRequest record{job_id, static_cast<WORD>(printer_name.size()), 0};
    std::string body(reinterpret_cast<const char*>(&record), sizeof record);
    body.append(reinterpret_cast<const char*>(printer_name.data()), 2 * printer_name.size());
    const HostHeader header{kHostMagic, kHostVersion, kHostSendJobs, static_cast<DWORD>(body.size())};
    HostHeader reply{};
    // From the first write on a failure is host_failed: the jobs may have gone out although the
    // answer was lost.
    const bool exchanged = host_write_all(fd, &header, sizeof header) && host_write_all(fd, body.data(), body.size()) &&
                           host_read_exact(fd, &reply, sizeof reply) && reply.magic == kHostMagic &&
                           reply.version == kHostVersion;
    if (!exchanged) {
        ::close(fd);
        return PortRoute::host_failed;
    }
    // The host says not_served when its sender could not take the jobs on, as when the printer's
    // port does not open. A refused request counts as host_failed.
    if (static_cast<HostStatus>(reply.kind) != HostStatus::answered) {
        ::close(fd);
        return static_cast<HostStatus>(reply.kind) == HostStatus::not_served ? PortRoute::not_served
                                                                               : PortRoute::host_failed;
    }
    // The peer's size is believed only up to the largest list the decoder takes. Above it the
    // buffer stays empty, the comparison below fails and the result is host_failed; a size of 0
    // passes the comparison but fails in the decoder for want of a count.
    std::string answer(reply.body_size <= sizeof(DWORD) + kHostMostSentJobs * (sizeof(HostSentJobRecord) + kHostMostSentText)
                           ? reply.body_size
                           : 0,
                       '\0');
    const bool whole = answer.size() == reply.body_size && host_read_exact(fd, answer.data(), answer.size()) &&
                       host_decode_sent_jobs(answer, sent);
    ::close(fd);
    return whole ? PortRoute::answered : PortRoute::host_failed;
}

}  // namespace spooler
