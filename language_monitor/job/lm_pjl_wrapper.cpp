// The PJL header and trailer of a monitored job, the job's own PJL, and job-control ids.
#include "language_monitor/job/lm_pjl_wrapper.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_job_records.h"
#include "platform/win32/clock.h"
#include "platform/win32/computer_name.h"

namespace {

// Wraps a job in PJL and learns from the job's first buffer what the wrapping has to say. The
// builders write into a caller's buffer of LM_PJL_BUFFER bytes and return the length without the
// closing zero; what they write depends on the request and on the kind of port. The sniffer walks
// the PJL lines after a leading universal exit and leaves language, id and mode on the port
// record, where the trailer's id is also kept. The last functions make job-control ids from the
// computer name or a GUID.
const char kUel[] = "\x1b%-12345X";
constexpr std::size_t kUelLength = 9;

// Appends text, never past the 1024-byte buffer.
void put(char* out, DWORD& length, const char* text)
{
    const std::size_t size = std::strlen(text);
    // A text that does not fit is left out whole, never cut. The comparison keeps one byte for the
    // closing zero: at length 1000 a text of 23 characters still fits, one of 24 does not.
    if (length + size >= LM_PJL_BUFFER) return;
    std::memcpy(out + length, text, size);
    length += static_cast<DWORD>(size);
    out[length] = 0;
}

std::string name_insert(bool wanted, const char* jcid)
{
    if (!wanted || jcid == nullptr) return std::string();
    return std::string(" NAME=\"") + jcid + "\"";
}

bool starts_with(const BYTE* at, const BYTE* end, const char* text, std::size_t length)
{
    // Callers pass positions such as line + 20 that may lie beyond the buffer, so the order of the
    // tests matters: the position, then the bytes left, and only then the comparison.
    return at <= end && static_cast<std::size_t>(end - at) >= length && std::memcmp(at, text, length) == 0;
}

void job_mode(LmPortContext* port, const BYTE* line, const BYTE* end)
{
    // The mode's name starts at offset 14, after the 13 characters of the keyword and one
    // separator, which is not checked.
    if (starts_with(line + 14, end, "PRINTER", 7)) UpdateJobStatusBits(port, 0x1000000, 0);
    if (starts_with(line + 14, end, "DIRECTFAX", 9)) UpdateJobStatusBits(port, 0x10000000, 0);
}

void own_jcid(LmPortContext* port, const BYTE* buffer, BYTE* line, const BYTE* end)
{
    // The keyword is 24 characters long, so line[24] is the first character of the id; a buffer
    // that ends right there has nothing to read.
    if (line + 24 >= end) return;
    if (line[24] == '"') {
        // An empty id would reach the printer: the printer gets spaces instead. The writes
        // blank them again, for a spooler that hands the rest of the job from its own copy.
        std::memset(line + 18, ' ', LM_BLANKED_ID_LENGTH);
        // The position counts from the start of the job's data, not of this buffer. With dataTaken
        // 0 and the line right after the 9-byte exit, it is 9 + 18 = 27.
        port->job.blankedIdAt = port->job.dataTaken + static_cast<DWORD>(line + 18 - buffer);
        return;
    }
    std::size_t length = 0;
    // The copy stops at the closing quote, at the end of the line (an id without its quote
    // must not take the lines after it into the monitor's own job line), at 80 characters and
    // at the end of the buffer.
    auto ends_id = [](BYTE c) { return c == '"' || c == '\r' || c == '\n'; };
    while (line + 24 + length < end && !ends_id(line[24 + length]) && length < LM_JCID_LENGTH) ++length;
    if (length == 0) return;  // no id before the line's end: the monitor's own stays
    std::memcpy(port->job.jcid, line + 24, length);
    port->job.jcid[length] = 0;
    port->job.jobHasOwnJcid = 1;
}

void job_language(LmPortContext* port, const BYTE* line, const BYTE* end)
{
    // Set for an unknown language too, because it ends the sniffer's walk: what follows this line
    // is page data, not PJL.
    port->job.languageLineSeen = 1;
    const BYTE* name = line + 20;
    if (starts_with(name, end, "POSTSCRIPT", 10) && !port->job.postScriptJob) {
        port->job.jobLanguage = 1;
        port->job.postScriptJob = 1;
    } else if (starts_with(name, end, "PCLXL", 5) || starts_with(name, end, "QMPL", 4)) {
        port->job.jobLanguage = 2;
        port->job.postScriptJob = 0;
    }
    // The id is taken over here, after the lines before this one had their chance to replace the
    // monitor's id with the job's own.
    std::memcpy(port->job.trailerJcid, port->job.jcid, sizeof port->job.trailerJcid);
}

struct SniffKeyword {
    const char* text;
    std::size_t length;
    int handler;  // 0 job mode, 1 own id, 2 language
};

// Each length must equal that of its text, and the handlers' fixed offsets (14, 24, 20) rely on
// these spellings. The comparison is case-sensitive and matches only at the start of a line.
static const SniffKeyword kSniffKeywords[] = {
    {"@PJL JOB MODE", 13, 0},
    {"@PJL SET JOBATTR=\"@JCID=", 24, 1},
    {"@PJL ENTER", 10, 2},
};

}  // namespace

