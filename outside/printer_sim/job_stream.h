// The jobs one connection carries: PJL lines, then the job's language data up to the
// universal exit. PCL XL streams go to the reader; other languages are passed over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"

namespace printer_sim {

enum class JobMode : unsigned char {
    line_start,     // in PJL, at the start of a line
    exit,           // in PJL, inside what may be a universal exit
    pjl_line,
    language_head,  // the first bytes of language data: is it a PCL XL stream?
    pclxl,
    other_language,
};

struct JobStream {
    PclxlLimits limits;
    JobMode mode = JobMode::line_start;
    std::string line;             // the PJL line or language head so far
    std::size_t exit_matched = 0; // bytes of a universal exit seen
    bool enter_pclxl = false;     // the last ENTER LANGUAGE named PCL XL
    PclxlReader* reader = nullptr;
    int streams = 0;              // PCL XL streams ended
    std::vector<DecodedPage> pages;
    std::vector<PclxlErrorRecord> errors;
    std::vector<std::uint8_t> spare_pixels;  // of a page let go, handed to the reader
};

// Feeds received bytes; pages and errors of streams gather in the record.
void job_stream_feed(JobStream& stream, const std::string& bytes);
// The connection closed: a stream still open ends here.
void job_stream_close(JobStream& stream);

}  // namespace printer_sim
