// The interpreter run as a process of its own over a job file, its pictures read back one at a
// time (a page at 600 dpi is over a hundred megabytes) and compared with the simulator's pages.
#include "render/testing/pclxl_interpreter.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace render_testing {

namespace {

// How far apart the two pages' sizes may lie: the interpreter rounds the paper down to whole
// pixels, the driver to the nearest.
constexpr int kSizeSlack = 2;

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string page_file(const std::string& dir, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "/page_%03d.png", number);
    return dir + name;
}

bool in_ranges(const std::vector<std::pair<int, int>>& ranges, int y)
{
    for (const auto& [top, bottom] : ranges)
        if (y >= top && y < bottom)
            return true;
    return false;
}

// Whether the job ends with the trailer's word after its last universal exit.
bool ends_with_trailer_word(const std::string& job)
{
    std::ifstream in(job, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t exit = bytes.rfind("\x1b%-12345X");
    return exit != std::string::npos && bytes.compare(exit + 9, 5, "@EOJO") == 0;
}

// A page of one line of text at its top: every mark within the top inch.
bool one_line_at_top(const engine_testing::Picture& page, int dpi)
{
    for (int y = dpi; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) != 0xFFFFFF)
                return false;
    return true;
}

}  // namespace

std::string interpreter_program()
{
    if (const char* program = std::getenv("PCLXL_INTERPRETER"))
        return program;
    return PCLXL_INTERPRETER_PATH;
}

Interpretation interpret_job(const std::string& job, int dpi, const std::string& dir)
{
    Interpretation out;
    const std::string program = interpreter_program();
    if (program.empty() || !std::filesystem::exists(program)) {
        out.failure = "no PCL XL interpreter" + (program.empty() ? std::string() : " at " + program);
        return out;
    }
    const std::string log = dir + "/interpreter.log";
    const std::string command = quoted(program) + " -dNOPAUSE -dBATCH -dSAFER -q -sDEVICE=png16m -r" +
                                std::to_string(dpi) + " -sOutputFile=" + quoted(dir + "/page_%03d.png") + " " +
                                quoted(job) + " > " + quoted(log) + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("error") != std::string::npos || line.find("Error") != std::string::npos)
            out.errors.push_back(line);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out.failure = "the interpreter ended with status " + std::to_string(status);
    for (int number = 1; std::filesystem::exists(page_file(dir, number)); ++number)
        out.pages.push_back(page_file(dir, number));
    return out;
}

PageAgreement compare_pages(const printer_sim::DecodedPage& simulated, const engine_testing::Picture& interpreted)
{
    PageAgreement a;
    a.same_area = std::abs(simulated.width - interpreted.width) <= kSizeSlack &&
                  std::abs(simulated.height - interpreted.height) <= kSizeSlack;
    const int components = static_cast<int>(simulated.colour);
    const int width = std::min(simulated.width, interpreted.width);
    const int height = std::min(simulated.height, interpreted.height);
    for (int y = 0; y < height; ++y) {
        const bool lossy = in_ranges(simulated.lossy_rows, y);
        const std::uint8_t* row = simulated.pixels.data() + static_cast<std::size_t>(y) * simulated.width * components;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = interpreted.at(x, y);
            for (int c = 0; c < 3; ++c) {
                const int want = row[static_cast<std::size_t>(x) * components + (components == 3 ? c : 0)];
                const int value = static_cast<int>((got >> (16 - 8 * c)) & 0xFF);
                if (lossy) {
                    ++a.lossy_values;
                    a.lossy_largest_gap = std::max(a.lossy_largest_gap, std::abs(value - want));
                    continue;
                }
                ++a.exact_values;
                if (value != want && a.exact_mismatches++ == 0)
                    a.first_mismatch = std::to_string(x) + "," + std::to_string(y) + " component " +
                                       std::to_string(c) + ": interpreter " + std::to_string(value) +
                                       " for simulator " + std::to_string(want);
            }
        }
    }
    return a;
}

JobReading read_job_with_interpreter(const std::string& job, int dpi,
                                     const std::vector<printer_sim::DecodedPage>& simulated, const std::string& dir)
{
    JobReading reading;
    if (interpreter_program().empty()) {
        reading.skipped = true;
        reading.summary = "no PCL XL interpreter here (PCLXL_INTERPRETER unset and none among the shared tools): "
                          "the printer data is not read by one";
        return reading;
    }
    const Interpretation run = interpret_job(job, dpi, dir);
    if (!run.failure.empty())
        reading.faults.push_back(run.failure);
    for (const std::string& error : run.errors)
        reading.faults.push_back("the interpreter: " + error);
    if (run.pages.size() == simulated.size() + 1 && ends_with_trailer_word(job)) {
        engine_testing::Picture last;
        reading.trailer_page = engine_testing::read_picture(run.pages.back(), &last) && one_line_at_top(last, dpi);
    }
    if (run.pages.size() != simulated.size() + (reading.trailer_page ? 1 : 0))
        reading.faults.push_back("the interpreter gave " + std::to_string(run.pages.size()) + " pages, the printer " +
                                 std::to_string(simulated.size()));
    for (std::size_t i = 0; i < std::min(run.pages.size(), simulated.size()); ++i) {
        const std::string page = "page " + std::to_string(i + 1) + ": ";
        engine_testing::Picture picture;
        if (!engine_testing::read_picture(run.pages[i], &picture)) {
            reading.faults.push_back(page + "no picture in " + run.pages[i]);
            continue;
        }
        std::filesystem::remove(run.pages[i]);
        const PageAgreement a = compare_pages(simulated[i], picture);
        if (!a.same_area)
            reading.faults.push_back(page + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                                     " pixels for the printer's " + std::to_string(simulated[i].width) + " x " +
                                     std::to_string(simulated[i].height));
        if (a.exact_mismatches)
            reading.faults.push_back(page + std::to_string(a.exact_mismatches) + " values differ in lossless rows, " +
                                     "first " + a.first_mismatch);
        if (a.lossy_largest_gap > kLossyLevels)
            reading.faults.push_back(page + "JPEG rows " + std::to_string(a.lossy_largest_gap) + " levels apart");
    }
    reading.agreed = reading.faults.empty();
    reading.summary = reading.agreed ? "the PCL XL interpreter read all " + std::to_string(simulated.size()) +
                                           " pages without an error, each the page the printer decoded" +
                                           (reading.trailer_page ? " (and printed the trailer's \"@EOJO\" as a "
                                                                   "line on a page of its own)"
                                                                 : "")
                                     : "the PCL XL interpreter did not read the job as the printer did (" +
                                           std::to_string(reading.faults.size()) + " faults)";
    return reading;
}

}  // namespace render_testing
