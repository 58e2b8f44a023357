// The multi-line form of a text in a favourites file, and the settings no file carries.
#include <algorithm>
#include <string>
#include <vector>

#include "driver_ui/pages/favorites/file/favorite_file.h"
#include "driver_ui/pages/favorites/file/favorite_file_parts.h"
#include "platform/win32/code_page.h"
#include "platform/win32/profile.h"
#include "settings_items/item_types.h"

namespace favorite_file_detail {

std::u16string quoted(const std::u16string& value)
{
    // The profile reader drops blanks around a value and one pair of quotes: a value that
    // would lose either is quoted, so that it reads back as written.
    if (value.empty())
        return value;
    auto loses = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'"' || c == u'\''; };
    return loses(value.front()) || loses(value.back()) ? u"\"" + value + u"\"" : value;
}

bool write_value(const WCHAR* section, const WCHAR* key, const std::u16string& value, const WCHAR* path)
{
    // A break would end the line early and start another in the file.
    if (value.find_first_of(u"\r\n") != std::u16string::npos)
        return false;
    return WritePrivateProfileStringW(section, key, quoted(value).c_str(), path) != FALSE;
}

bool read_decimal(const WCHAR* section, const WCHAR* key, const WCHAR* path, DWORD limit, DWORD* out)
{
    WCHAR text[16] = {};
    const DWORD n = GetPrivateProfileStringW(section, key, u"", text, 16, path);
    if (n == 0 || n > 10)
        return false;
    unsigned long long value = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - u'0');
    }
    if (value > limit)
        return false;
    *out = static_cast<DWORD>(value);
    return true;
}

std::u16string decimal(unsigned long long value)
{
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

}  // namespace favorite_file_detail

using namespace favorite_file_detail;

namespace {

// The count of the text's bytes in the ANSI code page, a character without a form counting
// as the one byte put in its place.
int ansi_length(const std::u16string& text)
{
    if (text.empty())
        return 0;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    return n > static_cast<int>(text.size()) ? n : static_cast<int>(text.size());
}

// The "String%d" key of line n.
std::u16string line_key(DWORD n)
{
    return u"String" + decimal(n);
}

}  // namespace

bool WriteMultiLineText(const WCHAR* section, WORD value_type, const WCHAR* text, const WCHAR* path)
{
    if (section == nullptr || path == nullptr || value_type != VALUE_WTEXT)
        return false;
    const std::u16string all = text != nullptr ? text : u"";
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = all.find(u"\r\n", start);
        lines.push_back(all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        // A line of the file cannot hold a break of its own.
        if (lines.back().find_first_of(u"\r\n") != std::u16string::npos)
            return false;
        if (end == std::u16string::npos)
            break;
        start = end + 2;
    }
    if (!write_value(section, u"Size", decimal(static_cast<unsigned>(ansi_length(all)) + 1u), path))
        return false;
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (!write_value(section, line_key(static_cast<DWORD>(n + 1)).c_str(), lines[n], path))
            return false;
    return write_value(section, u"Num", decimal(lines.size()), path);
}

bool ReadMultiLineText(const WCHAR* section, const WCHAR* path, int capacity, std::u16string* out)
{
    if (section == nullptr || path == nullptr || out == nullptr || capacity <= 0)
        return false;
    out->clear();
    DWORD size = 0, count = 0;
    if (!read_decimal(section, u"Size", path, 0xFFFFFFFFu, &size) ||
        !read_decimal(section, u"Num", path, 0xFFFFFFFFu, &count) || size == 0 || count == 0)
        return false;
    // The buffer holds "Size" and 3 characters, never more than the field and its breaks.
    const std::size_t room =
        std::min<std::size_t>(static_cast<std::size_t>(size) + 2, static_cast<std::size_t>(capacity) + 1);
    std::u16string text;
    for (DWORD n = 1; n <= count && text.size() < room; ++n) {
        std::u16string line(room - text.size() + 1, u'\0');
        const DWORD got = GetPrivateProfileStringW(section, line_key(n).c_str(), u"", line.data(),
                                                   static_cast<DWORD>(line.size()), path);
        line.resize(got);
        // The writer never writes a break inside a line: such a text is not one of its own.
        if (line.find_first_of(u"\r\n") != std::u16string::npos)
            return false;
        text += line + u"\r\n";
        if (text.size() > room)
            text.resize(room);
    }
    // The break after the last line goes (or the part of it that fitted).
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)
        text.resize(text.size() - 2);
    else if (!text.empty() && text.back() == u'\r')
        text.pop_back();
    if (text.size() > static_cast<std::size_t>(capacity) - 1) {
        text.resize(static_cast<std::size_t>(capacity) - 1);
        // A cut text does not end in half a break.
        if (!text.empty() && text.back() == u'\r')
            text.pop_back();
    }
    *out = text;
    return true;
}

bool IsFavoriteFileFont(WORD value_type)
{
    // A field of a font record shares its bytes with the record and its other fields.
    return value_type == VALUE_LOGFONT || value_type == VALUE_FONT_FIELD;
}

bool IsFavoriteFileExcluded(WORD func_id)
{
    // The format marker and version are this driver's own, and the model name travels in the
    // header, where the reader checks it: none of them is ever a setting of the file.
    static const WORD kNeverCarried[] = {1, 6, 257, 258, 259, 260, 261, 374, 375, 436, 439, 442, 1858};
    for (WORD id : kNeverCarried)
        if (id == func_id)
            return true;
    return func_id >= 1824 && func_id <= 1828;
}
