// A small profile-file reader: UTF-16 (with its mark), UTF-8 (with its mark) or ANSI text.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "driver_core/ddd_reader.h"
#include "driver_core/dme_profile.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

static bool dme_read_text(const std::u16string& path, std::u16string* text)
{
    std::string native = win32::native_path(path);
    if (native.empty())
        return false;
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text->clear();
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return true;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        *text = win32::utf8_to_wide(bytes.substr(3));
        return true;
    }
    WCHAR* wide = nullptr;
    if (ddd_AnsiToWide(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), &wide) != DDD_OK)
        return false;
    *text = wide;
    std::free(wide);
    return true;
}

static std::u16string dme_trim(const std::u16string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r'))
        --e;
    return s.substr(b, e - b);
}

bool dme_ProfileExists(const std::u16string& path)
{
    std::string native = win32::native_path(path);
    return !native.empty() && std::ifstream(native).good();
}

bool dme_ReadProfileSection(const std::u16string& path, const std::u16string& section, std::vector<std::u16string>* lines)
{
    lines->clear();
    std::u16string text;
    if (!dme_read_text(path, &text))
        return false;
    bool inside = false, found = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line = dme_trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == u';')
            continue;
        if (line[0] == u'[') {
            size_t close = line.find(u']');
            std::u16string name = close == std::u16string::npos ? line.substr(1) : line.substr(1, close - 1);
            if (found && inside)
                break;  // the first section of that name counts
            inside = win32::wide_compare_nocase(dme_trim(name), section) == 0;
            found = found || inside;
            continue;
        }
        if (inside)
            lines->push_back(line);
    }
    return found;
}
