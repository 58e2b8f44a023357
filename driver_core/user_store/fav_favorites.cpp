// Favourites of one user: their values under "Favorite\UserSel%02d", the order list and per-favourite margins.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/last_error.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"

namespace {

// Stores numbered favourites through the usr_ calls, each under a key that fav_KeyName makes from
// its number, with its margins in a subkey. A separate list of numbers, ended by the first 0,
// gives their order; fav_FindFreeIndex and fav_FindByName work on that list. Writing a favourite
// doesn't update the list, so the caller has to store it with fav_WriteUserIndex. Margins are
// converted to a stored order on the way in and back on the way out, so both sides need the
// matching orientation.
constexpr WCHAR kFavoriteKey[] = u"Favorite";

// Each char becomes one 16-bit character with no code page applied, which is right for ASCII such
// as the key names built below.
std::u16string widen(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return out;
}

}  // namespace

// The two digits are a minimum width: 3 gives UserSel03 and 100 gives UserSel100.
std::u16string fav_KeyName(int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "Favorite\\UserSel%02d", number);
    return widen(text);
}

namespace {

std::u16string margin_key(int number) { return fav_KeyName(number) + u"\\PaperMargin"; }

// Size in bytes with the terminator, as REG_SZ data needs it: three characters give 8.
DWORD text_bytes(const WCHAR* text)
{
    DWORD n = 0;
    while (text[n])
        ++n;
    return (n + 1) * 2;
}

// A REG_SZ value into a buffer of `chars` characters, always terminated.
int read_text(HANDLE printer, DddContext* context, const std::u16string& key, const WCHAR* value, WCHAR* out,
              DWORD chars)
{
    // The buffer starts zeroed and the read may fill all but its last character, so a text stored
    // without a terminator still ends. out is written only on success, but then in full, so it
    // must have room for all of its chars.
    std::vector<WCHAR> buffer(chars, 0);
    DWORD size = 0;
    if (usr_ReadUserValue(printer, context, buffer.data(), (chars - 1) * 2, key.c_str(), value, &size) != 0)
        return 0;
    std::memcpy(out, buffer.data(), chars * 2);
    out[chars - 1] = 0;
    return 1;
}

}  // namespace

int fav_ClearPrivateItems(void* devmode)
{
    if (!devmode)
        return 0;
    // The whole field, not just its first character: no part of a code may stay behind.
    for (WORD id : kFavoritePrivateItems) {
        ItemLocation at{};
        // One item that can't be located fails the whole call, and the fields before it are
        // already zeroed by then.
        if (dma_FindItem(id, devmode, nullptr, &at) != 0 || !at.address || !at.item || at.item->max_bytes <= 0)
            return 0;
        std::memset(at.address, 0, static_cast<std::size_t>(at.item->max_bytes));
    }
    return 1;
}

// A null argument leaves that stored value as it is. The values are written one after another and
// the first failure stops the rest, so those already written stay. devmode must have
// kDevmodeBufferSize readable bytes, because the full buffer is copied.
int fav_WriteFavorite(HANDLE printer, DddContext* context, int number, const void* devmode, const WCHAR* name,
                      const WCHAR* comment, const DWORD* flag)
{
    std::u16string key = fav_KeyName(number);
    if (devmode) {
        // The store gets a copy without the paths and codes, so that no favourite carries them.
        std::vector<BYTE> image(static_cast<const BYTE*>(devmode), static_cast<const BYTE*>(devmode) + kDevmodeBufferSize);
        if (!fav_ClearPrivateItems(image.data()) ||
            !usr_WriteUserValue(printer, context, image.data(), kDevmodeBufferSize, REG_BINARY, key.c_str(), u"DEVMODE"))
            return 0;
    }
    if (name && !usr_WriteUserValue(printer, context, name, text_bytes(name), REG_SZ, key.c_str(), u"Name"))
        return 0;
    if (comment &&
        !usr_WriteUserValue(printer, context, comment, text_bytes(comment), REG_SZ, key.c_str(), u"Comment"))
        return 0;
    if (flag && !usr_WriteUserValue(printer, context, flag, sizeof *flag, REG_DWORD, key.c_str(), u"Flag"))
        return 0;
    return 1;
}

// Null outputs are skipped. name and comment need room for kFavoriteNameChars and
// kFavoriteCommentChars, and on failure an output read earlier may already be filled.
int fav_ReadFavoriteValues(HANDLE printer, DddContext* context, int number, WCHAR* name, WCHAR* comment,
                           DWORD* flag)
{
    std::u16string key = fav_KeyName(number);
    if (name && !read_text(printer, context, key, u"Name", name, kFavoriteNameChars))
        return 0;
    if (comment && !read_text(printer, context, key, u"Comment", comment, kFavoriteCommentChars))
        return 0;
    if (flag) {
        DWORD value = 0, size = 0;
        if (usr_ReadUserValue(printer, context, &value, sizeof value, key.c_str(), u"Flag", &size) != 0 ||
            size != sizeof value)
            return 0;
        *flag = value;
    }
    return 1;
}

// The full capacity is written, including the zeros behind the last number.
int fav_WriteUserIndex(HANDLE printer, DddContext* context, const WORD* list, int capacity)
{
    if (!list || capacity <= 0)
        return 0;
    return usr_WriteUserValue(printer, context, list, static_cast<DWORD>(capacity) * 2, REG_BINARY, kFavoriteKey,
                              u"UserIndex");
}