DWORD BuildPjlJobHeader(char* out, const LmHeaderRequest& request, const LmPortContext* port)
{
    const bool ustatus = request.ustatus && LmIsBidirectional(port);
    out[0] = 0;
    if (!ustatus && !request.jobLine) return 0;
    DWORD length = 0;
    put(out, length, kUel);
    if (ustatus) {
        put(out, length, "@PJL USTATUS DEVICE=ON\r\n");
        put(out, length, "@PJL USTATUS JOB=ON\r\n");
        put(out, length, "@PJL USTATUS PAGE=ON\r\n");
        put(out, length, "@PJL INFO STATUS\r\n");
    }
    if (request.jobLine) {
        char line[256];
        // On Standard TCP/IP the id travels as a job attribute, whatever `name` says; on other
        // ports it is the job's NAME, and only if the port is bidirectional. Even an id of 80
        // characters fits the 256-byte line with its line end.
        if (LmIsStandardTcpPort(port))
            std::snprintf(line, sizeof line, "@PJL SET JOBATTR=\"@JCID=%s\"\r\n", request.jcid != nullptr ? request.jcid : "");
        else
            std::snprintf(line, sizeof line, "@PJL JOB%s%s\r\n",
                          name_insert(request.name && LmIsBidirectional(port), request.jcid).c_str(), "");
        put(out, length, line);
    }
    return length;
}

DWORD BuildPjlJobTrailer(char* out, const LmTrailerRequest& request, const LmPortContext* port)
{
    out[0] = 0;
    if (!request.eojLine) return 0;
    DWORD length = 0;
    // Ctrl-D ends a PostScript job, and the exit after it returns the printer to PJL, so that the
    // EOJ line is read as a command and not as job data.
    if (port->job.ctrlDBeforeTrailer) {
        put(out, length, "\x04");
        put(out, length, kUel);
    }
    char line[256];
    std::snprintf(line, sizeof line, "@PJL EOJ%s\r\n",
                  name_insert(request.name && LmIsBidirectional(port), request.jcid).c_str());
    put(out, length, line);
    put(out, length, kUel);
    return length;
}

void SniffJobLanguage(LmPortContext* port, BYTE* buffer, DWORD length)
{
    port->job.jobHasOwnJcid = 0;
    BYTE* const end = buffer + length;
    if (starts_with(buffer, end, kUel, kUelLength)) {
        port->job.jobBeganWithUel = 1;
        port->job.languageLineSeen = 0;
        // For an exit followed by "@PJL JOB MODE=PRINTER" and CR LF, the next line starts at 9 +
        // 23 = 32; if that is "@PJL ENTER LANGUAGE=PCLXL", jobLanguage becomes 2 and the walk
        // ends.
        for (BYTE* line = buffer + kUelLength; line < end && !port->job.languageLineSeen;) {
            for (const SniffKeyword& k : kSniffKeywords) {
                if (!starts_with(line, end, k.text, k.length)) continue;
                if (k.handler == 0) job_mode(port, line, end);
                if (k.handler == 1) own_jcid(port, buffer, line, end);
                if (k.handler == 2) job_language(port, line, end);
                break;
            }
            BYTE* feed = static_cast<BYTE*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
            if (feed == nullptr) break;
            line = feed + 1;
        }
        // -1 records that the job was looked at and no known language found, as opposed to 0, not
        // yet known.
        if (port->job.jobLanguage == 0) port->job.jobLanguage = -1;
        return;
    }
    std::memcpy(port->job.trailerJcid, port->job.jcid, sizeof port->job.trailerJcid);
    if (starts_with(buffer, end, "%!PS-Adobe", 10)) {
        port->job.jobLanguage = 1;
        port->job.postScriptJob = 1;
    } else {
        port->job.postScriptJob = 0;
        port->job.jobLanguage = -1;
    }
}

// The reflected CRC-16 with start value 0 and no final inversion: the text "123456789" gives
// 0xBB3D, and no bytes give 0.
WORD Crc16Arc(const BYTE* bytes, std::size_t length)
{
    WORD crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
    }
    return crc;
}

// `out` takes 25 bytes: "03", five name bytes as 10 hex digits, 4 digits of CRC, 8 of the tick
// count and the closing zero. A computer named "PC" begins 035043000000; the CRC covers the whole
// name, so longer names that share five letters still differ.
void MakeJcidFromComputerName(char* out)
{
    char name[256] = {};
    DWORD size = sizeof name;
    std::string computer;
    if (GetComputerNameA(name, &size)) {
        computer = name;
    } else if (size > sizeof name) {
        std::string bigger(size, '\0');
        if (GetComputerNameA(bigger.data(), &size)) computer = bigger.c_str();
    }
    char text[32];
    int at = std::snprintf(text, sizeof text, "03");
    for (std::size_t i = 0; i < 5; ++i)
        at += std::snprintf(text + at, sizeof text - at, "%02X",
                            i < computer.size() ? static_cast<unsigned char>(computer[i]) : 0);
    const std::string crc_of = computer.empty() ? std::string("********") : computer;
    at += std::snprintf(text + at, sizeof text - at, "%04X",
                        Crc16Arc(reinterpret_cast<const BYTE*>(crc_of.data()), crc_of.size()));
    std::snprintf(text + at, sizeof text - at, "%08X", GetTickCount());
    std::memcpy(out, text, 25);
}

// `out` needs 33 bytes. The last eight GUID bytes are written without leading zeros (0x0A gives
// "A"), so the text has 24 to 32 characters.
void MakeJcidFromGuid(char* out)
{
    GUID guid{};
    CoCreateGuid(&guid);
    std::snprintf(out, 33, "%08X%04X%04X%X%X%X%X%X%X%X%X", guid.Data1, guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                  guid.Data4[7]);
}
