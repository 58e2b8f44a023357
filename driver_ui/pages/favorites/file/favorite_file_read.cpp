// Reading a favourites file into a new favourite. The file is taken only as the writer may
// have written it: this model's name, a valid name and comment, then settings the writer
// carries with values within their items; anything else refuses the whole file before the
// store is touched. Paper-margin lines that are not a paper number with its four margins are
// passed over. The new favourite keeps this driver's layout versions: the file's format
// version only picks the DMAID map.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_dmaid.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/fav_presets.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/value_formats.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/pages/favorites/file/favorite_file.h"
#include "driver_ui/pages/favorites/file/favorite_file_parts.h"
#include "platform/win32/profile.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

using namespace favorite_file_detail;

namespace {

constexpr int kItemDone = 0;
// The section names are read with room for 2048 characters first, more while they are cut.
constexpr DWORD kSectionListChars = 2048;
constexpr DWORD kLargestList = 1u << 22;

struct Margin {
    std::u16string paper;
    LONG rect[4];  // top, bottom, right, left
};

// A profile list (section names, a section's lines) whole: the buffer grows while the answer
// is cut. False for a list that does not fit kLargestList characters.
bool read_list(const WCHAR* section, const WCHAR* path, std::vector<std::u16string>* out)
{
    for (DWORD size = kSectionListChars; size <= kLargestList; size *= 2) {
        std::vector<WCHAR> buffer(size, 0);
        const DWORD n = section == nullptr ? GetPrivateProfileSectionNamesW(buffer.data(), size, path)
                                           : GetPrivateProfileSectionW(section, buffer.data(), size, path);
        if (n == size - 2)
            continue;  // cut
        out->clear();
        for (DWORD at = 0; at < n && buffer[at] != 0;) {
            const std::u16string item(buffer.data() + at);
            out->push_back(item);
            at += static_cast<DWORD>(item.size()) + 1;
        }
        return true;
    }
    return false;
}

bool same_name(const std::u16string& a, const WCHAR* b)
{
    return win32::wide_compare_nocase(a, b) == 0;
}

// A decimal of 1 to 5 digits up to 65535.
bool parse_word(const std::u16string& text, WORD* out)
{
    if (text.empty() || text.size() > 5)
        return false;
    DWORD value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + static_cast<DWORD>(c - u'0');
    }
    if (value > 0xFFFF)
        return false;
    *out = static_cast<WORD>(value);
    return true;
}

// The "Data" text as a number: the 32-bit form, then the value the text names, which must lie
// within the type.
bool parse_data(const WCHAR* text, WORD type, ULONG_PTR* cell)
{
    char narrow[kDataChars] = {};
    for (DWORD i = 0; text[i] != 0; ++i) {
        if (i + 1 >= kDataChars || text[i] > 0x7F)
            return false;
        narrow[i] = static_cast<char>(text[i]);
    }
    LONG form = 0;
    if (!ParseInt32(narrow, &form))
        return false;
    // The form folds the sign into 32 bits ("-1" and "4294967295" alike): the digits' own value
    // comes back from it and the sign.
    const bool negative = narrow[0] == '-';
    const DWORD digits = negative ? 0u - static_cast<DWORD>(form) : static_cast<DWORD>(form);
    const long long value = negative ? -static_cast<long long>(digits) : static_cast<long long>(digits);
    long long low = 0, high = 0;
    switch (type) {
    case VALUE_BOOL: low = 0, high = 1; break;
    case VALUE_INT16: low = -32768, high = 32767; break;
    case VALUE_UINT16: low = 0, high = 0xFFFF; break;
    case VALUE_BYTE: low = 0, high = 0xFF; break;
    case VALUE_INT32: low = -2147483648LL, high = 2147483647LL; break;
    case VALUE_UINT32: low = 0, high = 0xFFFFFFFFLL; break;
    default: return false;
    }
    if (value < low || value > high)
        return false;
    // A signed value is handed sign-extended, an unsigned one as it is.
    *cell = static_cast<ULONG_PTR>(value);
    return true;
}

// The items whose writes set a partner through the linked rules, and that partner.
WORD linked_partner(WORD func_id)
{
    static const WORD kLinked[][2] = {{267, 325}, {320, 326}, {341, 344}};
    for (const auto& pair : kLinked)
        if (pair[0] == func_id)
            return pair[1];
    return 0;
}

