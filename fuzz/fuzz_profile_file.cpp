// Fuzzes the INI profile functions over any file: the lists of sections and keys and the
// values, cut to every buffer size the last two bytes choose, and a write of one key that
// leaves every other section reading as before.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/win32/profile.h"
#include "platform/win32/wide_string.h"

namespace {

// Every call reads and decodes the whole file again, as on Windows: a few names keep runs fast.
constexpr std::size_t kMostSections = 4;
constexpr std::size_t kMostKeys = 4;
// No answer is longer than the file has bytes; this is room for every file a run writes.
DWORD whole_chars = 0;

// A list answer: a count below the buffer, ended by a zero (two when it was cut).
std::vector<std::u16string> list(LPCWSTR section, LPCWSTR file, DWORD size)
{
    std::vector<WCHAR> out(size, u'\x7777');
    const DWORD n = GetPrivateProfileStringW(section, nullptr, u"", out.data(), size, file);
    if (n >= size || out[n] != 0)
        __builtin_trap();
    std::vector<std::u16string> items;
    for (DWORD at = 0; at < n && out[at] != 0;) {
        items.emplace_back(&out[at]);
        at += static_cast<DWORD>(items.back().size()) + 1;
    }
    return items;
}

std::u16string value(LPCWSTR section, LPCWSTR key, LPCWSTR file, DWORD size)
{
    std::vector<WCHAR> out(size, u'\x7777');
    const DWORD n = GetPrivateProfileStringW(section, key, u"none", out.data(), size, file);
    if (n >= size || out[n] != 0)
        __builtin_trap();
    return std::u16string(out.data(), n);
}

using Values = std::map<std::pair<std::u16string, std::u16string>, std::u16string>;

// Every value of every section but `skipped`, as read through its section and key names.
Values read_all(LPCWSTR file, const std::u16string& skipped, DWORD small)
{
    Values values;
    std::vector<std::u16string> sections = list(nullptr, file, whole_chars);
    list(nullptr, file, small);
    if (sections.size() > kMostSections)
        sections.resize(kMostSections);
    for (const std::u16string& section : sections) {
        std::vector<WCHAR> lines(small);
        const DWORD n = GetPrivateProfileSectionW(section.c_str(), lines.data(), small, file);
        if (n >= small || lines[n] != 0)
            __builtin_trap();
        GetPrivateProfileIntW(section.c_str(), u"Log", 0, file);
        std::vector<std::u16string> keys = list(section.c_str(), file, whole_chars);
        if (keys.size() > kMostKeys)
            keys.resize(kMostKeys);
        if (!keys.empty())
            value(section.c_str(), keys.front().c_str(), file, small);
        for (const std::u16string& key : keys) {
            if (section.find(u'\0') == std::u16string::npos && key.find(u'\0') == std::u16string::npos &&
                win32::wide_compare_nocase(section, skipped) != 0)
                values[{section, key}] = value(section.c_str(), key.c_str(), file, whole_chars);
        }
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = fuzz_drive_c_folder("fuzz_profile", "fuzz");
    const FuzzInput input(data, size, 2);
    fuzz_write_file(dir + "/fuzz.ini", input.bytes);
    const char16_t* file = u"c:\\fuzz\\fuzz.ini";
    const DWORD small = 1 + input.choice % 64;
    whole_chars = static_cast<DWORD>(input.bytes.size()) + 64;

    const Values before = read_all(file, u"FuzzSection", small);
    if (!WritePrivateProfileStringW(u"FuzzSection", u"FuzzKey", u"written", file))
        __builtin_trap();
    if (value(u"FuzzSection", u"FuzzKey", file, whole_chars) != u"written")
        __builtin_trap();
    for (const auto& [where, text] : before)
        if (value(where.first.c_str(), where.second.c_str(), file, whole_chars) != text)
            __builtin_trap();
    return 0;
}
