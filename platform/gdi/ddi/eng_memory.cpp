// Memory of the driver interface and the glyph sets of code pages.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"

namespace {

// The Unicode character of a character code (a DBCS code carries its lead byte high); false
// for a code the code page does not define.
bool unicode_of(UINT code_page, int code, WCHAR* out)
{
    char bytes[2];
    int size = 0;
    if (code > 0xFF)
        bytes[size++] = static_cast<char>(code >> 8);
    bytes[size++] = static_cast<char>(code & 0xFF);
    WCHAR wide[2] = {0, 0};
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, size, wide, 2) != 1)
        return false;
    *out = wide[0];
    return true;
}

}  // namespace

extern "C" {

PVOID EngAllocMem(ULONG Flags, ULONG MemSize, ULONG)
{
    if (MemSize == 0)
        return nullptr;
    void* memory = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, MemSize) : std::malloc(MemSize);
    if (!memory)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

void EngFreeMem(PVOID Mem)
{
    std::free(Mem);
}

FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars)
{
    if (cChars <= 0 || nFirstChar < 0 || nFirstChar > 0xFFFF - (cChars - 1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // (Unicode character, character code) of every code the code page defines, by character;
    // of two codes of one character the lower one stays.
    std::vector<std::pair<WCHAR, HGLYPH>> glyphs;
    for (int code = nFirstChar; code < nFirstChar + cChars; ++code) {
        WCHAR wide = 0;
        if (unicode_of(static_cast<UINT>(nCodePage), code, &wide))
            glyphs.emplace_back(wide, static_cast<HGLYPH>(code));
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 glyphs.end());
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // first glyph, count
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (!runs.empty() && glyphs[i].first == glyphs[i - 1].first + 1)
            ++runs.back().second;
        else
            runs.emplace_back(i, 1);
    }
    const std::size_t header = offsetof(FD_GLYPHSET, awcrun) + std::max<std::size_t>(runs.size(), 1) * sizeof(WCRUN);
    const std::size_t size = header + glyphs.size() * sizeof(HGLYPH);
    auto* set = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(size), 0));
    if (!set)
        return nullptr;
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + header);
    bool small = true;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        handles[i] = glyphs[i].second;
        small = small && glyphs[i].second < 0x100;
    }
    set->cjThis = static_cast<ULONG>(size);
    set->flAccel = small ? GS_8BIT_HANDLES : GS_16BIT_HANDLES;
    set->cGlyphsSupported = static_cast<ULONG>(glyphs.size());
    set->cRuns = static_cast<ULONG>(runs.size());
    // The runs go on past the one run the record declares.
    auto* out = reinterpret_cast<WCRUN*>(reinterpret_cast<BYTE*>(set) + offsetof(FD_GLYPHSET, awcrun));
    for (std::size_t r = 0; r < runs.size(); ++r) {
        out[r].wcLow = glyphs[runs[r].first].first;
        out[r].cGlyphs = static_cast<USHORT>(runs[r].second);
        out[r].phg = handles + runs[r].first;
    }
    return set;
}

}  // extern "C"