// One setting section into the new settings: false when the file may not carry it or its
// value does not fit the item.
bool read_setting(const std::u16string& section, WORD format, const WCHAR* path, void* devmode, void* block)
{
    WORD dmaid = 0, id = 0;
    if (!parse_word(section, &dmaid) || !MapDMAIDToFuncID(dmaid, &id, format) || IsFavoriteFileExcluded(id))
        return false;
    ItemLocation where{};
    if (dma_FindItem(id, devmode, block, &where) != kItemDone || where.item == nullptr ||
        where.area == AREA_SETTINGS || IsFavoriteFileFont(where.item->value_type))
        return false;
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR current = 0;
    if (dm_GetValue(id, devmode, block, &type, &length, &current) != kItemDone || IsFavoriteFileFont(type))
        return false;
    if (type == VALUE_WTEXT) {
        std::u16string text;
        const int capacity = where.item->max_bytes / 2;
        return capacity > 0 && ReadMultiLineText(section.c_str(), path, capacity, &text) &&
               dm_WriteText(id, devmode, block, text.c_str());
    }
    WCHAR data[kDataChars] = {};
    GetPrivateProfileStringW(section.c_str(), kDataKey, u"", data, kDataChars, path);
    ULONG_PTR cell = 0, stored = 0;
    if (!parse_data(data, type, &cell))
        return false;
    // An item kept narrower than the type it is handed in (a byte, a bit) would keep only
    // part of a larger value: such a value is refused, not cut.
    if (where.item->value_type != type && !parse_data(data, where.item->value_type, &stored))
        return false;
    const int packed = dma_GetPackedBytePosition(id);
    if (packed >= 0 && (static_cast<DWORD>(cell) & ~(DWORD{0xFF} << (8 * packed))) != 0)
        return false;
    // A write of a linked item sets its partner too; the file carries the partner's own value
    // (read before or after this one), so the partner keeps what it holds.
    ItemLocation partner{};
    std::vector<BYTE> kept;
    const WORD partner_id = linked_partner(id);
    if (partner_id != 0 && dma_FindItem(partner_id, devmode, block, &partner) == kItemDone && partner.address &&
        partner.stored_width > 0)
        kept.assign(partner.address, partner.address + partner.stored_width);
    const bool written = dm_SetValue(id, devmode, block, type, ValueTypeSize(nullptr, type, -1), &cell) == kItemDone;
    if (!kept.empty())
        std::memcpy(partner.address, kept.data(), kept.size());
    return written;
}

// "L%ld,R%ld,T%ld,B%ld": each letter once, in that order, with a decimal after it.
bool parse_margin(const std::u16string& text, LONG rect[4])
{
    static const char16_t kLetters[] = {u'L', u'R', u'T', u'B'};
    static const int kSlots[] = {3, 2, 0, 1};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= text.size() || text[at] != kLetters[i])
            return false;
        ++at;
        const bool negative = at < text.size() && text[at] == u'-';
        if (negative)
            ++at;
        long long value = 0;
        const std::size_t first = at;
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9' && at - first < 11; ++at)
            value = value * 10 + (text[at] - u'0');
        if (at == first || (at < text.size() && text[at] >= u'0' && text[at] <= u'9'))
            return false;
        if (negative)
            value = -value;
        if (value < -2147483648LL || value > 2147483647LL)
            return false;
        rect[kSlots[i]] = static_cast<LONG>(value);
        if (i < 3) {
            if (at >= text.size() || text[at] != u',')
                return false;
            ++at;
        }
    }
    return at == text.size();
}

// The lines of "Paper Margin" that name a paper and its four margins.
std::vector<Margin> read_margins(const WCHAR* path)
{
    std::vector<Margin> margins;
    std::vector<std::u16string> lines;
    if (!read_list(kMarginSection, path, &lines))
        return margins;
    std::vector<bool> taken(0x10000, false);
    for (const std::u16string& line : lines) {
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string::npos || equals > 255)
            continue;
        Margin margin{};
        WORD paper = 0;
        std::u16string key = line.substr(0, equals);
        while (!key.empty() && (key.back() == u' ' || key.back() == u'\t'))
            key.pop_back();
        std::u16string value = line.substr(equals + 1);
        while (!value.empty() && (value.front() == u' ' || value.front() == u'\t'))
            value.erase(value.begin());
        if (!favorites_detail::paper_number(key.c_str(), &paper) || !parse_margin(value, margin.rect))
            continue;
        // One rectangle per paper, the first as the profile reader takes it: the count stored
        // after them must be the number of the key's rectangles.
        if (taken[paper])
            continue;
        taken[paper] = true;
        margin.paper = decimal(paper);
        margins.push_back(margin);
    }
    return margins;
}

