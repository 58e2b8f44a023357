// The shared glyph set, made when the driver is enabled and freed when it is disabled.
#include "render/frontend/glyph_set.h"

#include "platform/win32/critical_section.h"

namespace {

constexpr DWORD kSpinCount = 4000;
constexpr INT kSharedCharacters = 256;

CRITICAL_SECTION g_lock;
bool g_lock_made = false;
FD_GLYPHSET* g_shared = nullptr;

}  // namespace

bool fnt_CreateSharedGlyphSet()
{
    if (!g_lock_made)
        g_lock_made = InitializeCriticalSectionAndSpinCount(&g_lock, kSpinCount) != FALSE;
    if (!g_lock_made)
        return false;
    fnt_LockGlyphSets();
    if (g_shared)
        EngFreeMem(g_shared);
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
    if (g_shared)
        EngFreeMem(g_shared);
    g_shared = nullptr;
    fnt_UnlockGlyphSets();
    DeleteCriticalSection(&g_lock);
    g_lock_made = false;
}

FD_GLYPHSET* fnt_SharedGlyphSet()
{
    return g_shared;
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
