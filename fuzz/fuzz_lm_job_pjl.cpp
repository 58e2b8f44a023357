// A job's first bytes as the language monitor sniffs them for its language, job mode and own
// job-control id, and the monitor's PJL header and trailer made with what it found: the
// job's bytes change only where an empty id is blanked, and every line the monitor writes is
// one PJL line.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/lm_fuzz_setup.h"
#include "language_monitor/job/lm_pjl_wrapper.h"
#include "language_monitor/status/lm_status.h"

namespace {

const char kUel[] = "\x1b%-12345X";
const char kOwnId[] = "@PJL SET JOBATTR=\"@JCID=";

// The USB-style port and the Standard TCP/IP port, opened once.
LmPortContext* port_of_kind(bool tcp)
{
    static LmPortContext* ports[2] = {};
    static const bool opened = [] {
        lm_fuzz_start("fuzz_lm_job_pjl");
        lm_fuzz_put_port(u"IP_127.0.0.1", u"TCPMON.DLL", u"127.0.0.1");
        ports[0] = lm_fuzz_open_port(u"USB001");
        ports[1] = lm_fuzz_open_port(u"IP_127.0.0.1");
        if (ports[0] == nullptr || ports[1] == nullptr) __builtin_trap();
        if (!LmIsStandardTcpPort(ports[1]) || LmIsStandardTcpPort(ports[0])) __builtin_trap();
        return true;
    }();
    (void)opened;
    return ports[tcp ? 1 : 0];
}

bool terminated(const char* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; }

// The job's bytes after the sniff: equal but for the six bytes of "@JCID=" blanked in a
// job-attribute line whose id is empty.
void check_only_empty_ids_blanked(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)
{
    const std::size_t prefix = std::strlen(kOwnId);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (after[i] != ' ') __builtin_trap();
        bool blanked = false;
        for (std::size_t back = 18; back < 24 && back <= i && !blanked; ++back) {
            const std::size_t line = i - back;
            blanked = line + prefix < before.size() && std::memcmp(&before[line], kOwnId, prefix) == 0 &&
                      before[line + prefix] == '"';
        }
        if (!blanked) __builtin_trap();
    }
}

// The monitor's own PJL: within its buffer, an optional universal exit (and Ctrl-D), then
// whole lines, each a "@PJL" command ended by CR LF, with no other line break in it.
void check_pjl_lines(const char* text, DWORD length)
{
    if (length >= LM_PJL_BUFFER || std::strlen(text) != length) __builtin_trap();
    std::string rest(text, length);
    if (!rest.empty() && rest[0] == '\x04') rest.erase(0, 1);
    while (rest.compare(0, 9, kUel) == 0) rest.erase(0, 9);
    while (!rest.empty()) {
        if (rest.compare(0, 9, kUel) == 0 && rest.size() == 9) break;  // the trailer's closing exit
        const std::size_t end = rest.find("\r\n");
        if (end == std::string::npos || rest.compare(0, 4, "@PJL") != 0) __builtin_trap();
        const std::string line = rest.substr(0, end);
        if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        rest.erase(0, end + 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[0];
    LmPortContext* port = port_of_kind((options & 1) != 0);
    // What the job's start leaves before its first write.
    std::memset(&port->job.jcid, 0, sizeof port->job.jcid);
    std::memset(&port->job.trailerJcid, 0, sizeof port->job.trailerJcid);
    MakeJcidFromComputerName(port->job.jcid);
    port->job.jobHasOwnJcid = 0;
    port->job.jobLanguage = 0;
    port->job.languageLineSeen = 0;
    port->job.jobBeganWithUel = 0;
    port->job.postScriptJob = 0;

    // Exactly the job's bytes, so that a read past them is seen.
    const std::vector<uint8_t> before(data + 1, data + size);
    std::vector<uint8_t> job = before;
    SniffJobLanguage(port, job.data(), static_cast<DWORD>(job.size()));
    check_only_empty_ids_blanked(before, job);
    if (!terminated(port->job.jcid, sizeof port->job.jcid) ||
        !terminated(port->job.trailerJcid, sizeof port->job.trailerJcid))
        __builtin_trap();
    const LONG language = port->job.jobLanguage;
    if (language != 1 && language != 2 && language != -1) __builtin_trap();

    char pjl[LM_PJL_BUFFER];
    LmHeaderRequest header{(options & 2) != 0, (options & 4) != 0, (options & 8) != 0, port->job.jcid};
    check_pjl_lines(pjl, BuildPjlJobHeader(pjl, header, port));
    LmTrailerRequest trailer{true, (options & 16) != 0, port->job.trailerJcid[0] != 0 ? port->job.trailerJcid : port->job.jcid};
    port->job.ctrlDBeforeTrailer = (options & 32) != 0;
    check_pjl_lines(pjl, BuildPjlJobTrailer(pjl, trailer, port));
    port->job.ctrlDBeforeTrailer = 0;
    return 0;
}
