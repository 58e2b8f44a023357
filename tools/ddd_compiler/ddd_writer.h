// Writes a binary model-data file from its readable JSON description (build and test tooling).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "driver_core/model/ddd_reader.h"
#include "tools/ddd_compiler/font_data_writer.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/wide_string.h"

namespace ddd_writer {

using json = nlohmann::json;
using Bytes = std::vector<uint8_t>;
// (kind, id) -> offset of the record in its file.
using OffsetMap = std::map<std::pair<int, int>, uint32_t>;

// Turns a JSON model description into the bytes of a binary model-data file and notes where each
// record it stores was placed. compile lays out a fixed header, the info items, a directory of
// sections and then the record bodies, going back with set32 to fill in offsets that were unknown
// when their slots were written. The put helpers append to a growing byte buffer, low byte first;
// parts that carry a length are built in a buffer of their own so that the length can precede
// them. The offsets of a compiled base file are handed to compile for the models that refer to its
// records, so the base has to be compiled first.
struct Output {
    Bytes file;
    // Holds only records stored in this file, not those marked "from_base". If a kind and id occur
    // twice, the later record's offset replaces the earlier one.
    OffsetMap offsets;
};

// Keeps only the low byte, so a negative number passed in is stored in two's complement: -1
// becomes 0xFF.
inline void put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void put16(Bytes& b, uint32_t v)
{
    put8(b, v & 0xFF);
    put8(b, (v >> 8) & 0xFF);
}
inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, (v >> 16) & 0xFFFF);
}
inline void put_bytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Overwrites four bytes that must already exist, low byte first; it never grows the buffer.
inline void set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline Bytes from_hex(const std::string& hex)
{
    Bytes out;
    std::string digits;
    // Anything that is not a hex digit is skipped, so spaces and separators are allowed. A "0x"
    // prefix is not: its 0 counts as a digit, and "0x41" fails as odd text.
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    if (digits.size() % 2)
        throw std::runtime_error("odd hex text");
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// UTF-8 text of the source into the ANSI code page (Windows-1252) of the file.
inline Bytes to_ansi(const std::string& utf8)
{
    static const std::pair<uint32_t, uint8_t> specials[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    Bytes out;
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = c;
        size_t extra = 0;
        // The lead byte tells how many continuation bytes follow, each adding six bits. The euro
        // sign E2 82 AC gives 0x20AC, which the table maps to 0x80.
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        // The bound check lets a sequence cut off at the end of the text finish with the bytes it
        // has.
        for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        // ASCII and 0xA0 to 0xFF have the same codes in both sets. Everything else goes through
        // the table, and a character not found there becomes a question mark.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<uint8_t>(cp));
            continue;
        }
        uint8_t mapped = '?';
        for (auto& [code, byte] : specials)
            if (code == cp)
                mapped = byte;
        out.push_back(mapped);
    }
    return out;
}

// A stored string: plain text inverted, or a resource reference {"res": [module, id], "text": fallback}.
inline Bytes encode_string(const json& s)
{
    Bytes out;
    if (s.is_null())
        return out;
    // Hex bytes are stored exactly as given, without inversion, and take precedence over "text"
    // and "res".
    if (s.is_object() && s.contains("hex"))
        return from_hex(s["hex"].get<std::string>());
    std::string text = s.is_string() ? s.get<std::string>() : s.value("text", std::string());
    for (uint8_t b : to_ansi(text))
        out.push_back(static_cast<uint8_t>(255 - b));
    // The module and id are not inverted. {"res": [1, 2], "text": "A"} is stored as BE FF 01 00 02
    // 00 00, where BE is 255 - 65.
    if (s.is_object() && s.contains("res")) {
        out.push_back(255);  // the fallback text ends here once inverted
        put16(out, s["res"][0].get<uint32_t>());
        put16(out, s["res"][1].get<uint32_t>());
        out.push_back(0);
    }
    return out;
}

