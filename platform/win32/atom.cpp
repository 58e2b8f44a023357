// The global atom table.
#include "platform/win32/atom.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr ATOM kFirstStringAtom = 0xC000;
constexpr std::size_t kMaxAtomName = 255;

struct AtomEntry {
    std::u16string name;
    int count = 0;
};

struct AtomTable {
    std::mutex lock;
    std::map<ATOM, AtomEntry> entries;
};

AtomTable& table()
{
    static AtomTable t;
    return t;
}

bool is_integer(LPCWSTR name)
{
    // An atom passed as a pointer has nothing above its low 16 bits. Null passes this test too, so
    // callers that must tell it apart check for it first.
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

// The atom of the name, or 0; the caller holds the lock.
ATOM find(AtomTable& t, std::u16string_view name)
{
    // The map is keyed by atom, so a name is found by walking the entries and comparing without
    // case.
    for (const auto& [atom, entry] : t.entries)
        if (win32::wide_compare_nocase(entry.name, name) == 0)
            return atom;
    return 0;
}

}  // namespace

extern "C" ATOM GlobalAddAtomW(LPCWSTR name)
{
    if (name != nullptr && is_integer(name)) {
        const ATOM value = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        if (value == 0 || value >= kFirstStringAtom) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return value;
    }
    // Measuring up to one character past the limit is enough to tell a name of 255 characters from
    // one that is too long.
    const std::size_t length = name != nullptr ? win32::wide_length_bounded(name, kMaxAtomName + 1) : 0;
    if (length == 0 || length > kMaxAtomName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    AtomTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::u16string_view text(name, length);
    if (ATOM existing = find(t, text)) {
        // The entry keeps the spelling of its first add; later adds in another case only raise the
        // count.
        ++t.entries[existing].count;
        return existing;
    }
    // The counter is wider than ATOM so that it can pass 0xFFFF and end the loop; a 16-bit one
    // would wrap to 0. The lowest free number wins, so a deleted atom's value is given out again.
    for (unsigned candidate = kFirstStringAtom; candidate <= 0xFFFF; ++candidate) {
        const ATOM atom = static_cast<ATOM>(candidate);
        if (t.entries.count(atom) == 0) {
            t.entries[atom] = AtomEntry{std::u16string(text), 1};
            return atom;
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

extern "C" ATOM GlobalFindAtomW(LPCWSTR name)
{
    // An integer atom answers its own value without a table lookup, and null answers 0 without
    // setting an error.
    if (name == nullptr || is_integer(name))
        return static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    AtomTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const ATOM atom = find(t, std::u16string_view(name, win32::wide_length_bounded(name, kMaxAtomName + 1)));
    if (atom == 0)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return atom;
}

extern "C" UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The name is copied out under the lock, because another thread may erase the entry once the
    // lock is released.
    std::u16string name;
    if (atom > 0 && atom < kFirstStringAtom) {
        // An integer atom has no entry, so its name is made from its number: atom 5 reads as "#5".
        name = u"#" + win32::utf8_to_wide(std::to_string(atom));
    } else {
        AtomTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto found = t.entries.find(atom);
        if (found == t.entries.end()) {
            buffer[0] = 0;
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        name = found->second.name;
    }
    // One place is kept for the terminator: a name of 4 characters in a buffer of 4 is cut to 3.
    const std::size_t copied = name.size() < static_cast<std::size_t>(size) ? name.size() : size - 1;
    name.copy(buffer, copied);
    buffer[copied] = 0;
    return static_cast<UINT>(copied);
}

extern "C" ATOM GlobalDeleteAtom(ATOM atom)
{
    if (atom < kFirstStringAtom)
        return 0;
    AtomTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto found = t.entries.find(atom);
    if (found == t.entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    // Each add needs its own delete; the entry goes only when the last one is taken back.
    if (--found->second.count <= 0)
        t.entries.erase(found);
    return 0;
}
