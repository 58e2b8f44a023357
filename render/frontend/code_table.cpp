// The code table of a device font: its width table for the characters from the first to the
// last, and the extended tables (pairs, single-width ranges, indexed ranges) for the others.
// Every read is checked against the end of the font data; the first that would pass it makes
// the table unusable.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "render/compose/fax_send.h"
#include "render/frontend/device_font.h"
#include "render/frontend/font_data.h"

namespace {

constexpr LONG kNoWidth = -1;
constexpr int kFontIdDigits = 8;
constexpr WORD kIgnoredWidthBit = 0x8000;

// Reads that mark the table unusable when they fail.
bool word_at(FontCodeTable* t, DWORD at, WORD* out)
{
    if (fd_Read16(t->data, t->length, at, out))
        return true;
    t->usable = 0;
    return false;
}

bool dword_at(FontCodeTable* t, DWORD at, DWORD* out)
{
    if (fd_Read32(t->data, t->length, at, out))
        return true;
    t->usable = 0;
    return false;
}

// The zero-terminated text at `at` of the font data fits: its length, or -1.
LONG text_length(const BYTE* data, DWORD length, DWORD at)
{
    if (at >= length)
        return -1;
    const void* end = std::memchr(data + at, 0, length - at);
    return end ? static_cast<LONG>(static_cast<const BYTE*>(end) - (data + at)) : -1;
}

LONG parse_font_id(const BYTE* text, LONG length)
{
    if (length <= 0 || length > kFontIdDigits)
        return -1;
    DWORD value = 0;
    for (LONG i = 0; i < length; ++i) {
        const BYTE c = text[i];
        DWORD digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        value = value << 4 | digit;
    }
    return static_cast<LONG>(value);
}

// Pairs: (code, width) sorted by code, found by bisection.
bool find_pair(FontCodeTable* t, WORD block, WORD code, LONG* width)
{
    WORD count = 0;
    if (!word_at(t, block, &count))
        return false;
    LONG low = 0, high = static_cast<LONG>(count) - 1;
    while (low <= high) {
        const LONG middle = (low + high) / 2;
        const DWORD entry = block + 2u + static_cast<DWORD>(middle) * 4u;
        WORD key = 0, value = 0;
        if (!word_at(t, entry, &key) || !word_at(t, entry + 2, &value))
            return false;
        if (key == code) {
            *width = value;
            return true;
        }
        if (key < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return false;
}

// Single-width ranges: (low, high, width); the first that holds the code.
bool find_range(FontCodeTable* t, WORD block, WORD code, LONG* width)
{
    WORD count = 0;
    if (!word_at(t, block, &count))
        return false;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD entry = block + 2u + i * 6u;
        WORD low = 0, high = 0, value = 0;
        if (!word_at(t, entry, &low) || !word_at(t, entry + 2, &high) || !word_at(t, entry + 4, &value))
            return false;
        if (code >= low && code <= high) {
            *width = value;
            return true;
        }
    }
    return false;
}

// Indexed ranges: (low, high, offset of a width list); the width is the list's entry code - low.
bool find_indexed(FontCodeTable* t, WORD block, WORD code, LONG* width)
{
    WORD count = 0;
    if (!word_at(t, block + FD_INDEXED_COUNT, &count))
        return false;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD entry = block + FD_INDEXED_ENTRIES + i * 8u;
        WORD low = 0, high = 0;
        DWORD list = 0;
        if (!word_at(t, entry, &low) || !word_at(t, entry + 2, &high) || !dword_at(t, entry + 4, &list))
            return false;
        if (code < low || code > high)
            continue;
        WORD value = 0;
        const unsigned long long at = static_cast<unsigned long long>(list) + 2ull * (code - low);
        if (at > 0xFFFFFFFFull || !word_at(t, static_cast<DWORD>(at), &value))
            return false;
        *width = value;
        return true;
    }
    return false;
}

}  // namespace

bool fnt_OpenCodeTable(const BYTE* data, DWORD length, FontCodeTable* out)
{
    *out = FontCodeTable{};
    if (!data || length < FD_FIXED_PART)
        return false;
    FontCodeTable& t = *out;
    t.data = data + FD_OFFSET_BASE;
    t.length = length - FD_OFFSET_BASE;
    t.fixed_pitch = (fd_Byte(data, FD_PITCH_FAMILY) & 0x0F) == 0;
    t.average_width = fd_Word(data, FD_AVERAGE_WIDTH);
    t.first = fd_Byte(data, FD_FIRST);
    t.last = fd_Byte(data, FD_LAST);
    t.width_table = static_cast<WORD>(fd_Dword(data, FD_WIDTHS));
    t.extended = static_cast<WORD>(fd_Dword(data, FD_CODE_TABLES));
    t.names = fd_Dword(data, FD_NAMES);
    const LONG face = text_length(t.data, t.length, t.names);
    if (face < 0 || text_length(t.data, t.length, t.names + static_cast<DWORD>(face) + 1) < 0)
        return false;
    const DWORD id = fd_Dword(data, FD_FONT_ID);
    t.font_id = id != 0 && id < t.length ? parse_font_id(t.data + id, text_length(t.data, t.length, id)) : -1;
    t.usable = 1;
    return true;
}

LONG fnt_MapCode(FontCodeTable* table, WORD code)
{
    if (!table || !table->usable)
        return kNoWidth;
    if (code >= table->first && code <= table->last) {
        WORD width = 0;
        if (table->width_table == 0 ||
            !word_at(table, table->width_table + 2u * static_cast<DWORD>(code - table->first), &width))
            return kNoWidth;
        return (width & kIgnoredWidthBit) ? 0 : width;
    }
    if (table->extended == 0)
        return kNoWidth;
    const DWORD head = table->extended;
    WORD pairs = 0, ranges = 0, indexed = 0;
    if (!word_at(table, head + FD_CODE_PAIRS, &pairs) || !word_at(table, head + FD_CODE_RANGES, &ranges) ||
        !word_at(table, head + FD_CODE_INDEXED, &indexed))
        return kNoWidth;
    using Lookup = bool (*)(FontCodeTable*, WORD, WORD, LONG*);
    const std::pair<WORD, Lookup> order[] = {{pairs, find_pair}, {ranges, find_range}, {indexed, find_indexed}};
    for (const auto& [block, lookup] : order) {
        LONG width = kNoWidth;
        if (block && lookup(table, block, code, &width))
            return width;
        if (!table->usable)
            return kNoWidth;
    }
    return kNoWidth;
}

namespace {

// A code table over font data the caller keeps, on the C heap.
void* open_measure(const BYTE* data, DWORD length)
{
    auto* table = static_cast<FontCodeTable*>(std::calloc(1, sizeof(FontCodeTable)));
    if (table && !fnt_OpenCodeTable(data, length, table)) {
        std::free(table);
        table = nullptr;
    }
    return table;
}

LONG measure_width(void* measure, WORD code)
{
    return fnt_MapCode(static_cast<FontCodeTable*>(measure), code);
}

void close_measure(void* measure)
{
    std::free(measure);
}

}  // namespace

const FaxFontMeasure kCodeTableMeasure = {open_measure, measure_width, close_measure};
