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

// Wraps the text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The three-digit number must match the %03d pattern given to the interpreter: number 7 gives
// dir/page_007.png.
std::string page_file(const std::string& dir, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "/page_%03d.png", number);
    return dir + name;
}

// Ranges are half open: with {10, 20}, rows 10 and 19 are inside and row 20 is not.
bool in_ranges(const std::vector<std::pair<int, int>>& ranges, int y)
{
    for (const auto& [top, bottom] : ranges)
        if (y >= top && y < bottom)
            return true;
    return false;
}

const char kUniversalExit[] = "\x1b%-12345X";
// Leaves out the terminating null, which gives 9 bytes.
constexpr std::size_t kUniversalExitBytes = sizeof kUniversalExit - 1;

// PJL lines of `text`, each kept unless it is one of our printer's own; a universal exit at
// a line's start stays.
std::string own_lines_out(const std::string& text, std::vector<std::string>* set_aside)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        // A line keeps its line break, so joining the kept lines gives back the same bytes. A last
        // line without a break runs to the end of the text.
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        at = end;
        std::size_t body = 0;
        // Several exits may stand in a row at the start of a line; body ends up behind the last of
        // them.
        while (line.compare(body, kUniversalExitBytes, kUniversalExit) == 0)
            body += kUniversalExitBytes;
        if (line.size() > body && line[body] == '@' && line.compare(body, 4, "@PJL") != 0) {
            std::string name = line.substr(body);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            set_aside->push_back(name);
            // Drops the command with its line break but keeps the exits before it. An exit
            // followed by "@EOJO" and a line break leaves just the exit, and the next line then
            // follows it directly.
            line.erase(body);
        }
        out += line;
    }
    return out;
}

}  // namespace

std::string without_own_job_control(const std::string& job, std::vector<std::string>* set_aside)
{
    // The language data runs from the line after "ENTER LANGUAGE" to the last universal exit.
    const std::size_t enter = job.find("@PJL ENTER LANGUAGE");
    const std::size_t data = enter == std::string::npos ? std::string::npos : job.find('\n', enter);
    const std::size_t trailer = job.rfind(kUniversalExit);
    // Without language data between the two marks, the whole job is treated as PJL. This also
    // covers a job whose only exit stands at its beginning.
    if (data == std::string::npos || trailer == std::string::npos || trailer <= data)
        return own_lines_out(job, set_aside);
    std::string out = own_lines_out(job.substr(0, data + 1), set_aside);
    // Copied untouched, because binary data may hold a line break followed by "@" by chance. With
    // the line break at 99 and the trailer at 500, bytes 0 to 99 are filtered, 100 to 499 are
    // copied and the rest is filtered.
    out += job.substr(data + 1, trailer - data - 1);
    return out + own_lines_out(job.substr(trailer), set_aside);
}

std::string interpreter_program()
{
    // A variable that is set but empty also counts, and so turns the interpreter off even where
    // the build found one.
    if (const char* program = std::getenv("PCLXL_INTERPRETER"))
        return program;
    return PCLXL_INTERPRETER_PATH;
}

Interpretation interpret_job(const std::string& job, int dpi, const std::string& dir)
{
    Interpretation out;
    const std::string program = interpreter_program();
    // Returns before any old picture is removed, so the folder is left as it was.
    if (program.empty() || !std::filesystem::exists(program)) {
        out.failure = "no PCL XL interpreter" + (program.empty() ? std::string() : " at " + program);
        return out;
    }
    // Pictures of a job read before into the same folder would pass for this job's.
    for (int number = 1; std::filesystem::remove(page_file(dir, number)); ++number) {
    }
    const std::string log = dir + "/interpreter.log";
    // The %03d is passed on as it stands for the interpreter to fill in per page. Standard output
    // is redirected before standard error is joined to it, so both end up in the log.
    const std::string command = quoted(program) + " -dNOPAUSE -dBATCH -dSAFER -q -sDEVICE=png16m -r" +
                                std::to_string(dpi) + " -sOutputFile=" + quoted(dir + "/page_%03d.png") + " " +
                                quoted(job) + " > " + quoted(log) + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    // Error lines are collected even when the program ends normally, since a stream error need not
    // show in the exit status.
    for (std::string line; std::getline(in, line);)
        if (line.find("error") != std::string::npos || line.find("Error") != std::string::npos)
            out.errors.push_back(line);
    // std::system gives a wait status, so the exit code counts only after a normal exit; death by
    // a signal is a failure too. The message shows the raw status: on Linux, exit code 1 reads as
    // 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out.failure = "the interpreter ended with status " + std::to_string(status);
    // Stops at the first missing number, so the pages are a run from 1 without gaps.
    for (int number = 1; std::filesystem::exists(page_file(dir, number)); ++number)
        out.pages.push_back(page_file(dir, number));
    return out;
}

