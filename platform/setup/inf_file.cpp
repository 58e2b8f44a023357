// The package INF reader: lines joined, comments cut, fields split and unquoted, strings
// substituted once every section is read.
#include "platform/setup/inf_file.h"

#include <strings.h>

#include "platform/win32/file_io.h"

namespace {

// Turns INF bytes into a SetupInf and answers lookups on it. setup_ParseInf gathers physical lines
// into one logical line, which either selects the current section or goes through split_line into
// that section. A second pass then replaces "%key%" in keys and fields, so a comma or quote inside
// a string's value can't split a field. The lookup functions return pointers into the SetupInf
// they are given, which hold while it lives unchanged. The limit below, 4194304 bytes, is checked
// before a file's text is allocated.
constexpr DWORD kInfFileLimit = 4u << 20;

// Compares by length first, so strncasecmp stays within both views, which need no terminator. The
// empty case is settled apart because an empty view may hold a null pointer.
bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

std::string_view trimmed(std::string_view text)
{
    // Once a first non-blank is found, the search for the last one can't fail. "  a b " gives
    // first 2 and last 4, so three characters, "a b".
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// One field as read: its text and whether any of it was quoted.
struct RawField {
    std::string text;
    bool quoted = false;
};

// Splits a logical line (comments not yet cut) into key and fields. A field keeps the blanks
// inside it; those outside quotes at its ends go.
void split_line(std::string_view line, SetupInfLine& out, bool& has_key)
{
    std::vector<RawField> fields(1);
    std::string key;
    has_key = false;
    bool in_quotes = false;
    // Blanks go into the text as they come, since a later character may make them inner ones. This
    // count says how many to take back when the field ends: "a b  ," holds "a b  " with trailing 2
    // and is cut to "a b".
    std::size_t trailing = 0;  // unquoted blanks at the end of the current field
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        RawField& f = fields.back();
        if (in_quotes) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                f.text += '"';
                ++i;
            } else if (c == '"') {
                in_quotes = false;
            } else {
                f.text += c;
            }
            // Quoted blanks belong to the value, so the count starts again behind them: "ab " in
            // quotes with two blanks after it loses those two and keeps its own.
            trailing = 0;
            continue;
        }
        if (c == ';')
            break;
        if (c == '"') {
            in_quotes = true;
            f.quoted = true;
            // An unquoted "=" ends the key while still in the first field and no key is set.
            // "a=b=c" gives key "a" and field "b=c"; "a,b=c" has no key and the fields "a" and
            // "b=c".
            trailing = 0;
        } else if (c == '=' && !has_key && fields.size() == 1) {
            f.text.resize(f.text.size() - trailing);
            key = f.text;
            has_key = true;
            fields.back() = RawField{};
            trailing = 0;
        } else if (c == ',') {
            f.text.resize(f.text.size() - trailing);
            fields.emplace_back();
            trailing = 0;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            if (!f.text.empty())  // leading blanks are dropped, trailing ones counted
                f.text += c, ++trailing;
        } else {
            f.text += c;
            trailing = 0;
        }
    }
    // The last field has no comma to end it, so its trailing blanks are cut here.
    fields.back().text.resize(fields.back().text.size() - trailing);
    out.key = key;
    out.fields.clear();
    for (RawField& f : fields)
        out.fields.push_back(std::move(f.text));
}

// "%key%" of [Strings] within a text; an unknown key stays as written.
std::string substituted(const std::string& text, const SetupInfSection* strings)
{
    if (text.find('%') == std::string::npos)
        return text;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" with no partner later in the text gives npos and is copied as it is, so "50%"
        // stays "50%".
        const std::size_t end = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        if (end == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string_view name(text.data() + i + 1, end - i - 1);
        // Two signs in a row enclose an empty name: in "100%%" i is 3 and end is 4, and one "%" is
        // written.
        if (name.empty()) {
            out += '%';
        } else if (const SetupInfLine* line = setup_InfLine(strings, name)) {
            out += line->fields.front();
        } else {
            out.append(text, i, end - i + 1);
        }
        // Goes on behind the closing "%". The inserted value is not scanned again, so a "%key%"
        // inside a string's value is left as text.
        i = end;
    }
    return out;
}

