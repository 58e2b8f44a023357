// Demo step: the PJL job header the driver sends for our printer's defaults and a few changed settings.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/job_header/pjl_header.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_resource.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Prints the job header built from the default settings and from several small variations of them.
// Each case starts from a fresh default devmode and settings block, applies its changes by
// function id, and passes both to the header writer. One driver context serves all cases and is
// closed before exit. A failed case is reported and the remaining ones still run.
struct Change {
    WORD func_id;
    LONG value;
};

struct Case {
    const char* title;
    std::vector<Change> changes;
};

// The header as text: the escape byte shown by name, line ends kept.
void print_header(const BYTE* bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        if (bytes[i] == 0x1B)
            std::fputs("<ESC>", stdout);
        else if (bytes[i] == '\r')
            std::fputs("<CR>", stdout);
        else
            std::putchar(bytes[i]);
    }
}

}  // namespace

int main()
{
    // The locks are set up before the first call that opens a context.
    for (int i = 0; i < rt_LockCount(); ++i)
        InitLock(i);
    std::u16string path = ddd_GetModuleDirectory() + u"DVC5200.DDD";
    DddContext* context = ddd_OpenContextForFile(path.c_str());
    if (!context) {
        std::fprintf(stderr, "cannot open %s\n", win32::wide_to_utf8(path).c_str());
        return 1;
    }
    // This one bound sizes the output buffer of every case, so zero or less ends the run.
    const int size = pjl_GetHeaderSize(context);
    std::printf("header bound: %d bytes\n", size);
    if (size <= 0) {
        ddd_CloseContext(context);
        return 1;
    }
    // Each change is a function id and its value: {12, 3} with {18, 1} asks for 3 collated copies,
    // and an empty list keeps the defaults.
    const Case cases[] = {
        {"default settings", {}},
        {"simplex (our default is long-edge duplex)", {{16, 1}}},
        {"duplex, short edge", {{16, 3}}},
        {"2 pages per sheet", {{295, 2}}},
        {"3 copies, collated", {{12, 3}, {18, 1}}},
    };
    int status = 0;
    for (const Case& c : cases) {
        std::vector<BYTE> devmode(kDevmodeBufferSize, 0);
        std::vector<BYTE> settings(kSettingsBlockSize, 0);
        BuildDefaultDevmode(context, devmode.data(), settings.data(), u"QX-M470");
        // Changes go in after the defaults are built, because building them afterwards would
        // overwrite the changes.
        for (const Change& change : c.changes)
            dm_WriteNumber(change.func_id, devmode.data(), settings.data(), change.value);
        JobHeaderRequest request{};
        request.devmode = devmode.data();
        request.settings_block = settings.data();
        request.document_name = u"Q3 report";
        request.attributes_wanted = 1;
        std::vector<BYTE> buffer(static_cast<size_t>(size));
        const int length = pjl_WriteJobHeader(context, &request, buffer.data(), static_cast<DWORD>(buffer.size()));
        std::printf("\n--- %s ---\n", c.title);
        if (length < 0) {
            std::printf("header failed: %d; written before the failure:\n", length);
            // A negative result carries no length, so the partial text is measured up to the first
            // zero byte, which the zero-filled buffer supplies after what was written.
            print_header(buffer.data(), static_cast<int>(std::strlen(reinterpret_cast<const char*>(buffer.data()))));
            status = 1;
            continue;
        }
        print_header(buffer.data(), length);
        std::printf("(%d bytes)\n", length);
    }
    ddd_CloseContext(context);
    return status;
}
