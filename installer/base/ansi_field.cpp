// Fixed fields and path folders, walked character by character from the start so that a trail
// byte is never read as a backslash.
#include "installer/base/ansi_field.h"

#include <cstring>

// Cuts text to fit zero-padded fixed fields and finds the folder part of ANSI paths. Both jobs
// step over characters by the same lead-byte test, and the folder functions take their cut from
// inst_LastSeparator. No state is kept between calls.
bool inst_IsLeadByte(BYTE byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t inst_WholeCharacters(std::string_view text, std::size_t limit)
{
    std::size_t at = 0;
    while (at < text.size()) {
        // A lead byte that ends the text has no partner and counts as one byte. With limit 3, "ab"
        // plus a double-byte character stops at 2, since 2 + 2 exceeds 3.
        const std::size_t width = inst_IsLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    return at;
}

std::string inst_FieldText(const char* field, std::size_t width)
{
    return std::string(field, strnlen(field, width == 0 ? 0 : width - 1));
}

bool inst_SetField(char* field, std::size_t width, std::string_view text)
{
    if (width == 0)
        return text.empty();
    const std::size_t kept = inst_WholeCharacters(text, width - 1);
    std::memcpy(field, text.data(), kept);
    // At most width - 1 bytes were kept, so at least one zero ends the field.
    std::memset(field + kept, 0, width - kept);
    return kept == text.size();
}

std::size_t inst_LastSeparator(std::string_view path)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t at = 0; at < path.size(); ++at) {
        if (inst_IsLeadByte(static_cast<BYTE>(path[at]))) {
            ++at;
            continue;
        }
        if (path[at] == '\\' || path[at] == '/')
            found = at;
    }
    return found;
}

std::size_t inst_DriveLength(std::string_view path)
{
    // Setting bit 0x20 folds capitals, so "D:" counts like "d:".
    return path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') ? 2 : 0;
}

std::string inst_PathFolder(std::string_view path)
{
    const std::size_t separator = inst_LastSeparator(path);
    // "d:setup.ini" gives "d:", and "setup.ini" an empty folder.
    if (separator == std::string_view::npos)
        return std::string(path.substr(0, inst_DriveLength(path)));
    return std::string(path.substr(0, separator));
}

std::string inst_ParentFolder(std::string_view folder)
{
    const std::size_t drive = inst_DriveLength(folder);
    const std::size_t separator = inst_LastSeparator(folder);
    if (separator == std::string_view::npos || separator < drive)
        return std::string(folder);
    return std::string(folder.substr(0, separator));
}

void inst_TrimTrailingSeparators(std::string& folder)
{
    // For an empty string size() - 1 wraps to npos and would match, so the empty test must come
    // first.
    while (!folder.empty() && inst_LastSeparator(folder) == folder.size() - 1)
        folder.pop_back();
}
