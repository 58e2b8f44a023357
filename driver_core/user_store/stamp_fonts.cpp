// The TrueType face names offered to the stamp editor: one entry per distinct full name.
#include <cstdlib>
#include <cstring>

#include "driver_core/user_store/usr_store.h"
#include "platform/gdi/gdi.h"

// Collects the distinct full names of TrueType fonts through two nested GDI enumerations:
// stamp_ListFonts walks the families, this callback enumerates the fonts of each TrueType family,
// and stamp_AddFontName appends new names. They share the StampFontList passed as the LPARAM,
// which owns the names until stamp_FreeFontList.
int stamp_EnumFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD font_type, LPARAM list_address)
{
    auto* list = reinterpret_cast<StampFontList*>(list_address);
    if (!font || !list)
        return 0;
    if (!(font_type & TRUETYPE_FONTTYPE))
        return 1;
    // A stop inside the family (memory ran short) stops the families too.
    return EnumFontFamiliesW(list->dc, font->lfFaceName, stamp_AddFontName, list_address) ? 1 : 0;
}

int stamp_AddFontName(const LOGFONTW* font, const TEXTMETRICW*, DWORD font_type, LPARAM list_address)
{
    auto* list = reinterpret_cast<StampFontList*>(list_address);
    if (!font || !list)
        return 0;
    if (!(font_type & TRUETYPE_FONTTYPE))
        return 1;
    // The full name follows the font record in the enumeration record.
    const auto* record = reinterpret_cast<const ENUMLOGFONTW*>(font);
    // One character longer than the field, so the scan below finds a terminator even when the name
    // fills it.
    WCHAR name[LF_FULLFACESIZE + 1] = {};
    std::memcpy(name, record->elfFullName, sizeof record->elfFullName);
    DWORD chars = 0;
    while (name[chars])
        ++chars;
    // The terminator is compared too, so "Arial" is not taken for a duplicate of "Arial Bold".
    for (DWORD i = 0; i < list->count; ++i)
        if (std::char_traits<char16_t>::compare(list->names[i], name, chars + 1) == 0)
            return 1;
    auto* grown = static_cast<WCHAR**>(std::realloc(list->names, (list->count + 1) * sizeof(WCHAR*)));
    WCHAR* copy = static_cast<WCHAR*>(std::malloc((chars + 1) * sizeof(WCHAR)));
    // A successful realloc has released the old array, so the new pointer is kept even when the
    // copy failed. The count is unchanged and the earlier names stay valid.
    if (grown)
        list->names = grown;
    if (!grown || !copy) {
        std::free(copy);
        list->complete = 0;
        return 0;  // stops the enumeration
    }
    std::memcpy(copy, name, (chars + 1) * sizeof(WCHAR));
    list->names[list->count++] = copy;
    list->total_bytes += (chars + 1) * sizeof(WCHAR);
    return 1;
}

int stamp_ListFonts(StampFontList* list)
{
    // The list is overwritten without being freed, so a filled one must go through
    // stamp_FreeFontList first. After a result of 0 it may still hold names to free.
    if (!list)
        return 0;
    *list = StampFontList{};
    list->complete = 1;
    list->dc = GetDC(nullptr);
    if (!list->dc) {
        list->complete = 0;
        return 0;
    }
    EnumFontFamiliesW(list->dc, nullptr, stamp_EnumFontFamily, reinterpret_cast<LPARAM>(list));
    ReleaseDC(nullptr, list->dc);
    list->dc = nullptr;
    return list->complete;
}

void stamp_FreeFontList(StampFontList* list)
{
    if (!list)
        return;
    for (DWORD i = 0; i < list->count; ++i)
        std::free(list->names[i]);
    std::free(list->names);
    *list = StampFontList{};
}
