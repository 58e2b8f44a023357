// Demo step: what a print dialog shows of our printer, asked through DeviceCapabilitiesW of a
// printer added with AddPrinterW on the driver of this directory.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/spooler/driver_calls.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "tools/device_caps_demo/our_printer.h"

namespace {

// Adds a printer under a temporary state directory, queries its capabilities and prints them as a
// print dialog would list them. Every query goes through caps; list wraps it for answers that are
// arrays, and main pairs arrays by index, such as paper names with numbers and sizes. The state
// directory has to be set before the printer is added, and it is removed at the end on the failure
// path too.
constexpr char16_t kPrinter[] = u"QX-M470 Colour Laser";
constexpr char16_t kPort[] = u"LPT1:";

// With no output buffer the return value is itself the answer: a count for list queries, a number
// or flag for the others.
int caps(WORD index, void* output = nullptr)
{
    return DeviceCapabilitiesW(kPrinter, kPort, index, static_cast<LPWSTR>(output), nullptr);
}

// The answer to a list query: the count first, then the buffer of that count.
template <typename Entry>
std::vector<Entry> list(WORD index, std::size_t per_entry)
{
    // per_entry is how many Entry values make up one item: 3 paper sizes at 2 LONGs each need room
    // for 6.
    const int count = caps(index);
    if (count <= 0)
        return {};
    std::vector<Entry> out(static_cast<std::size_t>(count) * per_entry);
    // A second answer that differs from the first count gives an empty list, so callers see a full
    // list or none.
    return caps(index, out.data()) == count ? out : std::vector<Entry>();
}

std::string name_at(const std::vector<char16_t>& slots, std::size_t index, int chars)
{
    // Names lie in fixed slots of chars characters, so with 24 per slot the name at index 2 starts
    // at character 48 and ends at its terminator.
    return win32::wide_to_utf8(std::u16string(slots.data() + index * static_cast<std::size_t>(chars)));
}

void print_mm(LONG tenths) { std::printf("%5.1f", tenths / 10.0); }

}  // namespace

int main()
{
    const std::string state = win32::create_temporary_directory("demo_device_caps");
    win32::set_state_directory(state);
    int status = 0;
    if (!add_our_printer(spooler::module_directory(), kPrinter, kPort)) {
        std::fprintf(stderr, "cannot add the printer (error %u)\n", GetLastError());
        status = 1;
    } else {
        const std::vector<char16_t> names = list<char16_t>(DC_PAPERNAMES, CCH_PAPER_NAME);
        const std::vector<WORD> numbers = list<WORD>(DC_PAPERS, 1);
        const std::vector<LONG> sizes = list<LONG>(DC_PAPERSIZE, 2);
        std::printf("Paper size                          number   width x length (mm)\n");
        // Sizes are width and length pairs, so paper i needs elements 2i and 2i + 1; the loop
        // stops at the shorter list.
        for (std::size_t i = 0; i < numbers.size() && 2 * i + 1 < sizes.size(); ++i) {
            std::printf("  %-32s %6u   ", name_at(names, i, CCH_PAPER_NAME).c_str(), numbers[i]);
            print_mm(sizes[2 * i]);
            std::printf(" x ");
            print_mm(sizes[2 * i + 1]);
            std::printf("\n");
        }
        const std::vector<char16_t> bins = list<char16_t>(DC_BINNAMES, CCH_BIN_NAME);
        const std::vector<WORD> sources = list<WORD>(DC_BINS, 1);
        std::printf("Paper source                        value\n");
        for (std::size_t i = 0; i < sources.size(); ++i)
            std::printf("  %-32s %6u\n", name_at(bins, i, CCH_BIN_NAME).c_str(), sources[i]);
        const std::vector<LONG> resolutions = list<LONG>(DC_ENUMRESOLUTIONS, 2);
        std::printf("Print quality:");
        for (std::size_t i = 0; i + 1 < resolutions.size(); i += 2)
            std::printf(" %d x %d dpi", resolutions[i], resolutions[i + 1]);
        std::printf("\n");
        const int smallest = caps(DC_MINEXTENT), largest = caps(DC_MAXEXTENT);
        // Each extent packs the width in the low word and the length in the high word, in tenths
        // of a millimetre: 0x0B9A0834 prints as 210.0 x 297.0. Masking after the shift drops any
        // sign extension.
        std::printf("Sizes from %.1f x %.1f mm to %.1f x %.1f mm\n", (smallest & 0xFFFF) / 10.0,
                    ((smallest >> 16) & 0xFFFF) / 10.0, (largest & 0xFFFF) / 10.0, ((largest >> 16) & 0xFFFF) / 10.0);
        std::printf("Copies up to %d, colour %s, 2-sided %s, collate %s, landscape turns %d degrees\n",
                    caps(DC_COPIES), caps(DC_COLORDEVICE) == 1 ? "yes" : "no", caps(DC_DUPLEX) == 1 ? "yes" : "no",
                    caps(DC_COLLATE) == 1 ? "yes" : "no", caps(DC_ORIENTATION));
        // A printer without papers or sources counts as a failed run, even though it was added.
        if (numbers.empty() || sources.empty())
            status = 1;
    }
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return status;
}
