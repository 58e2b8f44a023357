// Fuzzes the spooler host's reading of a request body as a local peer may send it: a body it
// takes holds only what its record announces, within every bound, and is the body a client
// encodes for that request, byte for byte.
#include <cstdint>
#include <string>

#include "platform/spooler/host_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace spooler;
    const std::string body(reinterpret_cast<const char*>(data), size);
    HostRequest request;
    if (!host_decode_request(body, request)) return 0;
    const bool bounded = !request.printer.empty() && request.printer.size() <= kHostMostNameChars &&
                         request.name.size() <= kHostMostNameChars && request.in.size() <= kHostMostInBytes &&
                         request.out_size <= kHostMostOutBytes &&
                         (request.out.empty() || request.out.size() == request.out_size) &&
                         request.printer.find(u'\0') == std::u16string::npos &&
                         request.name.find(u'\0') == std::u16string::npos;
    if (!bounded || host_encode_request(request) != body) __builtin_trap();
    return 0;
}