inline void put_text(Bytes& b, const json& s)
{
    Bytes encoded = encode_string(s);
    // The length field has 16 bits, so the encoded text must be shorter than 65536 bytes. A null
    // string becomes a length of 0 with no bytes.
    put16(b, static_cast<uint32_t>(encoded.size()));
    put_bytes(b, encoded);
}

// An explicit null counts as missing and gives the fallback, and so does a j that is not an
// object.
inline int num(const json& j, const char* key, int fallback = 0)
{
    return j.contains(key) && !j[key].is_null() ? j[key].get<int>() : fallback;
}

// The font data of a device-font record: its readable "font_data", else the "payload" bytes.
inline Bytes device_font_payload(const json& r)
{
    if (r.contains("font_data"))
        return font_data::bytes(r["font_data"]);
    return from_hex(r.value("payload", std::string()));
}

// A 92-byte font record: height, weight, italic and face name are enough for model data.
inline Bytes font_bytes(const json& f)
{
    Bytes out(92, 0);
    // The offsets are those of the Windows LOGFONTW structure; whatever is not set here stays
    // zero.
    auto put_at = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    put_at(0, num(f, "height"));
    put_at(16, num(f, "weight", 400));
    out[20] = static_cast<uint8_t>(num(f, "italic"));
    out[23] = static_cast<uint8_t>(num(f, "charset", 1));
    std::string face = f.value("face", std::string());
    // Stops at 31 characters so that the last of the 32 UTF-16 units stays zero and ends the name.
    // Each byte becomes one unit, which suits ASCII face names only.
    for (size_t i = 0; i < face.size() && i < 31; ++i)
        out[28 + 2 * i] = static_cast<uint8_t>(face[i]);
    return out;
}

// Typed value {type, length, bytes}; {"type": t} alone has no value.
inline void put_value(Bytes& b, const json& v)
{
    int type = v.is_null() ? 0 : num(v, "type");
    put8(b, type);
    Bytes data;
    // A value without data still takes three bytes, its type and a zero length, so the fields
    // after it keep their places.
    if (v.is_null() || !(v.contains("value") || v.contains("hex") || v.contains("font") || v.contains("table"))) {
        put16(b, 0);
        return;
    }
    // The key decides before the type does: "hex" and "font" are taken whatever type is given, and
    // the type only chooses the encoding of the rest.
    if (v.contains("hex")) {
        data = from_hex(v["hex"].get<std::string>());
    } else if (v.contains("font")) {
        data = font_bytes(v["font"]);
    } else if (type == DDD_TYPE_TABLE) {
        put16(data, v["table"].get<uint32_t>());
    } else if (type == 6) {
        data = encode_string(v["value"]);
        // An empty text is still a value: its terminator alone, inverted (no bytes mean none).
        if (data.empty())
            data.push_back(255);
    } else if (type == DDD_TYPE_FLOAT) {
        float f = v["value"].get<float>();
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(data, bits);
    } else {
        const json& x = v["value"];
        // Booleans are converted by hand because the JSON library throws when a boolean is read as
        // int64_t.
        int64_t n = x.is_boolean() ? (x.get<bool>() ? 1 : 0) : x.get<int64_t>();
        // The type fixes the stored width, and higher bits are dropped: 300 with type 2 is written
        // as 2C 01, with type 1 as 2C alone.
        if (type == 1 || type == 8)
            put8(data, static_cast<uint32_t>(n));
        else if (type == 2 || type == 3)
            put16(data, static_cast<uint32_t>(n));
        else
            put32(data, static_cast<uint32_t>(n));
    }
    put16(b, static_cast<uint32_t>(data.size()));
    put_bytes(b, data);
}

