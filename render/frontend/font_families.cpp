// The desktop's TrueType families: counted in one enumeration and copied in a second, the copy
// held to the room the count gave, since the desktop's fonts may change in between.
#include "render/frontend/font_families.h"

#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/global_memory.h"
#include "render/frontend/device_font.h"

namespace {

struct FamilyCopy {
    WCHAR* out;
    DWORD capacity;
    DWORD used;    // characters written, without the list's last zero
    DWORD needed;  // characters the whole list takes, with it
};

DWORD name_length(const WCHAR* name)
{
    DWORD n = 0;
    while (n < LF_FACESIZE && name[n]) ++n;
    return n;
}

int collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD font_type, LPARAM data)
{
    auto* copy = reinterpret_cast<FamilyCopy*>(data);
    if (!(font_type & TRUETYPE_FONTTYPE))
        return 1;
    const DWORD length = name_length(font->lfFaceName);
    copy->needed += length + 1;
    // The name, its zero and the list's last zero must fit.
    if (copy->out && copy->used + length + 2 <= copy->capacity) {
        for (DWORD i = 0; i < length; ++i) copy->out[copy->used + i] = font->lfFaceName[i];
        copy->out[copy->used + length] = 0;
        copy->used += length + 1;
    }
    return 1;
}

}  // namespace

DWORD fnt_CopyTrueTypeFamilies(HDC dc, WCHAR* out, DWORD capacity)
{
    FamilyCopy copy{out, capacity, 0, 1};
    EnumFontFamiliesW(dc, nullptr, collect, reinterpret_cast<LPARAM>(&copy));
    if (out && capacity > 0)
        out[copy.used < capacity ? copy.used : capacity - 1] = 0;
    return copy.needed;
}

WCHAR* fnt_ListTrueTypeFamilies()
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return nullptr;
    const DWORD needed = fnt_CopyTrueTypeFamilies(dc, nullptr, 0);
    auto* list = static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(needed) * sizeof(WCHAR)));
    if (list)
        fnt_CopyTrueTypeFamilies(dc, list, needed);
    ReleaseDC(nullptr, dc);
    return list;
}