int read_file(const FavoriteFileSheet* sheet, const WCHAR* path, void* devmode, WCHAR* name, WCHAR* comment,
              std::vector<Margin>* margins)
{
    std::u16string model;
    if (!dm_ReadText(FUNC_MODEL_NAME, sheet->devmode, sheet->settings, &model))
        return FAVFILE_NOT_STORED;
    // One character more than the room, so that a longer name is seen, not cut into a match.
    WCHAR file_model[kModelNameChars + 1] = {};
    if (GetPrivateProfileStringW(kHeaderSection, kModelNameKey, u"", file_model, kModelNameChars + 1, path) >=
        kModelNameChars)
        return FAVFILE_REFUSED;
    DWORD driver = 0, format = 0;
    WCHAR file_name[kFavoriteNameLimit + 2] = {};
    const DWORD name_length =
        GetPrivateProfileStringW(kHeaderSection, kNameKey, u"", file_name, kFavoriteNameLimit + 2, path);
    std::u16string file_comment;
    if (model != file_model || !read_decimal(kHeaderSection, kDriverVersionKey, path, 0xFFFF, &driver) ||
        !read_decimal(kHeaderSection, kFormatVersionKey, path, 0xFFFF, &format) || name_length == 0 ||
        name_length > kFavoriteNameLimit || !FavoriteNameValid(file_name, kFavoriteStoredRules) ||
        !ReadMultiLineText(kCommentSection, path, kFavoriteCommentLimit + 1, &file_comment) ||
        !FavoriteCommentValid(file_comment.c_str()))
        return FAVFILE_REFUSED;
    // Favourite 1 with the sheet's device name, and the file's differences over it.
    DWORD flag = 0;
    std::u16string device;
    // The sheet's block stays as it is: the items are written against a copy.
    std::vector<BYTE> block(static_cast<const BYTE*>(sheet->settings),
                            static_cast<const BYTE*>(sheet->settings) + kSettingsBlockSize);
    if (!fav_ReadFavorite(sheet->printer, sheet->model, sheet->devmode, sheet->settings, kReferenceFavorite, devmode,
                          nullptr, nullptr, &flag, sheet->capacity) ||
        !dm_ReadText(FUNC_DM_DEVICE_NAME, sheet->devmode, sheet->settings, &device) ||
        !dm_WriteText(FUNC_DM_DEVICE_NAME, devmode, block.data(), device.c_str()))
        return FAVFILE_NOT_STORED;
    std::vector<std::u16string> sections;
    if (!read_list(nullptr, path, &sections) || sections.size() < 2 || !same_name(sections[0], kHeaderSection) ||
        !same_name(sections[1], kCommentSection))
        return FAVFILE_REFUSED;
    bool has_margins = false;
    for (std::size_t i = 2; i < sections.size() && !sections[i].empty(); ++i) {
        if (same_name(sections[i], kMarginSection)) {
            has_margins = true;
            break;  // what follows the margins is not read
        }
        if (!read_setting(sections[i], static_cast<WORD>(format), path, devmode, block.data()))
            return FAVFILE_REFUSED;
    }
    LONG keeps = 0;
    if (has_margins && dm_ReadNumber(FUNC_FAVORITE_MARGINS, devmode, sheet->settings, &keeps) && keeps == 1)
        *margins = read_margins(path);
    CopyFavoriteText(name, kFavoriteNameChars, file_name);
    CopyFavoriteText(comment, kFavoriteCommentChars, file_comment.c_str());
    return FAVFILE_DONE;
}

}  // namespace

int ReadFavoriteFile(const FavoriteFileSheet* sheet, const WCHAR* path, const WORD* used, void* devmode, WCHAR* name,
                     WCHAR* comment, WORD* number)
{
    if (sheet == nullptr || sheet->capacity <= 0 || path == nullptr || used == nullptr || devmode == nullptr ||
        name == nullptr || comment == nullptr || number == nullptr)
        return FAVFILE_NOT_STORED;
    const int free_number = fav_FindFreeIndex(used, sheet->capacity);
    if (free_number < 1)
        return FAVFILE_NO_ROOM;
    std::vector<Margin> margins;
    const int read = read_file(sheet, path, devmode, name, comment, &margins);
    if (read != FAVFILE_DONE)
        return read;
    // Accepted whole: now the store.
    LONG orientation = 0;
    const DWORD own = 1;
    fav_DeleteMarginKey(sheet->printer, sheet->model, free_number);
    if (!dm_ReadNumber(FUNC_DM_ORIENTATION, devmode, sheet->settings, &orientation) ||
        !fav_WriteFavorite(sheet->printer, sheet->model, free_number, devmode, name, comment, &own))
        return FAVFILE_NOT_STORED;
    for (const Margin& margin : margins)
        if (!fav_WriteMargin(sheet->printer, sheet->model, free_number, static_cast<int>(orientation),
                             margin.paper.c_str(), margin.rect))
            return FAVFILE_NOT_STORED;
    if (!margins.empty() &&
        !fav_WriteMarginCount(sheet->printer, sheet->model, free_number, static_cast<DWORD>(margins.size())))
        return FAVFILE_NOT_STORED;
    *number = static_cast<WORD>(free_number);
    return FAVFILE_DONE;
}
