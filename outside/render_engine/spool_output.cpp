// Writing the printer data into the spool job.
#include "outside/render_engine/spool_output.h"

#include <algorithm>

#include "platform/spooler/winspool.h"

namespace hbre {

namespace {

// The largest piece handed to one WritePrinter call.
constexpr std::size_t kPiece = 1000000;

}  // namespace

bool spool_write(HANDLE printer, const void* data, std::size_t size)
{
    const BYTE* bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(std::min(size, kPiece));
        DWORD written = 0;
        if (!WritePrinter(printer, const_cast<BYTE*>(bytes), piece, &written) || written == 0 || written > piece)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

}  // namespace hbre
