// ResolveShellTarget and OpenShellTarget.
#include "driver_ui/common/shell_targets.h"

#include <string>

#include "driver_core/base/runtime_module.h"
#include "platform/ui/shell.h"

namespace {

// Decides whether a text may be handed to the shell and opens it if so. ResolveShellTarget tries
// the text as a web address first and otherwise as a file below the driver directory; an empty
// string from the helpers means refusal. A web address passes through unchanged, while a file
// comes out as a full path with backslashes. OpenShellTarget passes on only the resolved text,
// never the caller's original.
constexpr int kDirectoryChars = 260;

WCHAR lower(WCHAR c)
{
    // Folds ASCII letters only, so other letters must match exactly when a path is compared with
    // the driver directory.
    return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c;
}

bool starts_with_nocase(const std::u16string& text, const std::u16string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

bool web_address(const std::u16string& text)
{
    std::size_t rest = 0;
    if (starts_with_nocase(text, u"http://"))
        rest = 7;
    else if (starts_with_nocase(text, u"https://"))
        rest = 8;
    else
        return false;
    if (text.size() <= rest || text[rest] == u'/')
        return false;
    for (WCHAR c : text)
        if (c <= 0x20 || c == 0x7F || c == u'"' || c == u'<' || c == u'>' || c == u'\\')
            return false;
    return true;
}

// Every part between backslashes a plain name: none empty, "." or "..", none with a
// character the file system reserves or a stream's colon.
bool plain_parts(const std::u16string& path)
{
    std::size_t start = 0;
    // `<=` lets the loop see an empty last part, so "a\" is refused: after "a" the start is 2,
    // equal to the size, and the part there is empty.
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos)
            end = path.size();
        const std::u16string part = path.substr(start, end - start);
        if (part.empty() || part == u"." || part == u"..")
            return false;
        for (WCHAR c : part)
            if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|')
                return false;
        start = end + 1;
    }
    return true;
}

// A path inside the driver directory as a drive path; empty when it is not one.
std::u16string driver_file(std::u16string path)
{
    // Slashes are turned first, because the prefix comparison and the split into parts know only
    // backslashes; "a/../b" is thus caught as well.
    for (WCHAR& c : path)
        if (c == u'/')
            c = u'\\';
    WCHAR directory[kDirectoryChars] = {};
    if (!GetModuleDirectory(directory, sizeof directory))
        return {};
    const std::u16string base = directory;  // ends with a backslash
    const bool drive = path.size() >= 2 && path[1] == u':';
    if (!drive) {
        // A leading backslash would mean a root or network path, so it is refused before the name
        // is joined to the base.
        if (path.empty() || path[0] == u'\\' || !plain_parts(path))
            return {};
        return base + path;
    }
    // Only what follows the base is split, since the drive's colon would fail plain_parts. The
    // directory itself, with nothing after it, is refused.
    if (!starts_with_nocase(path, base) || path.size() == base.size() || !plain_parts(path.substr(base.size())))
        return {};
    return path;
}

}  // namespace

int ResolveShellTarget(const WCHAR* target, WCHAR* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    out[0] = 0;
    if (target == nullptr || target[0] == 0)
        return 0;
    const std::u16string text = target;
    const std::u16string resolved = web_address(text) ? text : driver_file(text);
    // `>=` keeps one character for the terminator; a text that does not fit is refused, not cut.
    if (resolved.empty() || resolved.size() >= static_cast<std::size_t>(capacity))
        return 0;
    resolved.copy(out, resolved.size());
    out[resolved.size()] = 0;
    return 1;
}

INT_PTR OpenShellTarget(const WCHAR* target)
{
    WCHAR resolved[kDirectoryChars + 1024] = {};
    if (!ResolveShellTarget(target, resolved, static_cast<int>(sizeof resolved / sizeof resolved[0])))
        return 0;
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", resolved, u"", u"", SW_SHOW));
}
