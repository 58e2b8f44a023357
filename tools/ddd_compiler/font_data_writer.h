// The font data of a device-font record (kind 11) from its readable form: the fixed part with
// the metrics, and behind it the names, the metrics block, the width table, the kerning pairs,
// the font id and the extended code tables, each found by an offset counted from byte 6.
#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace ddd_writer {

namespace font_data {

using json = nlohmann::json;
using Bytes = std::vector<uint8_t>;

// Offsets of the fixed part.
constexpr size_t kAspectY = 10, kAspectX = 12, kAscender = 14, kDescenderRef = 16, kLineRef = 18;
constexpr size_t kUnderlined = 21, kStruckOut = 22, kWeight = 23, kCharSet = 25, kPitchFamily = 30;
constexpr size_t kAverageWidth = 31, kMaxIncrement = 33, kFirst = 35, kLast = 36, kDefault = 37, kBreak = 38;
constexpr size_t kNames = 45, kMetrics = 59, kWidths = 63, kKerning = 71, kFontId = 79, kCodeTables = 83;
constexpr size_t kFixedPart = 87;
// The base of the offsets.
constexpr size_t kOffsetBase = 6;
constexpr size_t kMetricsBlock = 52;
// The extended code tables' head: the offsets of the single-width ranges, the indexed ranges
// and the pairs.
constexpr size_t kCodeHead = 16, kRangesAt = 6, kIndexedAt = 10, kPairsAt = 14;

// Metrics block fields (i16) by name.
inline const std::pair<const char*, size_t> kMetricFields[] = {
    {"lowest_size", 8},          {"cap_height", 14},        {"x_height", 16},
    {"strikeout_reference", 18}, {"italic_angle", 22},      {"superscript_y_offset", 24},
    {"subscript_y_offset", 26},  {"superscript_y_size", 28}, {"subscript_y_size", 30},
    {"underscore_size", 34},     {"strikeout_size", 46}};

inline void at8(Bytes& b, size_t at, uint32_t v) { b[at] = static_cast<uint8_t>(v); }
inline void at16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void at32(Bytes& b, size_t at, uint32_t v)
{
    at16(b, at, v & 0xFFFF);
    at16(b, at + 2, v >> 16);
}
inline void add16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void add32(Bytes& b, uint32_t v)
{
    add16(b, v & 0xFFFF);
    add16(b, v >> 16);
}
inline uint32_t value(const json& f, const char* key, int fallback = 0)
{
    return static_cast<uint32_t>(f.contains(key) ? f[key].get<int>() : fallback);
}
// Where the next part starts, as an offset from byte 6; the extended tables' inner offsets
// are 16-bit.
inline uint32_t here(const Bytes& b) { return static_cast<uint32_t>(b.size() - kOffsetBase); }
inline uint16_t here16(const Bytes& b)
{
    if (b.size() - kOffsetBase > 0xFFFF)
        throw std::runtime_error("font data past 64 KiB");
    return static_cast<uint16_t>(b.size() - kOffsetBase);
}

inline void add_text(Bytes& b, const std::string& text)
{
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
}

// The extended code tables: {"pairs": [[code, width]...] (sorted here), "ranges": [[low, high,
// width]...], "indexed": [[low, high, [widths...]]...]}.
inline void add_code_tables(Bytes& b, const json& t)
{
    const size_t head = b.size();
    b.resize(head + kCodeHead, 0);
    if (t.contains("pairs")) {
        std::vector<std::pair<int, int>> pairs;
        for (const json& p : t["pairs"])
            pairs.emplace_back(p[0].get<int>(), p[1].get<int>());
        std::sort(pairs.begin(), pairs.end());
        at16(b, head + kPairsAt, here16(b));
        add16(b, static_cast<uint32_t>(pairs.size()));
        for (auto [code, width] : pairs) {
            add16(b, static_cast<uint32_t>(code));
            add16(b, static_cast<uint32_t>(width));
        }
    }
    if (t.contains("ranges")) {
        at16(b, head + kRangesAt, here16(b));
        add16(b, static_cast<uint32_t>(t["ranges"].size()));
        for (const json& r : t["ranges"])
            for (int i = 0; i < 3; ++i) add16(b, static_cast<uint32_t>(r[i].get<int>()));
    }
    if (t.contains("indexed")) {
        const json& list = t["indexed"];
        at16(b, head + kIndexedAt, here16(b));
        const size_t block = b.size();
        b.resize(block + 6, 0);
        at16(b, block + 4, static_cast<uint32_t>(list.size()));
        const size_t entries = b.size();
        b.resize(entries + 8 * list.size(), 0);
        for (size_t i = 0; i < list.size(); ++i) {
            at16(b, entries + 8 * i, static_cast<uint32_t>(list[i][0].get<int>()));
            at16(b, entries + 8 * i + 2, static_cast<uint32_t>(list[i][1].get<int>()));
            at32(b, entries + 8 * i + 4, here(b));
            for (const json& w : list[i][2]) add16(b, static_cast<uint32_t>(w.get<int>()));
        }
    }
}

// The font data of {"face", "family", metrics..., "metrics": {...}, "widths": [...],
// "kerning": [[first, second, adjustment]...], "font_id": "hex", "code_tables": {...}}.
inline Bytes bytes(const json& f)
{
    Bytes b(kFixedPart, 0);
    at16(b, kAspectY, value(f, "aspect_y", 600));
    at16(b, kAspectX, value(f, "aspect_x", 600));
    at16(b, kAscender, value(f, "ascender"));
    at16(b, kDescenderRef, value(f, "descender_reference"));
    at16(b, kLineRef, value(f, "line_reference"));
    at8(b, kUnderlined, value(f, "underlined"));
    at8(b, kStruckOut, value(f, "struck_out"));
    at16(b, kWeight, value(f, "weight"));
    at8(b, kCharSet, value(f, "charset"));
    at8(b, kPitchFamily, value(f, "pitch_and_family"));
    at16(b, kAverageWidth, value(f, "average_width"));
    at16(b, kMaxIncrement, value(f, "max_increment"));
    at8(b, kFirst, value(f, "first", 32));
    at8(b, kLast, value(f, "last", 255));
    at8(b, kDefault, value(f, "default"));
    at8(b, kBreak, value(f, "break"));

    at32(b, kNames, here(b));
    add_text(b, f.at("face").get<std::string>());
    add_text(b, f.at("family").get<std::string>());

    at32(b, kMetrics, here(b));
    const size_t metrics = b.size();
    b.resize(metrics + kMetricsBlock, 0);
    const json m = f.value("metrics", json::object());
    for (auto [name, at] : kMetricFields)
        if (m.contains(name))
            at16(b, metrics + at, static_cast<uint32_t>(m[name].get<int>()));

    if (f.contains("widths")) {
        at32(b, kWidths, here(b));
        for (const json& w : f["widths"]) add16(b, static_cast<uint32_t>(w.get<int>()));
    }
    if (f.contains("kerning")) {
        at32(b, kKerning, here(b));
        add16(b, static_cast<uint32_t>(f["kerning"].size()));
        for (const json& k : f["kerning"]) {
            b.push_back(static_cast<uint8_t>(k[0].get<int>()));
            b.push_back(static_cast<uint8_t>(k[1].get<int>()));
            add16(b, static_cast<uint32_t>(k[2].get<int>()));
        }
    }
    if (f.contains("font_id")) {
        at32(b, kFontId, here(b));
        add_text(b, f["font_id"].get<std::string>());
    }
    if (f.contains("code_tables")) {
        at32(b, kCodeTables, here(b));
        add_code_tables(b, f["code_tables"]);
    }
    return b;
}

}  // namespace font_data

}  // namespace ddd_writer
