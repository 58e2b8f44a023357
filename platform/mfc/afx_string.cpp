// CString's operations.
#include "platform/mfc/afx_string.h"

#include <cstdarg>

#include "platform/mfc/afx_app.h"
#include "platform/win32/resource.h"
#include "platform/win32/wsprintf.h"

namespace {

// Backs CString with a std::u16string and keeps the class library's conventions on top of it.
// Counts and start positions arrive as signed ints; the slicing methods pass them through
// clamp_index, so out-of-range values shorten the result instead of throwing, while the searches
// answer -1. Editing methods change the text in place and mostly return the object so calls can be
// chained. GetBuffer and ReleaseBuffer form a pair: between them the length may include padding.
bool is_blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Letters of ASCII and Latin-1, as the names and switches the programs compare.
char16_t upper(char16_t c)
{
    // Both ranges lie 0x20 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the division sign,
    // not a letter; 0xDF and 0xFF have no capital in Latin-1 and stay as they are.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

char16_t lower(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

std::size_t clamp_index(int index, std::size_t size)
{
    // Tested before the cast, since a negative int would turn into a huge size and clamp to the
    // end instead of 0.
    if (index < 0)
        return 0;
    return static_cast<std::size_t>(index) > size ? size : static_cast<std::size_t>(index);
}

}  // namespace

int CString::Find(LPCWSTR sub, int start) const
{
    // A start equal to the length is allowed: an empty `sub` is then found there.
    if (sub == nullptr || start < 0 || static_cast<std::size_t>(start) > text_.size())
        return -1;
    const std::size_t at = text_.find(sub, static_cast<std::size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(WCHAR ch, int start) const
{
    if (start < 0 || static_cast<std::size_t>(start) > text_.size())
        return -1;
    const std::size_t at = text_.find(ch, static_cast<std::size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(WCHAR ch) const
{
    const std::size_t at = text_.rfind(ch);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const
{
    return CString(text_.substr(0, clamp_index(count, text_.size())));
}

CString CString::Mid(int first) const
{
    return CString(text_.substr(clamp_index(first, text_.size())));
}

CString CString::Mid(int first, int count) const
{
    const std::size_t from = clamp_index(first, text_.size());
    // The count is clamped to what remains after `from`: Mid(3, 9) on a text of 5 gives 2
    // characters.
    return CString(text_.substr(from, clamp_index(count, text_.size() - from)));
}

CString CString::Right(int count) const
{
    const std::size_t n = clamp_index(count, text_.size());
    return CString(text_.substr(text_.size() - n));
}

CString& CString::MakeUpper()
{
    for (char16_t& c : text_)
        c = upper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char16_t& c : text_)
        c = lower(c);
    return *this;
}

CString& CString::TrimLeft()
{
    std::size_t n = 0;
    while (n < text_.size() && is_blank(text_[n]))
        ++n;
    text_.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!text_.empty() && is_blank(text_.back()))
        text_.pop_back();
    return *this;
}

CString& CString::Trim()
{
    // The right end goes first, so TrimLeft has fewer characters to shift down.
    return TrimRight().TrimLeft();
}

int CString::Replace(LPCWSTR old_text, LPCWSTR new_text)
{
    if (old_text == nullptr || *old_text == 0)
        return 0;
    // Copies, so arguments that point into this very text survive the edits below.
    const std::u16string from = old_text, to = new_text != nullptr ? new_text : u"";
    int count = 0;
    // The search resumes behind the inserted text, so a replacement holding the old text cannot
    // loop: "a" to "aa" turns "banana" into "baanaanaa", count 3.
    for (std::size_t at = text_.find(from); at != std::u16string::npos; at = text_.find(from, at + to.size())) {
        text_.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

int CString::Compare(LPCWSTR other) const
{
    const int r = text_.compare(other != nullptr ? other : u"");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCWSTR other) const
{
    CString a(*this), b(other);
    return a.MakeUpper().Compare(b.MakeUpper());
}

void CString::Format(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    text_ = win32::format_wide(format, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    LPCWSTR found = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text instead of
    // copying it. That text need not be terminated, so the returned length bounds the copy below.
    const int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&found), 0);
    if (length <= 0 || found == nullptr) {
        text_.clear();
        return FALSE;
    }
    text_.assign(found, static_cast<std::size_t>(length));
    return TRUE;
}

LPWSTR CString::GetBuffer(int min_length)
{
    const std::size_t want = min_length > 0 ? static_cast<std::size_t>(min_length) : 0;
    // Grows but never shrinks; GetLength counts the zero padding until ReleaseBuffer cuts it.
    if (text_.size() < want)
        text_.resize(want, 0);
    return text_.data();
}

void CString::ReleaseBuffer(int length)
{
    if (length < 0) {
        const std::size_t end = text_.find(char16_t(0));
        if (end != std::u16string::npos)
            text_.resize(end);
    } else {
        text_.resize(clamp_index(length, text_.size()));
    }
}