// Sub-list: {u32 length of what follows, u16 count, elements}.
template <typename Each>
inline void put_list(Bytes& b, const json& items, Each each)
{
    // Built apart because the length comes first and includes the count. Two words give a length
    // of 6: two bytes of count and four of data.
    Bytes inner;
    // Null or any other non-array counts as an empty list, which still takes six bytes: a length
    // of 2 and a count of 0.
    size_t count = items.is_array() ? items.size() : 0;
    put16(inner, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
        each(inner, items[i]);
    put32(b, static_cast<uint32_t>(inner.size()));
    put_bytes(b, inner);
}

// An empty object gives eight zero bytes: five for the numbers and three for a value without data.
inline void put_term(Bytes& b, const json& t)
{
    put16(b, num(t, "first"));
    put8(b, num(t, "op"));
    put16(b, num(t, "func"));
    put_value(b, t.contains("value") ? t["value"] : json());
}

// A condition is a term with one more byte at its end, so put_term decides the layout of both.
inline void put_condition(Bytes& b, const json& t)
{
    put_term(b, t);
    put8(b, num(t, "connector"));
}

inline void put_words(Bytes& b, const json& list)
{
    put_list(b, list, [](Bytes& o, const json& x) { put16(o, x.get<int>()); });
}

inline void put_conditions(Bytes& b, const json& r)
{
    put_list(b, r.contains("conditions") ? r["conditions"] : json::array(), put_condition);
}

// A small 24-bit bitmap file in one colour, as pictures and icons carry, with the optional
// "rects" ([x, y, width, height, rgb], from the top-left corner) painted over it in turn.
inline Bytes bitmap_file(const json& d)
{
    int w = num(d, "width", 8), h = num(d, "height", 8);
    uint32_t rgb = static_cast<uint32_t>(num(d, "rgb", 0x336699));
    // Rounds a row up to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    int row = (w * 3 + 3) & ~3;
    // Walks through all rectangles without stopping, so the last one that covers a pixel wins.
    // Right and bottom edges are exclusive.
    auto colour_at = [&](int x, int y) {
        uint32_t c = rgb;
        if (d.contains("rects"))
            for (const json& r : d["rects"])
                if (x >= r[0].get<int>() && x < r[0].get<int>() + r[2].get<int>() && y >= r[1].get<int>() &&
                    y < r[1].get<int>() + r[3].get<int>())
                    c = r[4].get<uint32_t>();
        return c;
    };
    Bytes out;
    put8(out, 'B');
    put8(out, 'M');
    // The whole file size: the default 8 by 8 picture has 54 bytes of headers and 192 of pixels,
    // 246 in all.
    put32(out, 14 + 40 + row * h);
    put32(out, 0);
    put32(out, 14 + 40);
    put32(out, 40);
    put32(out, w);
    put32(out, h);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, row * h);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y)  // the rows from the bottom
        for (int x = 0; x < row; ++x)
            put8(out, x < w * 3 ? (colour_at(x / 3, y) >> (8 * (x % 3))) & 0xFF : 0);
    return out;
}

// An icon as a packed DIB: the colour image in one colour (24 bits, or 8 bits with a
// 256-colour table whose first entry is that colour), then its mask, both rows bottom-up,
// the stored height covering both. The mask lets the screen through at the lowest row's
// first pixel only.
inline Bytes icon_dib(const json& d)
{
    int w = num(d, "width", 16), h = num(d, "height", 16), bits = num(d, "bits", 24);
    uint32_t rgb = static_cast<uint32_t>(num(d, "rgb", 0x336699));
    // Both rows are rounded up to 32 bits. The default 16 by 16 icon at 24 bits has 48 bytes of
    // colour and 4 of mask per row, so the stored image size is 832.
    int row = ((w * bits + 31) / 32) * 4, mask_row = ((w + 31) / 32) * 4;
    int colours = bits == 8 ? 256 : 0;
    Bytes out;
    put32(out, 40);
    put32(out, w);
    put32(out, 2 * h);
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, (row + mask_row) * h);
    put32(out, 0);
    put32(out, 0);
    put32(out, colours);
    put32(out, 0);
    for (int i = 0; i < colours; ++i) {
        // Entries after the first are greys that no pixel uses, since every 8-bit pixel is written
        // as index 0.
        uint32_t c = i == 0 ? rgb : static_cast<uint32_t>(i) * 0x010101;
        put8(out, c & 0xFF);
        put8(out, (c >> 8) & 0xFF);
        put8(out, (c >> 16) & 0xFF);
        put8(out, 0);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < row; ++x)
            put8(out, bits == 8 ? 0 : x < w * 3 ? (rgb >> (8 * (x % 3))) & 0xFF : 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < mask_row; ++x)
            put8(out, y == 0 && x == 0 ? 0x80 : 0);
    return out;
}

