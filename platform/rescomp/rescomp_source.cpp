// Parsing resource sources and writing the embedded form.
#include "rescomp_source.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/win32/wide_string.h"

namespace {

struct Cursor {
    const std::string& line;
    std::size_t at = 0;

    void skip_blanks()
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
    }
    bool done()
    {
        skip_blanks();
        return at >= line.size();
    }
    std::string word()
    {
        skip_blanks();
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' && line[at] != '"')
            ++at;
        return line.substr(start, at - start);
    }
    bool number(unsigned long& value, unsigned long max)
    {
        const std::string w = word();
        if (w.empty())
            return false;
        const bool hex = w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X');
        value = 0;
        for (std::size_t i = hex ? 2 : 0; i < w.size(); ++i) {
            const char c = w[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            if (value > max)
                return false;
        }
        return true;
    }
    // A double-quoted text with its escapes, as UTF-16.
    bool quoted(std::u16string& out, std::string& error)
    {
        skip_blanks();
        if (at >= line.size() || line[at] != '"') {
            error = "expected a quoted text";
            return false;
        }
        ++at;
        std::string utf8;
        auto flush = [&] {
            out += win32::utf8_to_wide(utf8);
            utf8.clear();
        };
        while (at < line.size() && line[at] != '"') {
            if (line[at] != '\\') {
                utf8.push_back(line[at++]);
                continue;
            }
            if (++at >= line.size())
                break;
            const char e = line[at++];
            switch (e) {
            case '\\': utf8.push_back('\\'); break;
            case '"': utf8.push_back('"'); break;
            case 'n': utf8.push_back('\n'); break;
            case 'r': utf8.push_back('\r'); break;
            case 't': utf8.push_back('\t'); break;
            case 'u': {
                if (line.size() - at < 4) {
                    error = "\\u needs four hexadecimal digits";
                    return false;
                }
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const char c = line[at++];
                    const int d = (c >= '0' && c <= '9') ? c - '0'
                                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                           : -1;
                    if (d < 0) {
                        error = "\\u needs four hexadecimal digits";
                        return false;
                    }
                    unit = static_cast<char16_t>(unit * 16 + d);
                }
                flush();
                out.push_back(unit);
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
            }
        }
        if (at >= line.size()) {
            error = "unterminated text";
            return false;
        }
        ++at;
        flush();
        return true;
    }
};

std::vector<BYTE> wide_bytes(const std::u16string& text)
{
    std::vector<BYTE> out;
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    return out;
}

bool hex_bytes(const std::u16string& text, std::vector<BYTE>& out)
{
    int high = -1;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        const int d = (c >= u'0' && c <= u'9') ? c - u'0'
                      : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                      : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                 : -1;
        if (d < 0)
            return false;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<BYTE>(high * 16 + d));
            high = -1;
        }
    }
    return high < 0;
}

}  // namespace

RescompResult rescomp_parse(const std::string& text, const std::string& source_name, const std::string& base_dir)
{
    RescompResult result;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        result.ok = false;
        result.error = source_name + ":" + std::to_string(number) + ": " + what;
        result.items.clear();
        return result;
    };
    while (std::getline(lines, line)) {
        ++number;
        Cursor c{line};
        if (c.done() || line[c.at] == '#')
            continue;
        const std::string kind = c.word();
        win32::ResourceItem item;
        unsigned long type = 0, name = 0;
        std::string error;
        if (kind == "string") {
            std::u16string value;
            if (!c.number(name, 0xFFFF))
                return fail("expected a string id from 0 to 65535");
            if (!c.quoted(value, error))
                return fail(error);
            item.type = win32::kResourceTypeString;
            item.name = static_cast<DWORD>(name);
            item.data = wide_bytes(value);
        } else if (kind == "binary") {
            if (!c.number(type, 0xFFFF) || !c.number(name, 0xFFFF))
                return fail("expected a type and a name from 0 to 65535");
            if (type == win32::kResourceTypeString)
                return fail("type 6 holds strings; use a string line");
            const std::string how = c.word();
            std::u16string value;
            if (!c.quoted(value, error))
                return fail(error);
            item.type = static_cast<DWORD>(type);
            item.name = static_cast<DWORD>(name);
            if (how == "hex") {
                if (!hex_bytes(value, item.data))
                    return fail("bad hexadecimal bytes");
            } else if (how == "file") {
                const std::string path = base_dir + "/" + win32::wide_to_utf8(value);
                std::ifstream in(path, std::ios::binary);
                if (!in)
                    return fail("cannot read " + path);
                item.data.assign(std::istreambuf_iterator<char>(in), {});
            } else {
                return fail("expected hex or file");
            }
        } else {
            return fail("unknown item kind '" + kind + "'");
        }
        if (!c.done())
            return fail("unexpected text after the item");
        for (const win32::ResourceItem& seen : result.items)
            if (seen.type == item.type && seen.name == item.name)
                return fail("type " + std::to_string(item.type) + " name " + std::to_string(item.name) +
                            " is given twice");
        result.items.push_back(std::move(item));
    }
    result.ok = true;
    return result;
}

std::string rescomp_embed_source(const std::string& container, const std::string& source_name)
{
    std::string out = "// Generated by rescomp from " + source_name + "; do not edit.\n";
    out += "extern \"C\" {\n";
    out += "__attribute__((visibility(\"default\"))) extern const unsigned char win32_module_resources[];\n";
    out += "__attribute__((visibility(\"default\"))) extern const unsigned long win32_module_resources_size;\n";
    out += "alignas(4) const unsigned char win32_module_resources[] = {";
    char buf[8];
    for (std::size_t i = 0; i < container.size(); ++i) {
        if (i % 16 == 0)
            out += "\n   ";
        std::snprintf(buf, sizeof buf, " 0x%02x,", static_cast<unsigned char>(container[i]));
        out += buf;
    }
    out += "\n};\n";
    out += "const unsigned long win32_module_resources_size = " + std::to_string(container.size()) + "UL;\n";
    out += "}\n";
    return out;
}
