// INI files: read whole, looked up line by line, written back whole.
#include "platform/win32/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/byte_order.h"
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Serves INI reads and writes by loading the whole file into a list of text lines and scanning
// them with two parsers, one for section headers and one for "key=value" lines. Nothing is kept
// between calls: a read function loads, scans and copies the answer into the caller's buffer, cut
// to its size. A write function loads, builds a new line list and replaces the file with it, so
// comments and unknown lines outside the edited part survive. The encoding found on loading
// travels with the lines, so the file is written back in the same one. A file refused on loading
// must not be written.
enum class Encoding { ansi, utf8, utf16 };

// Far above any profile this package or its installer writes; a larger file is no profile.
constexpr off_t kLargestProfileBytes = 16 * 1024 * 1024;

// A missing file leaves `found` false and `refused` zero, which the write functions take as an
// empty profile to be created. A non-zero `refused` must stop a writer, since `lines` is then
// empty and saving it would wipe the file.
struct Profile {
    bool found = false;
    DWORD refused = 0;  // an existing file that is no profile: the error to report, never rewritten
    Encoding encoding = Encoding::ansi;
    std::vector<std::u16string> lines;
};

// Only a name without either kind of slash is put in the Windows folder: "win.ini" becomes
// "c:\Windows\win.ini", while ".\win.ini" goes to native_path as it is. Reading and writing both
// come through here, so they agree on the file.
std::string profile_path(LPCWSTR file_name)
{
    const std::u16string name = file_name;
    if (name.find_first_of(u"\\/") == std::u16string::npos)
        return win32::native_path(u"c:\\Windows\\" + name);
    return win32::native_path(name);
}

std::u16string decode(const std::string& bytes, Encoding& encoding)
{
    std::u16string text;
    // The bytes are compared as unsigned, because a plain char may be signed and 0xFF would then
    // never match.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        encoding = Encoding::utf16;
        // Starts behind the mark and takes whole pairs only; an odd last byte is dropped. Five
        // bytes FF FE 41 00 42 give the one character "A".
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(load16(reinterpret_cast<const BYTE*>(bytes.data() + i))));
        return text;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        encoding = Encoding::utf8;
        return win32::utf8_to_wide(bytes.substr(3));
    }
    encoding = Encoding::ansi;
    if (bytes.empty())
        return text;
    // The first call only measures, the second fills the buffer of that size. Empty input has
    // returned already, because MultiByteToWideChar fails for a length of zero.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