// A string is taken as hex and an object as a picture description. Null or anything else gives no
// bytes, which callers store as a size of 0.
inline Bytes blob(const json& j)
{
    if (j.is_string())
        return from_hex(j.get<std::string>());
    if (j.is_object())
        return bitmap_file(j);
    return {};
}

// An icon blob (kind 18): an icon DIB from its description, else the bytes given.
inline Bytes icon_blob(const json& j)
{
    return j.is_object() ? icon_dib(j) : blob(j);
}

// Unlike num, a key that is present with null returns that null rather than the fallback; put_text
// and put_list both treat it as empty.
inline json field(const json& r, const char* key, json fallback = json())
{
    return r.contains(key) ? r[key] : fallback;
}

// The fields of one record after {length, id}; version gates which fields exist.
inline void put_record_body(Bytes& b, int kind, const json& r, uint32_t v)
{
    const json none = json::array();
    switch (kind) {
    case 3: case 4:
        put_text(b, field(r, "name"));
        put8(b, num(r, "value_type"));
        put16(b, num(r, "default"));
        put16(b, num(r, "size_range"));
        put_words(b, field(r, "items", none));
        put_words(b, field(r, "rules7", none));
        put_words(b, field(r, "rules8", none));
        put16(b, num(r, "icon"));
        if (v >= 1024)
            put_text(b, field(r, "text2"));
        // This byte depends on the source having the key, not on the version, so the body is one
        // byte longer for such records.
        if (r.contains("list_kind"))
            put8(b, num(r, "list_kind"));
        break;
    case 13: case 14:
        put_text(b, field(r, "name"));
        put16(b, num(r, "target_kind"));
        put16(b, num(r, "target"));
        put16(b, num(r, "size_range"));
        put_words(b, field(r, "rules7", none));
        put_words(b, field(r, "rules8", none));
        put_value(b, field(r, "value"));
        put16(b, num(r, "icon"));
        break;
    case 5: case 6:
        put_text(b, field(r, "name"));
        put16(b, num(r, "size"));
        put16(b, num(r, "value"));
        put_words(b, field(r, "list1", none));
        put_words(b, field(r, "list2", none));
        if (v >= 512)
            put8(b, num(r, "byte6"));
        if (v >= 1024)
            put_text(b, field(r, "text2"));
        break;
    case 7: case 8:
        put_term(b, field(r, "term", json::object()));
        put16(b, num(r, "flags"));
        put_text(b, field(r, "message"));
        put_conditions(b, r);
        put_list(b, field(r, "assignments", none), put_term);
        break;
    case 9:
        put_conditions(b, r);
        // The three numbers have no fallback: the record must have "picture" with at least three
        // entries.
        for (int i = 0; i < 3; ++i)
            put16(b, r["picture"][i].get<int>());
        break;
    case 10:
        put_text(b, field(r, "name"));
        put8(b, num(r, "byte2"));
        put16(b, num(r, "size"));
        put16(b, num(r, "size3"));
        put16(b, num(r, "margins"));
        put16(b, num(r, "field6"));
        put16(b, num(r, "field7"));
        if (v >= 512) {
            put8(b, num(r, "byte8"));
            put16(b, num(r, "size4"));
        }
        if (v >= 1280)
            put16(b, num(r, "flags"));
        break;
    case 11: {
        put_text(b, field(r, "name"));
        put_text(b, field(r, "text2"));
        for (const char* key : {"strings1", "strings2"}) {
            json list = field(r, key, none);
            put16(b, static_cast<uint32_t>(list.size()));
            // The file wants the count, then all lengths, then all texts, so every string is
            // encoded before anything is written. "A" and "BC" give 02 00, 01 00, 02 00, BE, BD
            // BC.
            std::vector<Bytes> encoded;
            for (auto& s : list)
                encoded.push_back(encode_string(s));
            for (auto& e : encoded)
                put16(b, static_cast<uint32_t>(e.size()));
            for (auto& e : encoded)
                put_bytes(b, e);
        }
        Bytes skipped = from_hex(r.value("skipped", std::string()));
        put16(b, static_cast<uint32_t>(skipped.size()));
        put_bytes(b, skipped);
        Bytes payload = device_font_payload(r);
        // The font data has a 32-bit length, while the skipped bytes just before it have a 16-bit
        // one.
        put32(b, static_cast<uint32_t>(payload.size()));
        put_bytes(b, payload);
        put16(b, num(r, "value7"));
        if (v >= 1024) {
            json entries = field(r, "entries", none);
            put16(b, static_cast<uint32_t>(entries.size()));
            for (auto& e : entries)
                put_value(b, e);
        }
        break;
    }
    case 12: {
        put8(b, num(r, "picture_kind", 1));
        put16(b, num(r, "attr1"));
        put16(b, num(r, "attr2"));
        Bytes skipped = from_hex(r.value("skipped", std::string()));
        put16(b, static_cast<uint32_t>(skipped.size()));
        put_bytes(b, skipped);
        Bytes bitmap = blob(field(r, "bitmap"));
        put32(b, static_cast<uint32_t>(bitmap.size()));
        put_bytes(b, bitmap);
        break;
    }
    case 15:
        put16(b, num(r, "func"));
        put_conditions(b, r);
        put_text(b, field(r, "command"));
        put_text(b, field(r, "value"));
        if (v >= 1280)
            put16(b, num(r, "flags"));
        break;
    case 16: {
        put_conditions(b, r);
        put8(b, num(r, "byte2"));
        put8(b, num(r, "byte3"));
        Bytes data = from_hex(r.value("data", std::string()));
        put16(b, static_cast<uint32_t>(data.size()));
        put_bytes(b, data);
        break;
    }
    case 17:
        // Each key must hold a pair of numbers, as there is no fallback; the body is always eight
        // bytes.
        for (const char* key : {"a", "b"}) {
            put16(b, r[key][0].get<int>());
            put16(b, r[key][1].get<int>());
        }
        break;
    case 18: {
        Bytes data = icon_blob(field(r, "bitmap"));
        // Only 16 bits of length here, unlike the 32 for the picture in kind 12, so the icon must
        // stay below 65536 bytes. The default one has 872.
        put16(b, static_cast<uint32_t>(data.size()));
        put_bytes(b, data);
        break;
    }
    case 19:
        put_text(b, field(r, "name"));
        put8(b, num(r, "byte"));
        if (v >= 1024)
            put_text(b, field(r, "text2"));
        break;
    case 20: {
        int type = num(r, "type");
        // The element size defaults to one byte for type 1 and to four for other types, unless the
        // source sets it.
        int size = num(r, "size", type == 1 ? 1 : 4);
        json elements = field(r, "elements", none);
        put16(b, num(r, "field1"));
        put8(b, type);
        put16(b, size);
        put32(b, 0);
        put16(b, static_cast<uint32_t>(elements.size()));
        for (auto& e : elements) {
            auto n = static_cast<uint32_t>(e.get<int64_t>());
            // Writes each number in exactly size bytes. Bytes past the fourth are zero, so a
            // negative number is not sign-extended beyond 32 bits.
            for (int i = 0; i < size; ++i)
                put8(b, i < 4 ? (n >> (8 * i)) & 0xFF : 0);
        }
        break;
    }
    case 21: {
        put_text(b, field(r, "name"));
        put32(b, 0);
        json entries = field(r, "entries", none);
        put16(b, static_cast<uint32_t>(entries.size()));
        for (auto& e : entries) {
            put16(b, num(e, "func"));
            put_value(b, e["value"]);
        }
        break;
    }
    case 22:
        put16(b, num(r, "field1"));
        put16(b, num(r, "field2"));
        put8(b, num(r, "value_type"));
        put16(b, num(r, "value_length"));
        put8(b, num(r, "byte5"));
        put16(b, num(r, "field6"));
        put16(b, num(r, "field7"));
        put_list(b, field(r, "strings", none), [](Bytes& o, const json& s) { put_text(o, s); });
        put_list(b, field(r, "values", none), [](Bytes& o, const json& x) { put_value(o, x); });
        break;
    case 23:
        put_conditions(b, r);
        put_list(b, field(r, "triples", none), [](Bytes& o, const json& t) {
            for (int i = 0; i < 3; ++i)
                put16(o, t[i].get<int>());
        });
        break;
    // Every kind in kind_order has a case above, so compile does not get here. A new kind needs a
    // case here as well as a slot there.
    default:
        throw std::runtime_error("unknown record kind " + std::to_string(kind));
    }
}

