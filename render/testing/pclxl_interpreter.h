// A real PCL XL interpreter (GhostPCL's gpcl6, a test peer) reading a spool job as a printer
// would, and its pages compared with those the simulated printer decoded from the same job:
// the rows the simulator painted losslessly exactly, the rows it painted from JPEG blocks within
// a few levels (two JPEG decoders meet there), over the area both pages cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"
#include "outside/render_engine/testing/page_picture.h"

namespace render_testing {

// The interpreter program: $PCLXL_INTERPRETER when set, else the one the build found among the
// shared tools beside the source tree; empty when there is none.
std::string interpreter_program();

// The interpreter's reading of one job.
struct Interpretation {
    std::string failure;              // why it could not run or read the job; empty when it did
    std::vector<std::string> errors;  // the lines in which it reported an error in the stream
    std::vector<std::string> pages;   // its page pictures (PNG), in order
};

// Renders `job` (a file of PJL and PCL XL) at `dpi` into PNG files in `dir`, one a page.
Interpretation interpret_job(const std::string& job, int dpi, const std::string& dir);

// How an interpreted page meets the simulator's.
struct PageAgreement {
    bool same_area = false;       // the two sizes at most two pixels apart each way
    long long exact_values = 0;   // values compared in lossless rows
    long long exact_mismatches = 0;
    std::string first_mismatch;   // "x,y component c: interpreter v for simulator w"
    long long lossy_values = 0;   // values compared in rows of JPEG blocks
    int lossy_largest_gap = 0;
};

// The pages compared over the area both cover.
PageAgreement compare_pages(const printer_sim::DecodedPage& simulated, const engine_testing::Picture& interpreted);

// The largest gap between the two JPEG decoders a value of a lossy row may show.
inline constexpr int kLossyLevels = 6;

// Whether the agreement is what a printer's equal reading gives.
inline bool pages_agree(const PageAgreement& a)
{
    return a.same_area && a.exact_mismatches == 0 && a.lossy_largest_gap <= kLossyLevels;
}

// The job read by the interpreter and each of its pages compared with `simulated`, in order.
// Our printer's own job-control lines (a line of the job's PJL that starts with "@" but not
// with "@PJL": the job owner "@OWNER=...", the booklet "@BKTP=", the trailer's "@EOJO" of a
// model without job information) are the maker's, which our printer reads as PJL and an
// interpreter of the published languages takes as the end of PJL, printing the rest as text:
// they are set aside for the interpreter and named in the summary.
struct JobReading {
    bool skipped = false;  // no interpreter here: `summary` says so
    bool agreed = false;   // every page read without an error, each equal to the simulator's
    std::vector<std::string> set_aside;  // the job-control lines not shown to the interpreter
    std::string summary;   // one line
    std::vector<std::string> faults;  // what did not agree, one line each
};
// The job's bytes with our printer's own job-control lines taken out of its PJL (before the
// language is entered and after the last universal exit), those lines in `set_aside`.
std::string without_own_job_control(const std::string& job, std::vector<std::string>* set_aside);
JobReading read_job_with_interpreter(const std::string& job, int dpi,
                                     const std::vector<printer_sim::DecodedPage>& simulated, const std::string& dir);

}  // namespace render_testing
