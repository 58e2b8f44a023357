// CString: a UTF-16 text of the class library, and its formatting and string-table loading.
#pragma once

#include <string>

#include "platform/win32/types.h"

class CString {
public:
    CString() = default;
    CString(LPCWSTR text) : text_(text != nullptr ? text : u"") {}
    CString(const std::u16string& text) : text_(text) {}
    CString(WCHAR ch, int count = 1) : text_(count > 0 ? static_cast<std::size_t>(count) : 0, ch) {}
    CString(LPCWSTR text, int length) : text_(text != nullptr ? std::u16string(text, length > 0 ? length : 0) : u"") {}
    // Copies and moves are plain; the explicit destructor keeps the class out of varargs,
    // where a text must go as (LPCWSTR).
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    ~CString() {}

    CString& operator=(LPCWSTR text)
    {
        text_ = text != nullptr ? text : u"";
        return *this;
    }
    CString& operator+=(const CString& more)
    {
        text_ += more.text_;
        return *this;
    }
    CString& operator+=(LPCWSTR more)
    {
        if (more != nullptr)
            text_ += more;
        return *this;
    }
    CString& operator+=(WCHAR ch)
    {
        text_ += ch;
        return *this;
    }
    operator LPCWSTR() const { return text_.c_str(); }
    LPCWSTR GetString() const { return text_.c_str(); }
    const std::u16string& str() const { return text_; }

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    WCHAR GetAt(int index) const { return text_.at(static_cast<std::size_t>(index)); }
    void SetAt(int index, WCHAR ch) { text_.at(static_cast<std::size_t>(index)) = ch; }

    // -1 when not found.
    int Find(LPCWSTR sub, int start = 0) const;
    int Find(WCHAR ch, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(LPCWSTR old_text, LPCWSTR new_text);
    int Compare(LPCWSTR other) const;
    // Ignoring case as the system's upper-casing does.
    int CompareNoCase(LPCWSTR other) const;

    // wsprintf's conversions; a text argument goes as (LPCWSTR).
    void Format(LPCWSTR format, ...);
    // The string of the id in the resource module of the application; FALSE, empty, when
    // there is none.
    BOOL LoadString(UINT id);

    // A writable buffer of at least `min_length` characters and its terminator; ReleaseBuffer
    // takes the text up to its terminator (or `length` characters).
    LPWSTR GetBuffer(int min_length);
    void ReleaseBuffer(int length = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.text_ == (b != nullptr ? b : u""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.text_ < b.text_; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.text_ + b.text_); }
    friend CString operator+(const CString& a, LPCWSTR b) { return CString(a) += b; }
    friend CString operator+(LPCWSTR a, const CString& b) { return CString(a) += b; }

private:
    std::u16string text_;
};
