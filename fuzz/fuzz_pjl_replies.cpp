// Printer reply bytes through the port's read loop and the PJL reply parser, on a port opened
// for each input, so that no run inherits the half reply or the values of the one before.
#include <cstdint>
#include <string>

#include "fuzz/lm_fuzz_setup.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        lm_fuzz_start("fuzz_pjl_replies");
        return true;
    }();
    (void)started;
    // The first byte chooses how the stream is cut into reads.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 * 16 : 1;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = size > 0 ? 1 : 0; at < text.size(); at += piece)
        fake_device().reads.push_back({text.substr(at, piece)});
    LmPortContext* port = lm_fuzz_open_port(u"USB001");
    if (port == nullptr) __builtin_trap();
    port->status.modelMask = LM_SUPPORTED_MODEL;
    ReadDeviceReplies(port, static_cast<int>(size % 2));
    fake_device().reads.clear();
    ReadDeviceReplies(port, 0);
    lm_fuzz_close_port(port);
    // Everything the run made is freed within it, so a leak check runs only on a real leak.
    fake_reset();
    return 0;
}
