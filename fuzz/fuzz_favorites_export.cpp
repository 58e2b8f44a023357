// Fuzzes the writing of a favourites file and its reading back: a favourite made of fuzzed
// settings, name and comment is written, and the file read into a new favourite. The file is
// either refused or brings back every setting it carries, the name and the comment as they
// were; a file that could not be written is not left behind.
//
// The input is three parts (fuzz_model.h): the name and the comment as UTF-16LE, and the
// settings as records of a 16-bit item number (modulo the DEVMODE's items) and a 32-bit value;
// a text item takes up to four characters picked by the value's bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/setting_access.h"
#include "fuzz/fuzz_favorites.h"
#include "platform/win32/file_io.h"
#include "settings_items/item_table.h"

namespace {

const FuzzFavorites& fixture()
{
    static const FuzzFavorites* f = new FuzzFavorites("fuzz_favorites_export");
    return *f;
}

// The items of the DEVMODE's areas, in table order.
const std::vector<const SettingItem*>& devmode_items()
{
    static const std::vector<const SettingItem*>* items = [] {
        auto* list = new std::vector<const SettingItem*>;
        for (const SettingRange* range = SettingItemTable; range->items != nullptr; ++range)
            if (range->area != AREA_SETTINGS)
                for (const SettingItem* item = range->items; item->func_id != 0; ++item)
                    list->push_back(item);
        return list;
    }();
    return *items;
}

std::u16string wide_text(const std::string& bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                 static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

std::u16string item_text(std::uint32_t value)
{
    static const char16_t kAlphabet[] = u"a Z\"'\r\n\t;=[]\u00e9\u65e5\\";
    std::u16string text;
    for (int i = 0; i < 4 && (value >> (8 * i)) != 0; ++i)
        text.push_back(kAlphabet[((value >> (8 * i)) & 0xFF) % (std::size(kAlphabet) - 1)]);
    return text;
}

void apply_edits(const std::string& edits, BYTE* image, BYTE* block)
{
    const auto& items = devmode_items();
    for (std::size_t at = 0; at + 6 <= edits.size(); at += 6) {
        const std::size_t index =
            (static_cast<std::uint8_t>(edits[at]) | static_cast<std::uint8_t>(edits[at + 1]) << 8) % items.size();
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(edits[at + 2 + i])) << (8 * i);
        const WORD id = static_cast<WORD>(items[index]->func_id);
        WORD type = 0;
        LONG length = 0;
        ULONG_PTR cell = 0;
        if (dm_GetValue(id, image, block, &type, &length, &cell) != 0 || type == VALUE_LOGFONT)
            continue;
        if (type == VALUE_WTEXT) {
            dm_WriteText(id, image, block, item_text(value).c_str());
            continue;
        }
        cell = value;
        dm_SetValue(id, image, block, type, ValueTypeSize(nullptr, type, -1), &cell);
    }
}

// A text field's text up to its terminator, read byte by byte.
std::u16string text_of(ULONG_PTR field, LONG length)
{
    std::u16string text;
    for (LONG at = 0; at + 1 < length; at += 2) {
        char16_t c = 0;
        std::memcpy(&c, reinterpret_cast<const BYTE*>(field) + at, sizeof c);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

// Whether the two images hold the same value of every setting a file carries.
bool same_carried(const BYTE* a, const BYTE* b, const BYTE* block)
{
    std::u16string stamp;
    dm_ReadText(297, a, block, &stamp);
    for (const SettingItem* item : devmode_items()) {
        const WORD id = static_cast<WORD>(item->func_id);
        if (IsFavoriteFileFont(item->value_type) || IsFavoriteFileExcluded(id) ||
            (stamp.empty() && dm_IsGroupedFuncID(id)))
            continue;
        WORD type_a = 0, type_b = 0;
        LONG length = 0;
        ULONG_PTR va = 0, vb = 0;
        if (dm_GetValue(id, a, block, &type_a, &length, &va) != 0 || dm_GetValue(id, b, block, &type_b, &length, &vb) != 0)
            return false;
        if (IsFavoriteFileFont(type_a))
            continue;
        if (type_a == VALUE_WTEXT) {
            // The texts up to their terminators: the bytes after one need not match.
            if (text_of(va, length) != text_of(vb, length))
                return false;
            continue;
        }
        if (CompareValues(type_a, &va, &vb) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFavorites& f = fixture();
    f.stored->restore();
    const FuzzParts parts(std::string(reinterpret_cast<const char*>(data), size), 3);
    const std::u16string name = wide_text(parts[0]), comment = wide_text(parts[1]);
    std::vector<BYTE> image(f.devmode), block(f.settings);
    apply_edits(parts[2], image.data(), block.data());
    // The favourite as the store keeps it, which is what an export writes.
    const DWORD own = 1;
    if (!fav_WriteFavorite(f.model.printer, f.model.context, 3, image.data(), name.c_str(), comment.c_str(), &own))
        __builtin_trap();
    fav_ClearPrivateItems(image.data());
    const FavoriteFileSheet sheet = f.sheet();
    const WCHAR* path = u"c:\\favs\\out.fav";
    if (WriteFavoriteFile(&sheet, image.data(), name.c_str(), comment.c_str(), 3, path) != FAVFILE_DONE) {
        if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
            __builtin_trap();  // a file that failed is not left behind
        return 0;
    }
    const WORD used[kFuzzFavoriteCapacity] = {1};
    std::vector<BYTE> read(kDevmodeBufferSize, 0);
    WCHAR read_name[kFavoriteNameChars] = {};
    std::vector<WCHAR> read_comment(kFavoriteCommentChars, 0);
    WORD number = 0;
    const int result = ReadFavoriteFile(&sheet, path, used, read.data(), read_name, read_comment.data(), &number);
    if (result == FAVFILE_REFUSED)
        return 0;
    if (result != FAVFILE_DONE || name != read_name || comment != read_comment.data() ||
        !same_carried(image.data(), read.data(), f.settings.data()))
        __builtin_trap();
    return 0;
}