PageAgreement compare_pages(const printer_sim::DecodedPage& simulated, const engine_testing::Picture& interpreted)
{
    PageAgreement a;
    a.same_area = std::abs(simulated.width - interpreted.width) <= kSizeSlack &&
                  std::abs(simulated.height - interpreted.height) <= kSizeSlack;
    // The colour value doubles as the number of bytes a pixel.
    const int components = static_cast<int>(simulated.colour);
    const int width = std::min(simulated.width, interpreted.width);
    const int height = std::min(simulated.height, interpreted.height);
    for (int y = 0; y < height; ++y) {
        const bool lossy = in_ranges(simulated.lossy_rows, y);
        // Rows are stepped by the simulator's own width, not by the common width, which may be a
        // pixel or two smaller.
        const std::uint8_t* row = simulated.pixels.data() + static_cast<std::size_t>(y) * simulated.width * components;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = interpreted.at(x, y);
            for (int c = 0; c < 3; ++c) {
                // A gray page has one value a pixel, which is compared with all three channels of
                // the interpreter's picture.
                const int want = row[static_cast<std::size_t>(x) * components + (components == 3 ? c : 0)];
                // Takes red, green and blue in turn with shifts of 16, 8 and 0: 0x112233 gives
                // 0x11, 0x22 and 0x33.
                const int value = static_cast<int>((got >> (16 - 8 * c)) & 0xFF);
                if (lossy) {
                    ++a.lossy_values;
                    a.lossy_largest_gap = std::max(a.lossy_largest_gap, std::abs(value - want));
                    continue;
                }
                ++a.exact_values;
                // The count rises only on a mismatch, and the test sees its value from before, so
                // the text is built just once.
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
    // Only an empty path skips the reading. A path that names no existing program goes on to
    // interpret_job and comes back as a fault.
    if (interpreter_program().empty()) {
        reading.skipped = true;
        reading.summary = "no PCL XL interpreter here (PCLXL_INTERPRETER unset and none among the shared tools): "
                          "the printer data is not read by one";
        return reading;
    }
    std::ifstream in(job, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string shown = dir + "/interpreted.prn";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the interpreter opens it.
    std::ofstream(shown, std::ios::binary) << without_own_job_control(bytes, &reading.set_aside);
    const Interpretation run = interpret_job(shown, dpi, dir);
    if (!run.failure.empty())
        reading.faults.push_back(run.failure);
    for (const std::string& error : run.errors)
        reading.faults.push_back("the interpreter: " + error);
    // A differing page count is a fault, but the pages both sides have are still compared below.
    if (run.pages.size() != simulated.size())
        reading.faults.push_back("the interpreter gave " + std::to_string(run.pages.size()) + " pages, the printer " +
                                 std::to_string(simulated.size()));
    for (std::size_t i = 0; i < std::min(run.pages.size(), simulated.size()); ++i) {
        const std::string page = "page " + std::to_string(i + 1) + ": ";
        engine_testing::Picture picture;
        if (!engine_testing::read_picture(run.pages[i], &picture)) {
            reading.faults.push_back(page + "no picture in " + run.pages[i]);
            continue;
        }
        const PageAgreement a = compare_pages(simulated[i], picture);
        if (!a.same_area)
            reading.faults.push_back(page + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                                     " pixels for the printer's " + std::to_string(simulated[i].width) + " x " +
                                     std::to_string(simulated[i].height));
        // Independent of the size check: a page can report a wrong size, differing lossless values
        // and a JPEG gap together.
        if (a.exact_mismatches)
            reading.faults.push_back(page + std::to_string(a.exact_mismatches) + " values differ in lossless rows, " +
                                     "first " + a.first_mismatch);
        if (a.lossy_largest_gap > kLossyLevels)
            reading.faults.push_back(page + "JPEG rows " + std::to_string(a.lossy_largest_gap) + " levels apart");
    }
    // Only the page pictures are removed; the filtered job and the log stay in the folder for a
    // look after a fault.
    for (const std::string& page : run.pages)
        std::filesystem::remove(page);
    reading.agreed = reading.faults.empty();
    std::string aside;
    for (const std::string& line : reading.set_aside)
        aside += (aside.empty() ? "" : ", ") + line;
    reading.summary = reading.agreed ? "the PCL XL interpreter read every page of the job (" +
                                           std::to_string(simulated.size()) +
                                           ") without an error, each the page the printer decoded"
                                     : "the PCL XL interpreter did not read the job as the printer did (" +
                                           std::to_string(reading.faults.size()) + " faults)";
    if (!aside.empty())
        reading.summary += "; our printer's own job-control lines set aside for it: " + aside;
    return reading;
}

}  // namespace render_testing
