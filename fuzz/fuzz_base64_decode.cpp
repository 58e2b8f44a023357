// Fuzzes the settings core's base64 decoder: it never writes past the capacity it is given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int capacity = data[0];
    std::vector<char> text(data + 1, data + size);
    text.push_back(0);
    std::vector<BYTE> out(static_cast<std::size_t>(capacity) + 1, 0xA5);
    int written = -1;
    const int result = Base64Decode(text.data(), static_cast<int>(text.size() - 1), out.data(), &written, capacity);
    if (result == 0 && (written < 0 || written > capacity))
        __builtin_trap();
    if (out[static_cast<std::size_t>(capacity)] != 0xA5)
        __builtin_trap();
    return 0;
}
