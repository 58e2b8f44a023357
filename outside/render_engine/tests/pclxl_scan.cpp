// Reads tags, values, attribute ids, operators and embedded data of a PCL XL stream.
#include "outside/render_engine/tests/pclxl_scan.h"

#include <cstring>

namespace {

struct Reader {
    const BYTE* bytes;
    std::size_t size;
    std::size_t at = 0;

    // Hands out a pointer into the scanned bytes, not a copy, and moves on only when all n bytes
    // are there. `at` never passes `size`, so the subtraction cannot wrap, while at + n could for
    // a huge length.
    bool take(std::size_t n, const BYTE** out)
    {
        if (size - at < n)
            return false;
        *out = bytes + at;
        at += n;
        return true;
    }
};

// Width in bytes and reader of each base type, by the low three bits of the tag.
bool base_value(Reader& in, int base, double* value)
{
    static const std::size_t kWidths[] = {1, 2, 4, 2, 4, 4};
    if (base < 0 || base > 5)
        return false;
    const BYTE* p;
    if (!in.take(kWidths[base], &p))
        return false;
    std::uint32_t u = 0;
    // Lowest byte first, whatever the host's own order: the bytes 34 12 give 0x1234.
    for (std::size_t i = 0; i < kWidths[base]; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    // Signed types are cast at their own width to keep the sign: FE FF makes 0xFFFE, which becomes
    // -2. Base 5 copies the bits into a float instead of converting the integer.
    switch (base) {
    case 3: *value = static_cast<std::int16_t>(u); break;
    case 4: *value = static_cast<std::int32_t>(u); break;
    case 5: {
        float f;
        std::memcpy(&f, &u, 4);
        *value = f;
        break;
    }
    default: *value = u; break;
    }
    return true;
}

}  // namespace

// A value waits in `value` until an attribute id files it in `pending`, and the next operator
// takes everything pending. Operators are appended to the caller's list, and those read before a
// failure stay there.
bool pxl_scan(const BYTE* bytes, std::size_t size, std::vector<PxlOperator>* operators, std::string* error)
{
    Reader in{bytes, size};
    std::map<BYTE, PxlValue> pending;
    PxlValue value;
    bool have_value = false;
    while (in.at < in.size) {
        const std::size_t offset = in.at;
        const BYTE tag = bytes[in.at++];
        double number = 0;
        if (tag >= 0xC0 && tag <= 0xC5) {
            value = PxlValue{tag, {}};
            if (!base_value(in, tag - 0xC0, &number))
                return *error = "short value", false;
            value.numbers.push_back(number);
            have_value = true;
        } else if ((tag >= 0xD0 && tag <= 0xD5) || (tag >= 0xE0 && tag <= 0xE5)) {
            value = PxlValue{tag, {}};
            const int count = tag >= 0xE0 ? 4 : 2;
            for (int i = 0; i < count; ++i) {
                // The low three bits are the base type in both ranges: 0xD3 and 0xE3 both give 3,
                // signed 16-bit.
                if (!base_value(in, tag & 0x07, &number))
                    return *error = "short value", false;
                value.numbers.push_back(number);
            }
            have_value = true;
        } else if (tag >= 0xC8 && tag <= 0xCD) {
            value = PxlValue{tag, {}};
            // The length is a tagged value of its own, of one or two bytes: C8 C0 03 announces
            // three one-byte elements.
            if (in.at >= in.size || (bytes[in.at] != 0xC0 && bytes[in.at] != 0xC1))
                return *error = "array without its length", false;
            double length = 0;
            const BYTE length_tag = bytes[in.at++];
            if (!base_value(in, length_tag - 0xC0, &length))
                return *error = "short array length", false;
            for (std::size_t i = 0; i < static_cast<std::size_t>(length); ++i) {
                if (!base_value(in, tag - 0xC8, &number))
                    return *error = "short array", false;
                value.numbers.push_back(number);
            }
            have_value = true;
        } else if (tag == 0xF8 || tag == 0xF9) {
            double id = 0;
            if (!have_value || !base_value(in, tag == 0xF8 ? 0 : 1, &id))
                return *error = "attribute id without a value at " + std::to_string(offset), false;
            // An id repeated before the operator keeps its last value. Dropping have_value makes
            // the next id need a value of its own.
            pending[static_cast<BYTE>(id)] = value;
            have_value = false;
        } else if (tag == 0xFA || tag == 0xFB) {
            double length = 0;
            const BYTE* data;
            // The data belongs to the operator read last, so there must be one. Its length takes
            // four bytes after 0xFA and one after 0xFB.
            if (operators->empty() || !base_value(in, tag == 0xFA ? 2 : 0, &length) ||
                !in.take(static_cast<std::size_t>(length), &data))
                return *error = "embedded data past the end at " + std::to_string(offset), false;
            operators->back().data.assign(data, data + static_cast<std::size_t>(length));
        } else if (tag >= 0x41 && tag <= 0xBF) {
            if (have_value)
                return *error = "a value without its attribute id at " + std::to_string(offset), false;
            PxlOperator op;
            op.code = tag;
            op.attributes = std::move(pending);
            op.offset = offset;
            // A moved-from map has no guaranteed contents, so it is emptied before the next
            // operator's attributes.
            pending.clear();
            operators->push_back(std::move(op));
        } else {
            return *error = "unknown tag " + std::to_string(tag) + " at " + std::to_string(offset), false;
        }
    }
    // Ending on a loose value or on filed attributes means the operator they were meant for never
    // came.
    if (have_value || !pending.empty())
        return *error = "attributes without an operator at the end", false;
    return true;
}

double pxl_number(const PxlOperator& op, BYTE attribute, std::size_t index)
{
    auto found = op.attributes.find(attribute);
    // An index past the attribute's numbers gives -1 too, as a missing attribute does.
    if (found == op.attributes.end() || index >= found->second.numbers.size())
        return -1;
    return found->second.numbers[index];
}
