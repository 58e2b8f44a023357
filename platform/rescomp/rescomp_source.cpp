// Parsing resource sources and writing the embedded form.
#include "rescomp_source.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/ui/dialog.h"
#include "platform/setup/version_block.h"
#include "platform/ui/dialog_template.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/icon_resource.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr DWORD kResourceTypeAccelerator = 9;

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
    // A dialog-unit coordinate or size.
    bool coordinate(SHORT& value)
    {
        skip_blanks();
        const bool negative = at < line.size() && line[at] == '-';
        if (negative)
            ++at;
        unsigned long magnitude = 0;
        if (!number(magnitude, 0x7FFF))
            return false;
        value = static_cast<SHORT>(negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude));
        return true;
    }
    // Flags joined by '|': names or numbers, each optionally "~" to take it away.
    bool flags(DWORD& set, DWORD& cleared, std::string& error)
    {
        const std::string w = word();
        if (w.empty()) {
            error = "expected flags";
            return false;
        }
        std::size_t start = 0;
        while (start <= w.size()) {
            std::size_t end = w.find('|', start);
            if (end == std::string::npos)
                end = w.size();
            std::string piece = w.substr(start, end - start);
            const bool take_away = !piece.empty() && piece[0] == '~';
            if (take_away)
                piece.erase(0, 1);
            DWORD value = 0;
            std::string digits = piece;
            Cursor c{digits};
            unsigned long n = 0;
            if (!piece.empty() && piece[0] >= '0' && piece[0] <= '9') {
                if (!c.number(n, 0xFFFFFFFFul) || !c.done()) {
                    error = "bad flag number '" + piece + "'";
                    return false;
                }
                value = static_cast<DWORD>(n);
            } else if (!ui::style_value(piece, value)) {
                error = "unknown flag '" + piece + "'";
                return false;
            }
            (take_away ? cleared : set) |= value;
            start = end + 1;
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


// "style <flags>" or "exstyle <flags>", set on top of what the styles hold; false with no
// error for another option.
bool style_option(Cursor& c, const std::string& option, DWORD& style, DWORD& ex_style, std::string& error)
{
    if (option != "style" && option != "exstyle")
        return false;
    DWORD& target = option == "style" ? style : ex_style;
    DWORD cleared = 0;
    if (!c.flags(target, cleared, error))
        return false;
    target &= ~cleared;
    return true;
}

// "dialog <name> <x> <y> <cx> <cy>" and its options.
bool parse_dialog(Cursor& c, unsigned long& name, ui::DialogTemplate& dialog, std::string& error)
{
    if (!c.number(name, 0xFFFF)) {
        error = "expected a dialog name from 0 to 65535";
        return false;
    }
    if (!c.coordinate(dialog.x) || !c.coordinate(dialog.y) || !c.coordinate(dialog.cx) || !c.coordinate(dialog.cy)) {
        error = "expected the dialog's x, y, width and height";
        return false;
    }
    while (!c.done()) {
        const std::string option = c.word();
        unsigned long points = 0;
        if (option == "class") {
            if (!c.quoted(dialog.class_name, error))
                return false;
            if (dialog.class_name.empty()) {
                error = "a dialog class needs a name";
                return false;
            }
        } else if (option == "caption") {
            if (!c.quoted(dialog.caption, error))
                return false;
        } else if (option == "font") {
            if (!c.number(points, 0xFFFF) || !c.quoted(dialog.font, error)) {
                error = error.empty() ? "expected a font size and face" : error;
                return false;
            }
            dialog.point_size = static_cast<WORD>(points);
            dialog.style |= DS_SETFONT;
        } else if (!style_option(c, option, dialog.style, dialog.ex_style, error)) {
            if (error.empty())
                error = "unknown dialog option '" + option + "'";
            return false;
        }
    }
    return true;
}

// "control <class> <id> "text" <x> <y> <cx> <cy>" and its options.
bool parse_control(Cursor& c, ui::DialogControlTemplate& control, std::string& error)
{
    const std::string class_name = c.word();
    unsigned long id = 0;
    if (class_name.empty() || !c.number(id, 0xFFFF)) {
        error = "expected a control class and an id from 0 to 65535";
        return false;
    }
    control.class_name = win32::utf8_to_wide(class_name);
    control.id = static_cast<DWORD>(id);
    if (!c.quoted(control.text, error))
        return false;
    if (!c.coordinate(control.x) || !c.coordinate(control.y) || !c.coordinate(control.cx) ||
        !c.coordinate(control.cy)) {
        error = "expected the control's x, y, width and height";
        return false;
    }
    control.style = WS_CHILD | WS_VISIBLE;
    while (!c.done()) {
        const std::string option = c.word();
        if (!style_option(c, option, control.style, control.ex_style, error)) {
            if (error.empty())
                error = "unknown control option '" + option + "'";
            return false;
        }
    }
    return true;
}

// The bytes of a file named by a source: in its folder, else in the first search folder that has it.
bool read_named_file(const std::u16string& name, const std::string& base_dir, const std::vector<std::string>& search_dirs,
                     std::vector<BYTE>& out, std::string& error)
{
    std::vector<std::string> folders{base_dir};
    folders.insert(folders.end(), search_dirs.begin(), search_dirs.end());
    for (const std::string& folder : folders) {
        std::ifstream in(folder + "/" + win32::wide_to_utf8(name), std::ios::binary);
        if (!in)
            continue;
        out.assign(std::istreambuf_iterator<char>(in), {});
        return true;
    }
    error = "cannot read " + base_dir + "/" + win32::wide_to_utf8(name);
    return false;
}

// The packed DIB of a .bmp file: its info header and colour table, then its rows, which the
// file may place further on. False, with the reason, for a file that is not a whole bitmap.
bool bitmap_file_dib(const std::vector<BYTE>& file, std::vector<BYTE>& out, std::string& error)
{
    constexpr std::size_t kFileHead = 14;
    auto u32 = [&](std::size_t at) { return load32(file.data() + at); };
    if (file.size() < kFileHead + 40 || file[0] != 'B' || file[1] != 'M') {
        error = "not a bitmap file";
        return false;
    }
    const DWORD bits_at = u32(10), header = u32(kFileHead);
    const WORD bit_count = load16(file.data() + kFileHead + 14);
    const DWORD compression = u32(kFileHead + 16), used = u32(kFileHead + 32);
    std::size_t colours = used;
    if (colours == 0 && bit_count <= 8)
        colours = std::size_t{1} << bit_count;
    std::size_t table = colours * 4 + (compression == 3 && header == 40 ? 12 : 0);
    if (header < 40 || colours > 256 || kFileHead + header + table > bits_at || bits_at >= file.size()) {
        error = "the bitmap file's header, colours or rows lie outside it";
        return false;
    }
    out.assign(file.begin() + kFileHead, file.begin() + static_cast<long>(kFileHead + header + table));
    out.insert(out.end(), file.begin() + bits_at, file.end());
    return true;
}

// Flags of an accelerator entry (the table's 8-byte entries; 0x80 marks the last).
struct AcceleratorFlag {
    const char* name;
    BYTE value;
};
static const AcceleratorFlag kAcceleratorFlags[] = {
    {"VIRTKEY", 0x01}, {"NOINVERT", 0x02}, {"SHIFT", 0x04}, {"CONTROL", 0x08}, {"ALT", 0x10},
};
// Virtual keys a source may name.
struct VirtualKeyName {
    const char* name;
    WORD key;
};
static const VirtualKeyName kVirtualKeys[] = {
    {"VK_BACK", 0x08},  {"VK_TAB", 0x09},     {"VK_RETURN", 0x0D}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20},
    {"VK_PRIOR", 0x21}, {"VK_NEXT", 0x22},    {"VK_END", 0x23},    {"VK_HOME", 0x24},   {"VK_LEFT", 0x25},
    {"VK_UP", 0x26},    {"VK_RIGHT", 0x27},   {"VK_DOWN", 0x28},   {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
    {"VK_F1", 0x70},    {"VK_F2", 0x71},      {"VK_F3", 0x72},     {"VK_F4", 0x73},     {"VK_F5", 0x74},
    {"VK_F6", 0x75},    {"VK_F7", 0x76},      {"VK_F8", 0x77},     {"VK_F9", 0x78},     {"VK_F10", 0x79},
    {"VK_F11", 0x7A},   {"VK_F12", 0x7B},
};

// "key <key> <command> [flags]": the key a number, a VK_ name or a quoted character.
bool parse_accelerator_key(Cursor& c, std::vector<BYTE>& table, std::string& error)
{
    WORD key = 0;
    c.skip_blanks();
    if (c.at < c.line.size() && c.line[c.at] == '"') {
        std::u16string text;
        if (!c.quoted(text, error))
            return false;
        if (text.size() != 1) {
            error = "a quoted key is one character";
            return false;
        }
        key = static_cast<WORD>(text[0]);
    } else {
        const std::size_t start = c.at;
        const std::string w = c.word();
        bool named = false;
        for (const VirtualKeyName& v : kVirtualKeys)
            if (w == v.name) {
                key = v.key;
                named = true;
            }
        if (!named) {
            c.at = start;
            unsigned long n = 0;
            if (!c.number(n, 0xFFFF)) {
                error = "expected a key: a number, a VK_ name or a quoted character";
                return false;
            }
            key = static_cast<WORD>(n);
        }
    }
    unsigned long command = 0;
    if (!c.number(command, 0xFFFF)) {
        error = "expected a command id from 0 to 65535";
        return false;
    }
    BYTE flags = 0;
    if (!c.done()) {
        const std::string w = c.word();
        std::size_t start = 0;
        while (start <= w.size()) {
            std::size_t end = w.find('|', start);
            if (end == std::string::npos)
                end = w.size();
            const std::string piece = w.substr(start, end - start);
            bool known = false;
            for (const AcceleratorFlag& f : kAcceleratorFlags)
                if (piece == f.name) {
                    flags |= f.value;
                    known = true;
                }
            if (!known) {
                error = "unknown accelerator flag '" + piece + "'";
                return false;
            }
            start = end + 1;
        }
    }
    const BYTE entry[8] = {flags, 0, static_cast<BYTE>(key & 0xFF), static_cast<BYTE>(key >> 8),
                           static_cast<BYTE>(command & 0xFF), static_cast<BYTE>(command >> 8), 0, 0};
    table.insert(table.end(), entry, entry + 8);
    return true;
}

}  // namespace

RescompResult rescomp_parse(const std::string& text, const std::string& source_name, const std::string& base_dir,
                            const std::vector<std::string>& search_dirs)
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
    bool in_dialog = false;
    bool in_accelerator = false;
    std::vector<BYTE> accelerator_table;
    DWORD language = 0;
    int dialog_line = 0;
    DWORD next_picture = 1;
    unsigned long dialog_name = 0;
    ui::DialogTemplate dialog;
    while (std::getline(lines, line)) {
        ++number;
        Cursor c{line};
        if (c.done() || line[c.at] == '#')
            continue;
        const std::string kind = c.word();
        win32::ResourceItem item;
        unsigned long type = 0, name = 0;
        std::string error;
        if (in_dialog && kind != "control" && kind != "end")
            return fail("expected a control or the end of dialog " + std::to_string(dialog_name));
        if (in_accelerator && kind != "key" && kind != "end")
            return fail("expected a key or the end of accelerator table " + std::to_string(dialog_name));
        if (kind == "language") {
            unsigned long id = 0;
            if (!c.number(id, 0xFFFF) || !c.done())
                return fail("expected a language id from 0 to 65535");
            language = static_cast<DWORD>(id);
            continue;
        }
        if (kind == "accelerator") {
            if (!c.number(dialog_name, 0xFFFF) || !c.done())
                return fail("expected an accelerator table name from 0 to 65535");
            accelerator_table.clear();
            in_accelerator = true;
            dialog_line = number;
            continue;
        }
        if (kind == "key") {
            if (!in_accelerator)
                return fail("a key outside an accelerator table");
            if (!parse_accelerator_key(c, accelerator_table, error))
                return fail(error);
            if (!c.done())
                return fail("unexpected text after the item");
            continue;
        }
        if (kind == "dialog") {
            dialog = ui::DialogTemplate{};
            if (!parse_dialog(c, dialog_name, dialog, error))
                return fail(error);
            in_dialog = true;
            dialog_line = number;
            continue;
        }
        if (kind == "control") {
            if (!in_dialog)
                return fail("a control outside a dialog");
            ui::DialogControlTemplate control;
            if (!parse_control(c, control, error))
                return fail(error);
            dialog.controls.push_back(std::move(control));
            continue;
        }
        if (kind == "end" && in_accelerator) {
            if (accelerator_table.empty())
                return fail("accelerator table " + std::to_string(dialog_name) + " has no key");
            in_accelerator = false;
            accelerator_table[accelerator_table.size() - 8] |= 0x80;
            item.type = kResourceTypeAccelerator;
            item.name = static_cast<DWORD>(dialog_name);
            item.data = accelerator_table;
        } else if (kind == "end") {
            if (!in_dialog)
                return fail("an end outside a dialog or an accelerator table");
            in_dialog = false;
            item.type = ui::kResourceTypeDialog;
            item.name = static_cast<DWORD>(dialog_name);
            item.data = ui::dialog_template_build(dialog);
        } else if (kind == "string") {
            std::u16string value;
            if (!c.number(name, 0xFFFF))
                return fail("expected a string id from 0 to 65535");
            if (!c.quoted(value, error))
                return fail(error);
            item = win32::resource_string_item(static_cast<DWORD>(name), value);
        } else if (kind == "binary") {
            if (!c.number(type, 0xFFFF) || !c.number(name, 0xFFFF))
                return fail("expected a type and a name from 0 to 65535");
            if (type == win32::kResourceTypeString)
                return fail("type 6 holds strings; use a string line");
            if (type == ui::kResourceTypeDialog)
                return fail("type 5 holds dialogs; use a dialog block");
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
                if (!read_named_file(value, base_dir, search_dirs, item.data, error))
                    return fail(error);
            } else {
                return fail("expected hex or file");
            }
        } else if (kind == "icon") {
            std::u16string path;
            std::vector<BYTE> file;
            std::vector<win32::ResourceItem> made;
            if (!c.number(name, 0xFFFF))
                return fail("expected an icon id from 0 to 65535");
            if (!c.quoted(path, error) || !read_named_file(path, base_dir, search_dirs, file, error) ||
                !win32::icon_file_resources(file, static_cast<DWORD>(name), next_picture, made, error))
                return fail(error);
            if (!c.done())
                return fail("unexpected text after the item");
            // The pictures first, then the directory: the last one is this item.
            item = std::move(made.back());
            made.pop_back();
            for (win32::ResourceItem& picture : made) {
                for (const win32::ResourceItem& seen : result.items)
                    if (seen.type == picture.type && seen.name == picture.name)
                        return fail("icon picture " + std::to_string(picture.name) + " is given twice");
                result.items.push_back(std::move(picture));
            }
        } else if (kind == "bitmaps") {
            // A run of numbered bitmap files: "%d" in the path stands for each id in turn.
            unsigned long last = 0;
            std::u16string pattern;
            if (!c.number(name, 0xFFFF) || !c.number(last, 0xFFFF) || last < name)
                return fail("expected a first and a last bitmap id from 0 to 65535");
            if (!c.quoted(pattern, error))
                return fail(error);
            const std::u16string mark = u"%d";
            const std::size_t at = pattern.find(mark);
            if (at == std::u16string::npos)
                return fail("the path of a run of bitmaps has no %d");
            for (unsigned long id = name; id <= last; ++id) {
                const std::string digits = std::to_string(id);
                std::u16string path = pattern;
                path.replace(at, mark.size(), std::u16string(digits.begin(), digits.end()));
                std::vector<BYTE> file;
                win32::ResourceItem picture;
                if (!read_named_file(path, base_dir, search_dirs, file, error) ||
                    !bitmap_file_dib(file, picture.data, error))
                    return fail(error);
                picture.type = win32::kResourceTypeBitmap;
                picture.name = static_cast<DWORD>(id);
                if (id == last) {
                    item = std::move(picture);
                    break;
                }
                for (const win32::ResourceItem& seen : result.items)
                    if (seen.type == picture.type && seen.name == picture.name)
                        return fail("type 2 name " + std::to_string(id) + " is given twice");
                result.items.push_back(std::move(picture));
            }
        } else if (kind == "bitmap") {
            std::u16string path;
            std::vector<BYTE> file;
            if (!c.number(name, 0xFFFF))
                return fail("expected a bitmap id from 0 to 65535");
            if (!c.quoted(path, error) || !read_named_file(path, base_dir, search_dirs, file, error) ||
                !bitmap_file_dib(file, item.data, error))
                return fail(error);
            item.type = win32::kResourceTypeBitmap;
            item.name = static_cast<DWORD>(name);
        } else if (kind == "version") {
            // version "<FileVersion>" [language <id>] [codepage <id>]
            std::u16string text;
            if (!c.quoted(text, error))
                return fail(error);
            VersionDeclaration declaration;
            declaration.file_version = win32::wide_to_utf8(text);
            for (std::string option = c.word(); !option.empty(); option = c.word()) {
                unsigned long value = 0;
                if ((option != "language" && option != "codepage") || !c.number(value, 0xFFFF))
                    return fail("expected language or codepage and a number up to 65535");
                (option == "language" ? declaration.language : declaration.code_page) = static_cast<WORD>(value);
            }
            item.type = kResourceTypeVersion;
            item.name = kVersionResourceName;
            item.data = version_block_build(declaration);
        } else {
            return fail("unknown item kind '" + kind + "'");
        }
        if (!c.done())
            return fail("unexpected text after the item");
        item.language = language;
        for (const win32::ResourceItem& seen : result.items)
            if (seen.type == item.type && seen.name == item.name && seen.language == item.language)
                return fail("type " + std::to_string(item.type) + " name " + std::to_string(item.name) +
                            (language != 0 ? " language " + std::to_string(language) : std::string()) +
                            " is given twice");
        result.items.push_back(std::move(item));
    }
    if (in_accelerator) {
        number = dialog_line;
        return fail("accelerator table " + std::to_string(dialog_name) + " has no end");
    }
    if (in_dialog) {
        number = dialog_line;
        return fail("dialog " + std::to_string(dialog_name) + " has no end");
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
    // The version block again in a section of its own, where the version functions read it
    // from the file without loading the module.
    win32::ResourceTable table;
    const auto* bytes = reinterpret_cast<const BYTE*>(container.data());
    if (win32::resource_table_parse(bytes, container.size(), table))
        if (const ResourceTableEntry* entry = win32::resource_table_find(table, kResourceTypeVersion, kVersionResourceName)) {
            out += "__attribute__((section(\"" + std::string(kVersionSectionName) +
                   "\"), used, aligned(4))) static const unsigned char win32_module_version[] = {";
            for (DWORD i = 0; i < entry->size; ++i) {
                if (i % 16 == 0)
                    out += "\n   ";
                std::snprintf(buf, sizeof buf, " 0x%02x,", bytes[entry->offset + i]);
                out += buf;
            }
            out += "\n};\n";
        }
    return out;
}