int fav_ReadUserIndex(HANDLE printer, DddContext* context, WORD* list, int capacity)
{
    if (!list || capacity <= 0)
        return 0;
    // A stored list may be shorter than capacity. With the zeros in place, 3, 1 read into five
    // slots becomes 3, 1, 0, 0, 0 and still has its end mark.
    std::memset(list, 0, static_cast<std::size_t>(capacity) * 2);
    return usr_ReadUserValue(printer, context, list, static_cast<DWORD>(capacity) * 2, kFavoriteKey,
                             u"UserIndex") == 0
               ? 1
               : 0;
}

int fav_FindFreeIndex(const WORD* list, int capacity)
{
    if (!list || capacity <= 0)
        return -1;
    // Numbers count only up to the first 0. For 2, 1, 4, 0 used is 3; 1 and 2 are taken, so 3 is
    // returned. With every number up to capacity taken the result is -1.
    int used = 0;
    while (used < capacity && list[used])
        ++used;
    for (int i = 1; i <= capacity; ++i) {
        bool taken = false;
        for (int j = 0; j < used && !taken; ++j)
            taken = list[j] == i;
        if (!taken)
            return i;
    }
    return -1;
}

int fav_FindByName(HANDLE printer, DddContext* context, const WORD* list, int capacity, const WCHAR* name,
                   DWORD flag)
{
    if (!list || !name)
        return -1;
    for (int i = 0; i < capacity && list[i]; ++i) {
        WCHAR stored[kFavoriteNameChars];
        DWORD stored_flag = 0;
        // An entry whose name or flag can't be read is skipped, so one damaged favourite doesn't
        // end the search.
        if (!fav_ReadFavoriteValues(printer, context, list[i], stored, nullptr, &stored_flag))
            continue;
        if (stored_flag == flag && std::u16string(stored) == name)
            return list[i];
    }
    return -1;
}

void fav_SplitPresetText(const WCHAR* text, WCHAR* name, WCHAR* comment)
{
    std::u16string all = text ? text : u"";
    // The last carriage return divides the text, so earlier ones stay in the name: a, b and c
    // joined by returns give the name a, b and the comment c. Without one, everything is the name
    // and the comment is empty.
    std::size_t cut = all.rfind(u'\r');
    std::u16string first = cut == std::u16string::npos ? all : all.substr(0, cut);
    std::u16string rest = cut == std::u16string::npos ? std::u16string() : all.substr(cut + 1);
    // Both parts are cut one character short of their buffers to leave room for the terminator.
    first.resize(std::min<std::size_t>(first.size(), kFavoriteNameChars - 1));
    rest.resize(std::min<std::size_t>(rest.size(), kFavoriteCommentChars - 1));
    if (name)
        std::memcpy(name, first.c_str(), (first.size() + 1) * 2);
    if (comment)
        std::memcpy(comment, rest.c_str(), (rest.size() + 1) * 2);
}

int fav_WriteMarginCount(HANDLE printer, DddContext* context, int number, DWORD count)
{
    return usr_WriteUserValue(printer, context, &count, sizeof count, REG_DWORD, margin_key(number).c_str(), u"Num");
}

// A missing or wrongly sized count reads as 0, the same as a stored count of 0.
DWORD fav_ReadMarginCount(HANDLE printer, DddContext* context, int number)
{
    DWORD count = 0, size = 0;
    if (usr_ReadUserValue(printer, context, &count, sizeof count, margin_key(number).c_str(), u"Num", &size) != 0 ||
        size != sizeof count)
        return 0;
    return count;
}

int fav_DeleteMarginKey(HANDLE printer, DddContext* context, int number)
{
    return usr_DeleteUserKey(printer, context, margin_key(number).c_str());
}

int fav_OpenMarginKey(HANDLE printer, DddContext* context, int number, HKEY* out)
{
    return usr_OpenUserKey(printer, context, margin_key(number).c_str(), out);
}

int fav_WriteMargin(HANDLE printer, DddContext* context, int number, int orientation, const WCHAR* value_name,
                    const LONG margin[4])
{
    LONG stored[4];
    if (!margin || !value_name || mrg_ToStoredOrder(margin, orientation, stored) != 1)
        return 0;
    BYTE bytes[16];
    mrg_WriteRect(bytes, stored);
    return usr_WriteUserValue(printer, context, bytes, sizeof bytes, REG_BINARY, margin_key(number).c_str(),
                              value_name);
}

namespace {

int margin_from_bytes(const BYTE* bytes, int orientation, LONG margin[4])
{
    LONG stored[4];
    mrg_ReadRect(bytes, stored);
    return mrg_FromStoredOrder(stored, orientation, margin) == 1 ? 1 : 0;
}

}  // namespace

int mrg_EnumMarginValue(HKEY key, DWORD index, int orientation, WCHAR* name, LONG margin[4])
{
    if (!name || !margin)
        return 0;
    BYTE bytes[16];
    // name must have room for 256 characters, since that is the size announced to the registry
    // call.
    DWORD chars = 256, type = 0, size = sizeof bytes;
    // A value that isn't 16 bytes long gives 0 just as the end of the list does. The count "Num"
    // lies in the same key with 4 bytes, so 0 doesn't prove that no margins follow.
    if (RegEnumValueW(key, index, name, &chars, nullptr, &type, bytes, &size) != ERROR_SUCCESS ||
        size != sizeof bytes)
        return 0;
    return margin_from_bytes(bytes, orientation, margin);
}

int mrg_QueryMarginValue(HKEY key, const WCHAR* value_name, int orientation, LONG margin[4])
{
    if (!value_name || !margin)
        return 0;
    BYTE bytes[16];
    DWORD type = 0, size = sizeof bytes;
    if (RegQueryValueExW(key, value_name, nullptr, &type, bytes, &size) != ERROR_SUCCESS || size != sizeof bytes)
        return 0;
    return margin_from_bytes(bytes, orientation, margin);
}
