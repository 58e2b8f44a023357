// The framework's own byte string (ANSI text) with stepped capacities.
#pragma once

#include <cstddef>

class CPmcString {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    CPmcString() = default;
    CPmcString(const char* text);  // NOLINT: converts like the text it holds
    CPmcString(const CPmcString& other);
    ~CPmcString();

    CPmcString& operator=(const CPmcString& other);
    CPmcString& operator=(const char* text);

    // When memory runs out the string is left empty; callers compare length() afterwards.
    void assign(const char* text, std::size_t n);
    void append(const char* text, std::size_t n);
    void append(const char* text);
    void append(char c);

    int compare(const char* text) const;
    bool operator==(const CPmcString& other) const;

    std::size_t find(char c, std::size_t start = 0) const;
    void erase(std::size_t pos, std::size_t count = npos);

    std::size_t length() const { return length_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return length_ == 0; }
    void clear();
    // Overwrites the text with zeros before freeing it (pass phrases).
    void wipe();
    const char* c_str() const { return text_; }

private:
    static std::size_t capacity_for(std::size_t size);

    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
    char* text_ = empty_text_;

    static char empty_text_[1];
};
