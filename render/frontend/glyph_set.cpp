// The glyph sets of the device fonts: the shared set, made when the driver is enabled, and the
// Shift-JIS set, made on first use; both freed when the driver is disabled.
#include "render/frontend/glyph_set.h"

#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/critical_section.h"
#include "platform/win32/resource.h"
#include "render/frontend/device_font.h"
#include "render/frontend/font_data.h"

namespace {

constexpr DWORD kSpinCount = 4000;
constexpr INT kSharedCharacters = 256;
constexpr WORD kGlyphSetResourceType = 260;
constexpr WORD kShiftJisResourceName = 6;
// The resource: a head (size, accelerator flags, glyphs, runs), the runs (u16 first character,
// u16 glyph count, u32 unused), then every run's glyph handles as u32.
constexpr DWORD kResourceHead = 16;
constexpr DWORD kResourceRun = 8;

CRITICAL_SECTION g_lock;
bool g_lock_made = false;
FD_GLYPHSET* g_shared = nullptr;
FD_GLYPHSET* g_shift_jis = nullptr;
bool g_shift_jis_tried = false;

void free_sets()
{
    if (g_shared)
        EngFreeMem(g_shared);
    if (g_shift_jis)
        EngFreeMem(g_shift_jis);
    g_shared = g_shift_jis = nullptr;
    g_shift_jis_tried = false;
}

}  // namespace

bool fnt_CreateSharedGlyphSet()
{
    if (!g_lock_made)
        g_lock_made = InitializeCriticalSectionAndSpinCount(&g_lock, kSpinCount) != FALSE;
    if (!g_lock_made)
        return false;
    fnt_LockGlyphSets();
    free_sets();
    g_shared = EngComputeGlyphSet(0, 0, kSharedCharacters);
    const bool made = g_shared != nullptr;
    fnt_UnlockGlyphSets();
    return made;
}

void fnt_DeleteSharedGlyphSet()
{
    if (!g_lock_made)
        return;
    fnt_LockGlyphSets();
    free_sets();
    fnt_UnlockGlyphSets();
    DeleteCriticalSection(&g_lock);
    g_lock_made = false;
}

FD_GLYPHSET* fnt_SharedGlyphSet()
{
    return g_shared;
}

FD_GLYPHSET* fnt_GlyphSetFromResource(const BYTE* bytes, DWORD size)
{
    if (!bytes || size < kResourceHead)
        return nullptr;
    const DWORD glyphs = load32(bytes + 8), runs = load32(bytes + 12);
    const unsigned long long needed = kResourceHead + 1ull * runs * kResourceRun + 4ull * glyphs;
    if (runs == 0 || needed > size || load32(bytes) > size)
        return nullptr;
    unsigned long long counted = 0;
    for (DWORD i = 0; i < runs; ++i) counted += load16(bytes + kResourceHead + i * kResourceRun + 2);
    if (counted != glyphs)
        return nullptr;
    // The set, its runs and the handles they point to, in one block.
    const unsigned long long head = offsetof(FD_GLYPHSET, awcrun) + 1ull * runs * sizeof(WCRUN);
    const unsigned long long total = head + 1ull * glyphs * sizeof(HGLYPH);
    if (total > 0xFFFFFFFFull)
        return nullptr;
    auto* set = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(total), 0));
    if (!set)
        return nullptr;
    set->cjThis = static_cast<ULONG>(total);
    set->flAccel = load32(bytes + 4);
    set->cGlyphsSupported = glyphs;
    set->cRuns = runs;
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + head);
    const BYTE* from = bytes + kResourceHead + runs * kResourceRun;
    for (DWORD i = 0; i < glyphs; ++i) handles[i] = load32(from + 4 * i);
    for (DWORD i = 0; i < runs; ++i) {
        const BYTE* run = bytes + kResourceHead + i * kResourceRun;
        set->awcrun[i].wcLow = load16(run);
        set->awcrun[i].cGlyphs = load16(run + 2);
        set->awcrun[i].phg = handles;
        handles += set->awcrun[i].cGlyphs;
    }
    return set;
}

FD_GLYPHSET* fnt_ShiftJisGlyphSet()
{
    if (g_shift_jis || g_shift_jis_tried)
        return g_shift_jis;
    HMODULE module = GetResourceModule();
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(kShiftJisResourceName),
                                         MAKEINTRESOURCEW(kGlyphSetResourceType))
                         : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (bytes)
        g_shift_jis = fnt_GlyphSetFromResource(bytes, SizeofResource(module, found));
    // A resource module loaded later may hold it: only a found resource settles the question.
    g_shift_jis_tried = bytes != nullptr;
    return g_shift_jis;
}

FD_GLYPHSET* fnt_GetGlyphSet(DeviceFontRecord* font)
{
    fnt_LockGlyphSets();
    FD_GLYPHSET* set = fnt_Ifi(font)->jWinCharSet == kShiftJisCharset ? fnt_ShiftJisGlyphSet() : fnt_SharedGlyphSet();
    fnt_UnlockGlyphSets();
    return set;
}

void fnt_LockGlyphSets()
{
    if (g_lock_made)
        EnterCriticalSection(&g_lock);
}

void fnt_UnlockGlyphSets()
{
    if (g_lock_made)
        LeaveCriticalSection(&g_lock);
}