// Info items 1 to 41 in the shape the reader's table gives them.
inline Bytes info_block(const json& info)
{
    Bytes items;
    for (WORD item = 1; item < DDD_INFO_ITEM_COUNT; ++item) {
        const DddInfoItemShape& shape = ddd_info_items[item];
        json value = info.contains(std::to_string(item)) ? info[std::to_string(item)] : json();
        // A count of 0 in the shape marks a list of variable length, whose array is used as it is.
        // For any other count the whole value is wrapped as one element, so an array there reaches
        // the loop in one piece.
        json elements = value.is_array() && (shape.count == 0) ? value : json::array({value});
        if (shape.count == 0) {
            // A missing list is written as a count of 0; without this it would become a list with
            // one empty element.
            if (value.is_null())
                elements = json::array();
            put16(items, static_cast<uint32_t>(elements.size()));
        }
        for (auto& e : elements) {
            if (shape.element_size == 0) {
                // An array inside a variable-size item is taken as raw byte values, and anything
                // else is encoded as a string.
                Bytes stored = e.is_array() ? Bytes(e.begin(), e.end()) : encode_string(e);
                put16(items, static_cast<uint32_t>(stored.size()));
                put_bytes(items, stored);
            } else {
                // A missing number is written as zero at its full width, so the items after it
                // stay in place.
                auto n = e.is_null() ? 0u : static_cast<uint32_t>(e.get<int64_t>());
                for (int i = 0; i < shape.element_size; ++i)
                    put8(items, (n >> (8 * i)) & 0xFF);
            }
        }
    }
    return items;
}

