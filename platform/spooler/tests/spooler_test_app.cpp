// A printing application for the spooler's tests: spools a file as one job of a printer,
// a page per 16 KB, in WritePrinter calls of 4 KB.
//   spooler_test_app <printer> <document> <file> [<ready file> <go file>]
// It prints "job <id>" once the document is started; given the two files, it then makes the
// first and waits until the second exists before it writes, so that tests can hold several
// applications spooling at once.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr std::size_t kWriteSize = 4096;
constexpr std::size_t kPageSize = 16384;
constexpr int kGoWaitMs = 30000;

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

int fail(const char* what)
{
    std::fprintf(stderr, "spooler_test_app: %s (error %u)\n", what, GetLastError());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: spooler_test_app <printer> <document> <file> [<ready file> <go file>]\n");
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) return fail("cannot read the file");
    std::stringstream content;
    content << in.rdbuf();
    const std::string data = content.str();

    std::u16string printer_name = win32::utf8_to_wide(argv[1]);
    std::u16string document = win32::utf8_to_wide(argv[2]);
    std::u16string raw = u"RAW";
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printer_name.data(), &printer, nullptr)) return fail("cannot open the printer");
    DOC_INFO_1W info{document.data(), nullptr, raw.data()};
    const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (id == 0) return fail("StartDocPrinterW");
    std::printf("job %u\n", id);
    std::fflush(stdout);
    if (argc == 6) {
        // Written whole under another name first: a test that sees the file reads the id.
        const std::string ready = argv[4], partial = ready + ".part";
        std::ofstream(partial) << id;
        if (std::rename(partial.c_str(), ready.c_str()) != 0) return fail("cannot write the ready file");
        for (int waited = 0; !exists(argv[5]); waited += 10) {
            if (waited > kGoWaitMs) return fail("no go");
            ::usleep(10000);
        }
    }
    for (std::size_t page = 0; page < data.size(); page += kPageSize) {
        if (!StartPagePrinter(printer)) return fail("StartPagePrinter");
        const std::size_t end = std::min(data.size(), page + kPageSize);
        for (std::size_t at = page; at < end; at += kWriteSize) {
            const DWORD size = static_cast<DWORD>(std::min(kWriteSize, end - at));
            DWORD written = 0;
            if (!WritePrinter(printer, const_cast<char*>(data.data() + at), size, &written) || written != size)
                return fail("WritePrinter");
        }
        if (!EndPagePrinter(printer)) return fail("EndPagePrinter");
    }
    if (!EndDocPrinter(printer)) return fail("EndDocPrinter");
    ClosePrinter(printer);
    return 0;
}
