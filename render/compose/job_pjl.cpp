// Trailer pieces and header patches of the rendering module.
#include "render/compose/job_pjl.h"

#include <cstring>
#include <string>

#include "driver_core/model/model_flags.h"

namespace {

// Builds the pieces of the job trailer through the bounded PJL writers and overwrites placeholder
// values inside a prebuilt job header. The size functions count the same texts the writers put
// out, without the zero byte, so a text and its size change together.
constexpr int kUelBytes = 9;
const char kEndOfJobOnly[] = "@EOJO\n";
const char kEndOfJob[] = "@PJL EOJ\n";
constexpr DWORD kFlagAttributeMode = 0x40000;

int patch(const std::string& text, DWORD offset, BYTE* header, DWORD length)
{
    if (offset == 0 || !header)
        return 0;
    // The offset is compared first because the subtraction is unsigned: with length 100 and offset
    // 120 it would wrap to a huge room.
    if (offset > length || text.size() > length - offset)
        return 0;  // a placeholder outside the header is never written
    std::memcpy(header + offset, text.data(), text.size());
    return 0;
}

}  // namespace

int pjl_GetTrailerSize()
{
    // 9 bytes of universal exit and 6 of text make 15.
    return kUelBytes + static_cast<int>(sizeof kEndOfJobOnly - 1);
}

int pjl_GetUelSize()
{
    return kUelBytes;
}

int pjl_GetEndSize()
{
    return static_cast<int>(sizeof kEndOfJob - 1);
}

int pjl_WriteTrailer(PjlOutput* out)
{
    const int uel = pjl_WriteUEL(out);
    // A failed exit sequence stops here, so its negative error is never added to a byte count.
    if (uel < 0)
        return uel;
    const int end = pjl_PutAnsi(out, kEndOfJobOnly);
    return end < 0 ? end : uel + end;
}

int pjl_WriteTrailerStart(PjlOutput* out)
{
    return pjl_WriteUEL(out);
}

int pjl_WriteTrailerEnd(PjlOutput* out)
{
    return pjl_PutAnsi(out, kEndOfJob);
}

int pjl_PatchSide2Start(SHORT value, DWORD offset, BYTE* header, DWORD length)
{
    return patch(pjl_Side2StartText(value), offset, header, length);
}

int pjl_PatchBookletAttribute(DddContext* model, WORD value, DWORD offset, BYTE* header, DWORD length)
{
    const bool attribute_mode = ddd_HasModelFlag(model, kFlagAttributeMode) != 0;
    return patch(pjl_BookletAttributeText(value, attribute_mode), offset, header, length);
}