// Loads a profile in three steps: open and check the file, read its bytes up to the limit, then
// decode and split them into lines. `found` is set only after the last size check, so a refused
// file never looks like a found one.
Profile read_profile(LPCWSTR file_name)
{
    Profile p;
    const std::string path = profile_path(file_name);
    // Without blocking: a FIFO's open would wait for a writer. Only a regular file of a
    // profile's size is read, so that a device or a pipe is never read without end.
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return p;
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that is read below.
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || info.st_size > kLargestProfileBytes) {
        p.refused = regular ? ERROR_FILE_TOO_LARGE : ERROR_ACCESS_DENIED;
        close(fd);
        return p;
    }
    std::string bytes;
    char buf[8192];
    ssize_t n;
    // The size is tested again while reading, as a file can grow after fstat. The loop may pass
    // the limit by at most one buffer, which is enough for the test below to notice it.
    while (bytes.size() <= static_cast<std::size_t>(kLargestProfileBytes) && (n = read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<std::size_t>(n));
    close(fd);
    if (bytes.size() > static_cast<std::size_t>(kLargestProfileBytes)) {
        p.refused = ERROR_FILE_TOO_LARGE;
        return p;
    }
    p.found = true;
    const std::u16string text = decode(bytes, p.encoding);
    std::u16string line;
    // Lines end at "\n", and one "\r" before it is dropped, so both kinds of line ending read
    // alike. "a\r\n\r\nb" gives "a", an empty line and "b"; empty lines are kept so that a rewrite
    // preserves them.
    for (char16_t c : text) {
        if (c == u'\n') {
            if (!line.empty() && line.back() == u'\r')
                line.pop_back();
            p.lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // A last line without a line end still counts, but a file ending in "\n" gets no extra empty
    // line.
    if (!line.empty())
        p.lines.push_back(line);
    return p;
}

// The "\r" counts as a blank too, since one can be left on a last line that has no "\n". Text of
// blanks only gives an empty string, as both loops stop where a and b meet.
std::u16string trim(std::u16string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r'))
        --b;
    return std::u16string(s.substr(a, b - a));
}

// The section name of a "[name]" line, or false.
bool section_of(const std::u16string& line, std::u16string& name)
{
    const std::u16string t = trim(line);
    if (t.size() < 2 || t.front() != u'[')
        return false;
    // The first "]" closes the name and the rest of the line is ignored: "[ Fonts ] x" names
    // "Fonts". A "[" line without "]" is no header and is left for key_of to judge.
    const std::size_t close = t.find(u']');
    if (close == std::u16string::npos)
        return false;
    name = trim(std::u16string_view(t).substr(1, close - 1));
    return true;
}

// Splits a line at its first "=", so "path=a=b" gives the key "path" and the value "a=b". Comment
// lines starting with ";" and lines without "=" answer false and leave the outputs alone.
bool key_of(const std::u16string& line, std::u16string& key, std::u16string& value)
{
    const std::u16string t = trim(line);
    if (t.empty() || t[0] == u';')
        return false;
    const std::size_t eq = t.find(u'=');
    if (eq == std::u16string::npos)
        return false;
    key = trim(std::u16string_view(t).substr(0, eq));
    value = trim(std::u16string_view(t).substr(eq + 1));
    // The size test keeps a lone quote from being taken as both ends of a pair. Blanks were
    // trimmed before this, so those inside the quotes stay: "k = ' x '" gives " x " with its
    // blanks.
    if (value.size() >= 2 && ((value.front() == u'"' && value.back() == u'"') || (value.front() == u'\'' && value.back() == u'\'')))
        value = value.substr(1, value.size() - 2);
    return true;
}

// The one comparison used for section and key names, so reading and writing match names by the
// same case-blind rule.
bool same(std::u16string_view a, std::u16string_view b)
{
    return win32::wide_compare_nocase(a, b) == 0;
}

// Copies one value, cut to size - 1 characters.
DWORD copy_value(const std::u16string& value, LPWSTR out, DWORD size)
{
    // Size zero must leave before the subtraction below, as size - 1 would wrap to the largest
    // DWORD. For "hello" and size 4 the buffer gets "hel" and a zero, and the answer is 3.
    if (out == nullptr || size == 0)
        return 0;
    const std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// Copies a list of zero-ended items with a final zero, cut to size - 2 as Windows does.
DWORD copy_list(const std::vector<std::u16string>& items, LPWSTR out, DWORD size)
{
    if (out == nullptr || size == 0)
        return 0;
    // One character has room only for the final zero, and size - 2 further down would wrap.
    if (size == 1) {
        out[0] = 0;
        return 0;
    }
    std::u16string all;
    for (const std::u16string& item : items) {
        all += item;
        all.push_back(0);
    }
    // The items "ab" and "c" make five characters with their zeros, and the final zero makes six.
    // With size 6 all fits and the answer is 5; with size 5 three characters are copied, two zeros
    // follow and the answer is 3.
    if (all.size() + 1 <= size) {
        std::memcpy(out, all.data(), all.size() * sizeof(WCHAR));
        out[all.size()] = 0;
        return static_cast<DWORD>(all.size() == 0 ? 0 : all.size());
    }
    std::memcpy(out, all.data(), (size - 2) * sizeof(WCHAR));
    out[size - 2] = 0;
    out[size - 1] = 0;
    return size - 2;
}

// Writes all lines back in the profile's encoding by way of a temporary file. The target is
// touched only by the final rename, so a failure before it leaves the old file whole.
bool write_profile(LPCWSTR file_name, const Profile& p)
{
    const std::string path = profile_path(file_name);
    if (path.empty())
        return false;
    // The folders are made first, because a profile may be the first file in its folder. A slash
    // at position 0 means the root directory, which needs no making.
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        win32::make_directories(path.substr(0, slash));
    std::u16string text;
    // Every line gets "\r\n", whatever ended it when it was read, and so does the last one.
    for (const std::u16string& line : p.lines)
        text += line + u"\r\n";
    std::string bytes;
    if (p.encoding == Encoding::utf16) {
        // The mark was stripped by decode and must go back in front, or the next read would take
        // the file for ANSI text. The low byte goes first, which is the order this mark announces.
        bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
    } else if (p.encoding == Encoding::utf8) {
        bytes = "\xEF\xBB\xBF" + win32::wide_to_utf8(text);
    } else if (!text.empty()) {
        const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        bytes.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        if (n > 0)
            WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    }
    // The temporary file lies beside the target because rename works only within one file system.
    // The process id keeps two processes from writing to the same temporary file.
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, so a cut file is never renamed over the good one.
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

// One scan serves three questions: a null section collects the section names, a null key the key
// names, and otherwise the first matching key ends the search. Sections of the same name are read
// as one, because the scan goes on after the first of them ends.
extern "C" DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out,
                                          DWORD size, LPCWSTR file_name)
{
    if (file_name == nullptr || out == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Profile p = read_profile(file_name);
    // The error is set but the call goes on with no lines, so the caller still gets its default or
    // an empty list.
    if (!p.found)
        SetLastError(p.refused ? p.refused : ERROR_FILE_NOT_FOUND);
    std::vector<std::u16string> names;
    std::u16string current, k, v;
    bool inside = false;
    for (const std::u16string& line : p.lines) {
        if (section_of(line, current)) {
            // The asked name is trimmed like the file's, so " " finds "[ ]".
            inside = section != nullptr && same(current, trim(section));
            if (section == nullptr)
                names.push_back(current);
            continue;
        }
        if (!inside || !key_of(line, k, v))
            continue;
        if (key == nullptr)
            names.push_back(k);
        else if (same(k, key))
            return copy_value(v, out, size);
    }
    // A list request never uses the default: a missing section gives an empty list and the answer
    // 0.
    if (section == nullptr || key == nullptr)
        return copy_list(names, out, size);
    // The default loses trailing blanks, as on Windows.
    std::u16string fallback = default_value != nullptr ? default_value : u"";
    while (!fallback.empty() && fallback.back() == u' ')
        fallback.pop_back();
    return copy_value(fallback, out, size);
}

// Returns the section's lines trimmed but otherwise as they stand, so quotes around values stay
// and a line without "=" is listed too. Comments and empty lines are left out.
extern "C" DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR file_name)
{
    if (section == nullptr || file_name == nullptr || out == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Profile p = read_profile(file_name);
    if (p.refused)
        SetLastError(p.refused);
    std::vector<std::u16string> lines;
    std::u16string current;
    bool inside = false;
    for (const std::u16string& line : p.lines) {
        if (section_of(line, current)) {
            inside = same(current, trim(section));
            continue;
        }
        const std::u16string t = trim(line);
        if (inside && !t.empty() && t[0] != u';')
            lines.push_back(t);
    }
    return copy_list(lines, out, size);
}

extern "C" DWORD GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR file_name)
{
    // The names are the null section's list, which that function already makes.
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, out, size, file_name);
}

extern "C" UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name)
{
    WCHAR buf[64];
    // An answer of 0 means a missing key or an empty value, and both give the default. A value
    // that has text but no leading digits gives 0 instead.
    if (GetPrivateProfileStringW(section, key, u"", buf, 64, file_name) == 0)
        return static_cast<UINT>(default_value);
    // Leading digits only, as Windows reads them, wrapping at 32 bits as it does; "0x"
    // prefixes are not hexadecimal here.
    UINT value = 0;
    int i = 0;
    const bool negative = buf[0] == u'-';
    if (negative || buf[0] == u'+')
        ++i;
    // "12px" gives 12. "-5" gathers 5 and is then subtracted from zero, giving 4294967291, the
    // unsigned form of -5.
    for (; buf[i] >= u'0' && buf[i] <= u'9'; ++i)
        value = value * 10 + static_cast<UINT>(buf[i] - u'0');
    return negative ? 0u - value : value;
}

// Copies the old lines to a new list and changes only what is asked for. `inside` follows the
// current section, `seen_section` tells whether a header must be added at the end, and `done`
// keeps the key from being written twice.
extern "C" BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file_name)
{
    if (section == nullptr && key == nullptr && value == nullptr)
        return TRUE;  // a flush: every write here reaches the file at once
    if (section == nullptr || file_name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Profile p = read_profile(file_name);
    if (p.refused) {
        // A pipe, a device or an outsized file is left as it is.
        SetLastError(p.refused);
        return FALSE;
    }
    std::vector<std::u16string> out;
    std::u16string current, k, v;
    bool inside = false, seen_section = false, done = false;
    for (const std::u16string& line : p.lines) {
        if (section_of(line, current)) {
            // The next header ends the section before the key was found, so the new line goes in
            // just above that header. Otherwise the key would land in the following section.
            if (inside && !done && key != nullptr && value != nullptr) {
                out.push_back(std::u16string(key) + u"=" + value);
                done = true;
            }
            inside = same(current, section);
            seen_section = seen_section || inside;
            if (inside && key == nullptr)
                continue;  // the section goes
            out.push_back(line);
            continue;
        }
        if (inside && key == nullptr)
            continue;
        // The first match is replaced in its place, and later lines with the same key are dropped
        // because `done` is set. With a null value no match is copied, which deletes the key.
        if (inside && key_of(line, k, v) && same(k, key)) {
            if (value != nullptr && !done)
                out.push_back(std::u16string(key) + u"=" + value);
            done = true;
            continue;
        }
        out.push_back(line);
    }
    // Reached when the section is missing or is the last one in the file. In the second case its
    // header is already in `out`, so only the key line is added.
    if (key != nullptr && value != nullptr && !done) {
        if (!seen_section)
            out.push_back(u"[" + std::u16string(section) + u"]");
        out.push_back(std::u16string(key) + u"=" + value);
    }
    p.lines = std::move(out);
    if (!write_profile(file_name, p)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR file_name)
{
    if (section == nullptr || file_name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lines == nullptr)
        return WritePrivateProfileStringW(section, nullptr, nullptr, file_name);
    std::vector<std::u16string> body;
    // Each step skips the item just stored and its zero, and the empty item ends the list: "a=1",
    // "b=2" and the final zero give two items.
    for (LPCWSTR at = lines; *at != 0; at += body.back().size() + 1)
        body.emplace_back(at);
    Profile p = read_profile(file_name);
    if (p.refused) {
        // A pipe, a device or an outsized file is left as it is.
        SetLastError(p.refused);
        return FALSE;
    }
    std::vector<std::u16string> out;
    std::u16string current;
    bool inside = false, written = false;
    for (const std::u16string& line : p.lines) {
        if (section_of(line, current)) {
            inside = same(current, section);
            // The new lines go right below the first header of that name. `inside` stays true for
            // a later one, so its old lines are skipped by the test further down.
            if (inside && written)
                continue;  // a second section of the name goes; its lines are replaced too
            out.push_back(line);
            if (inside) {
                out.insert(out.end(), body.begin(), body.end());
                written = true;
            }
            continue;
        }
        if (!inside)
            out.push_back(line);
    }
    if (!written) {
        out.push_back(u"[" + std::u16string(section) + u"]");
        out.insert(out.end(), body.begin(), body.end());
    }
    p.lines = std::move(out);
    if (!write_profile(file_name, p)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
