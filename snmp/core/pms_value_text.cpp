// Decimal reading and the pattern scanner behind the address and number parsers.
#include "snmp/core/pms_value_text.h"

#include <cctype>

// Text must be non-null and terminated. Overflow and sign both wrap: "4294967297" reads as 1 and
// "-1" as 4294967295.
std::uint32_t pms_read_decimal(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint32_t value = 0;
    while (std::isdigit(*p))
        value = value * 10u + static_cast<std::uint32_t>(*p++ - '0');
    return negative ? 0u - value : value;
}

namespace {

int digit_value(unsigned char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    // Letters get 10 to 15 whatever the base, so this test is what makes 'a' end a decimal number.
    return d < base ? d : -1;
}

// One number of the given base and width (0 unlimited); false when no digit was read.
bool scan_number(const unsigned char*& p, int base, int width, std::int64_t* out)
{
    while (std::isspace(*p))
        ++p;
    const unsigned char* q = p;
    // -1 stands for no limit: only a positive count is lowered, so it never reaches 0.
    int left = width > 0 ? width : -1;
    bool negative = false;
    // The sign uses up width, as in scanf: width 2 on "-1F" yields -1 and leaves the F.
    if ((*q == '+' || *q == '-') && left != 0) {
        negative = *q == '-';
        ++q;
        if (left > 0)
            --left;
    }
    std::int64_t value = 0;
    bool any = false;
    const std::int64_t limit = INT64_C(1) << 40;  // far beyond every field's range
    while (left != 0) {
        int d = digit_value(*q, base);
        if (d < 0)
            break;
        any = true;
        // Past the limit digits are still consumed but no longer added, so the value stays below
        // 2^44 and the next literal still lines up.
        if (value < limit)
            value = value * base + d;
        ++q;
        if (left > 0)
            --left;
    }
    if (!any)
        return false;
    *out = negative ? -value : value;
    p = q;
    return true;
}

}  // namespace

// Stops at the first mismatch, keeping the fields already stored: "%d.%d" on "10.x" returns 1.
// Text left after the pattern is not reported.
int pms_scan(const char* text, const char* pattern, std::int64_t* fields, int max_fields)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int converted = 0;
    for (const char* f = pattern; *f; ++f) {
        if (*f != '%') {
            if (*p != static_cast<unsigned char>(*f))
                return converted;
            ++p;
            continue;
        }
        ++f;
        int width = 0;
        while (*f >= '0' && *f <= '9')
            width = width * 10 + (*f++ - '0');
        int base = *f == 'x' ? 16 : 10;
        // The count is checked first, so no element past max_fields is touched.
        if (converted >= max_fields || !scan_number(p, base, width, &fields[converted]))
            return converted;
        ++converted;
    }
    return converted;
}