inline void put_field(Bytes& file, size_t at, size_t size, const Bytes& text)
{
    // Text as long as the field is refused, so at least one zero byte always ends it. This relies
    // on the caller having zeroed the field.
    if (text.size() >= size)
        throw std::runtime_error("header text too long for its field");
    for (size_t i = 0; i < text.size() && i + 1 < size; ++i)
        file[at + i] = text[i];
}

// A data module of string resources from {"id": "text", ...}.
inline std::string string_module(const json& strings)
{
    std::vector<win32::ResourceItem> items;
    for (auto& [id, text] : strings.items()) {
        win32::ResourceItem item;
        item.type = win32::kResourceTypeString;
        // The id must start with a number, as stoul throws otherwise.
        item.name = static_cast<DWORD>(std::stoul(id));
        // The text is stored as UTF-16, low byte first, with neither a length nor a terminator
        // added here.
        for (char16_t c : win32::utf8_to_wide(text.get<std::string>())) {
            item.data.push_back(static_cast<BYTE>(c & 0xFF));
            item.data.push_back(static_cast<BYTE>(c >> 8));
        }
        items.push_back(std::move(item));
    }
    return win32::resource_table_build(items);
}

// Slot order of the record kinds in the directory.
inline const int kind_order[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};

// Compiles a model description. Records marked "from_base" name a record of the base file,
// whose offsets come from the base's own compilation.
inline Output compile(const json& model, const OffsetMap* base_offsets = nullptr)
{
    Output out;
    Bytes& file = out.file;
    file.assign(DDD_HEADER_SIZE, 0);
    put_field(file, 0, DDD_NAME_FIELD_SIZE, to_ansi(model.value("description", std::string())));
    put_field(file, DDD_VERSION_TEXT_OFFSET, DDD_VERSION_TEXT_SIZE, to_ansi(model.value("version", std::string())));
    auto format = model.value("format", 0u);
    // The format number is stored high byte first, unlike the other numbers written here: 1280
    // becomes 00 00 05 00.
    for (int i = 0; i < 4; ++i)
        file[DDD_FORMAT_OFFSET + i] = static_cast<uint8_t>(format >> (8 * (3 - i)));
    put_field(file, DDD_MODEL_NAME_OFFSET, DDD_NAME_FIELD_SIZE, to_ansi(model.value("model", std::string())));
    put_field(file, DDD_BASE_NAME_OFFSET, DDD_NAME_FIELD_SIZE, to_ansi(model.value("base", std::string())));

    Bytes items = info_block(model.value("info", json::object()));
    put32(file, static_cast<uint32_t>(items.size()));
    put_bytes(file, items);

    // This copy must live until the end of the function, because the pending entries point into
    // it.
    const json records = model.value("records", json::object());
    size_t directory = file.size();
    // Reserves 6 bytes and then 7 for each of the 21 slots, 153 in all. The 21 here and in the
    // loop below must match the length of kind_order.
    file.resize(directory + 6 + 7 * 21, 0);
    // Sections first, each followed by nothing: record offsets are patched once records are placed.
    struct Pending {
        // An index rather than a pointer, because the buffer may move as it grows.
        size_t entry_at;
        int kind;
        const json* record;
    };
    std::vector<Pending> pending;
    for (int slot = 0; slot < 21; ++slot) {
        int kind = kind_order[slot];
        std::string key = std::to_string(kind);
        const json* list = records.contains(key) ? &records[key] : nullptr;
        size_t section = file.size();
        // A slot's offset is at byte 3 of its 7-byte entry, so slot 0 is patched at directory + 9
        // and slot 1 at directory + 16.
        set32(file, directory + 6 + 7 * slot + 3, static_cast<uint32_t>(section));
        put32(file, 0);
        // A kind without records still gets a six-byte section with a count of 0, so every slot
        // points to a section.
        put16(file, list ? static_cast<uint32_t>(list->size()) : 0);
        if (!list)
            continue;
        for (auto& r : *list) {
            // Notes where the entry starts before it is written. Each entry has a source byte, a
            // two-byte id and a four-byte offset, zero until the second loop fills it in.
            pending.push_back({file.size(), kind, &r});
            put8(file, r.value("from_base", false) ? DDD_SOURCE_BASE : DDD_SOURCE_PRIMARY);
            put16(file, num(r, "id"));
            put32(file, 0);
        }
    }
    for (auto& p : pending) {
        const json& r = *p.record;
        uint32_t offset = 0;
        if (r.value("from_base", false)) {
            // An offset given in the source wins over the one from the base's compilation, so such
            // a record can be compiled without base_offsets. With neither, the compilation stops.
            if (r.contains("base_offset"))
                offset = r["base_offset"].get<uint32_t>();
            else if (base_offsets && base_offsets->count({p.kind, num(r, "id")}))
                offset = base_offsets->at({p.kind, num(r, "id")});
            else
                throw std::runtime_error("base record " + std::to_string(p.kind) + "/" + std::to_string(num(r, "id")) +
                                         " not in the base file");
        } else {
            offset = static_cast<uint32_t>(file.size());
            Bytes body;
            put_record_body(body, p.kind, r, format);
            // The length counts itself and the id as well as the body: a kind 17 record with its
            // 8-byte body stores 14.
            put32(file, static_cast<uint32_t>(6 + body.size()));
            put16(file, num(r, "id"));
            put_bytes(file, body);
            out.offsets[{p.kind, num(r, "id")}] = offset;
        }
        // The offset is a position in this file for the model's own records and in the base file
        // for the others; the source byte just before the id tells which.
        set32(file, p.entry_at + 3, offset);
    }
    return out;
}

}  // namespace ddd_writer
