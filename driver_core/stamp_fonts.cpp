// The TrueType face names offered to the stamp editor: one entry per distinct full name.
#include <cstdlib>
#include <cstring>

#include "driver_core/usr_store.h"
#include "platform/win32/devmode.h"

namespace {

constexpr DWORD kTrueTypeFontType = 4;

}  // namespace

int stamp_AddFontName(const LOGFONTW* font, const void* metrics, DWORD font_type, LPARAM list_address)
{
    (void)metrics;
    auto* list = reinterpret_cast<StampFontList*>(list_address);
    if (!font || !list)
        return 0;
    // Returning 1 skips this font but lets the enumeration go on.
    if (!(font_type & kTrueTypeFontType))
        return 1;
    // The full name follows the font record in the enumeration record.
    const auto* record = reinterpret_cast<const StampEnumLogFont*>(font);
    // The extra zeroed character ends the name even if the copied field is filled to its last
    // character.
    WCHAR name[kStampFullNameChars + 1] = {};
    std::memcpy(name, record->full_name, sizeof record->full_name);
    DWORD chars = 0;
    while (name[chars])
        ++chars;
    // Comparing chars + 1 characters includes the terminator, so a name isn't taken for a longer
    // one that begins with it.
    for (DWORD i = 0; i < list->count; ++i)
        if (std::char_traits<char16_t>::compare(list->names[i], name, chars + 1) == 0)
            return 1;
    auto* grown = static_cast<WCHAR**>(std::realloc(list->names, (list->count + 1) * sizeof(WCHAR*)));
    WCHAR* copy = static_cast<WCHAR*>(std::malloc((chars + 1) * sizeof(WCHAR)));
    // A successful realloc has already released the old array, so the new one must be kept even
    // when the name's own allocation failed. The count stays as it was, and the list can still be
    // freed.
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

// Frees the names before the array that holds them, then resets the record so that no freed
// pointer stays in it.
void stamp_FreeFontList(StampFontList* list)
{
    if (!list)
        return;
    for (DWORD i = 0; i < list->count; ++i)
        std::free(list->names[i]);
    std::free(list->names);
    *list = StampFontList{};
}
