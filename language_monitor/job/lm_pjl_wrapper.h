// The monitor's PJL around a job, the sniffing of the job's own PJL, and job-control ids.
#pragma once

#include "language_monitor/port/lm_port_context.h"
#include "language_monitor/status/lm_binding.h"

constexpr DWORD LM_PJL_BUFFER = 1024;
constexpr DWORD LM_JCID_LENGTH = 80;
constexpr DWORD LM_BLANKED_ID_LENGTH = 6;  // "@JCID=" of an empty own id, sent as spaces

struct LmHeaderRequest {
    bool ustatus;  // the USTATUS lines, on bidirectional ports only
    bool jobLine;
    bool name;
    const char* jcid;
};

struct LmTrailerRequest {
    bool eojLine;
    bool name;  // on bidirectional ports only
    const char* jcid;
};

DWORD BuildPjlJobHeader(char* out, const LmHeaderRequest& request, const LmPortContext* port);
DWORD BuildPjlJobTrailer(char* out, const LmTrailerRequest& request, const LmPortContext* port);
// Learns the job's language, its own job-control id and job mode from its first buffer, which
// starts at `dataTaken` of the job's data; an empty job-attribute id is blanked out in the
// buffer, and where it lies is kept in `blankedIdAt` for the writes.
void SniffJobLanguage(LmPortContext* port, BYTE* buffer, DWORD length);
void MakeJcidFromComputerName(char* out);
void MakeJcidFromGuid(char* out);
WORD Crc16Arc(const BYTE* bytes, std::size_t length);