// Finds or appends a section. Appending may move the vector's elements, so a reference from an
// earlier call must not be used after a new one.
SetupInfSection& section_named(SetupInf& inf, std::string_view name)
{
    for (SetupInfSection& s : inf.sections)
        if (same_name(s.name, name))
            return s;
    inf.sections.push_back({std::string(name), {}});
    return inf.sections.back();
}

}  // namespace

SetupInf setup_ParseInf(std::string_view text)
{
    SetupInf inf;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    SetupInfSection* current = nullptr;
    std::string logical;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view physical = text.substr(at, end - at);
        at = end + 1;
        // The "\r" of a CRLF ending is trimmed here, so it doesn't hide a "\" at the end of the
        // line.
        const std::string_view body = trimmed(physical);
        // A continued line: "\" last, outside any comment.
        if (!body.empty() && body.back() == '\\' && body.find(';') == std::string_view::npos) {
            // Blanks before the "\" stay. "a = b, \" followed by "c" becomes "a = b, c", which
            // splits into two fields.
            if (logical.size() < kSetupInfLineLimit)
                logical.append(body.substr(0, body.size() - 1));
            continue;
        }
        logical.append(physical);
        if (logical.size() > kSetupInfLineLimit)
            logical.resize(kSetupInfLineLimit);
        const std::string_view line = trimmed(logical);
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            // A header without "]" takes the rest of the line as its name. For "[Sect] x" close is
            // 5, so four characters from position 1 are taken.
            const std::string_view name = trimmed(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            // Replaced at each header, so current doesn't outlive a move of the sections. Until
            // the first header it is null and lines are dropped.
            current = &section_named(inf, name);
        } else if (current != nullptr && !line.empty() && line.front() != ';' &&
                   current->lines.size() < kSetupInfSectionLines) {
            SetupInfLine parsed;
            bool has_key = false;
            split_line(line, parsed, has_key);
            // Drops a line that gave neither key nor text. "key=" stays, with one empty field.
            if (has_key || parsed.fields.size() > 1 || !parsed.fields.front().empty())
                current->lines.push_back(std::move(parsed));
        }
        logical.clear();
    }
    // Strings are substituted in every other section once [Strings] is whole.
    const SetupInfSection* strings_section = setup_InfSection(inf, "Strings");
    // Without [Strings] this is an empty section: unknown names stay as written, while "%%" still
    // turns into "%".
    const SetupInfSection strings = strings_section != nullptr ? *strings_section : SetupInfSection{};
    for (SetupInfSection& s : inf.sections) {
        if (same_name(s.name, "Strings"))
            continue;
        for (SetupInfLine& l : s.lines) {
            l.key = substituted(l.key, &strings);
            for (std::string& f : l.fields)
                f = substituted(f, &strings);
        }
    }
    return inf;
}

// inf is assigned after a full read, so on failure the caller's value is unchanged. An empty file
// skips ReadFile and succeeds with no sections.
bool setup_ReadInfFile(const std::string& path, SetupInf& inf)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size <= kInfFileLimit;
    std::string bytes(ok ? size : 0, '\0');
    DWORD read = 0;
    ok = ok && (size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size));
    CloseHandle(file);
    if (ok)
        inf = setup_ParseInf(bytes);
    return ok;
}

const SetupInfSection* setup_InfSection(const SetupInf& inf, std::string_view name)
{
    for (const SetupInfSection& s : inf.sections)
        if (same_name(s.name, name))
            return &s;
    return nullptr;
}

const SetupInfLine* setup_InfLine(const SetupInfSection* section, std::string_view key)
{
    if (section == nullptr)
        return nullptr;
    // Lines without a key are passed over, so asking for an empty key gives null. Of duplicate
    // keys the earlier line wins.
    for (const SetupInfLine& l : section->lines)
        if (!l.key.empty() && same_name(l.key, key))
            return &l;
    return nullptr;
}

std::string setup_InfValue(const SetupInfSection* section, std::string_view key, std::string_view fallback)
{
    const SetupInfLine* line = setup_InfLine(section, key);
    // front() needs no check, because split_line gives every line at least one field.
    return line != nullptr ? line->fields.front() : std::string(fallback);
}
