// The fax model's own records between the pages of a session: a registered form laid over the
// next page, and the cover texts with their font and size. Outside a page these letters are
// never PCL XL (BeginSession in a session, EndPage outside a page, a reserved byte), so they
// are read as the device's records there.
#include <cstring>

#include "outside/printer_sim/pclxl_reader_state.h"

namespace printer_sim::pclxl {
namespace {

constexpr std::size_t kFloatBytes = 4;
constexpr std::size_t kMatrixFloats = 6;

struct Cursor {
    const std::uint8_t* at;
    std::size_t left;

    bool take(std::size_t n)
    {
        if (left < n) return false;
        at += n;
        left -= n;
        return true;
    }
    bool u8(std::uint8_t* v)
    {
        if (left < 1) return false;
        *v = at[0];
        return take(1);
    }
    bool u16(std::uint16_t* v)
    {
        if (left < 2) return false;
        *v = static_cast<std::uint16_t>(at[0] << 8 | at[1]);
        return take(2);
    }
    bool f32(double* v)
    {
        if (left < kFloatBytes) return false;
        const std::uint32_t bits = static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
                                   static_cast<std::uint32_t>(at[2]) << 8 | at[3];
        float f;
        std::memcpy(&f, &bits, sizeof f);
        *v = f;
        return take(kFloatBytes);
    }
    bool bytes(std::size_t n, std::string* out)
    {
        if (left < n) return false;
        out->assign(reinterpret_cast<const char*>(at), n);
        return take(n);
    }
};

// Reads the record after its two letters; false when it is not all there yet.
bool read_record(char first, char second, Cursor& c, DeviceRecords& device)
{
    std::uint8_t byte = 0;
    std::uint16_t n = 0;
    double value = 0;
    if (first == 'E') {
        std::string name;
        if (!c.u16(&n) || !c.bytes(n, &name) || !c.take(kMatrixFloats * kFloatBytes + 1)) return false;
        device.forms.push_back(name);
        return true;
    }
    if (first == 'A') {
        const std::size_t operands = second == 'R' ? 0 : second == 'K' ? 1 : 5;
        return c.take(operands);
    }
    switch (second) {
    case 'A':
        if (!c.u16(&n)) return false;
        device.font = n;
        return true;
    case 'b':
        if (!c.f32(&value) || !c.take((kMatrixFloats - 1) * kFloatBytes)) return false;
        device.em = value;
        return true;
    default: {
        DeviceText text;
        text.font = device.font;
        text.em = device.em;
        if (!c.f32(&text.x) || !c.f32(&text.y) || !c.u8(&byte) || !c.u16(&n)) return false;
        for (std::uint16_t i = 0; i < n; ++i) {
            if (!c.f32(&value)) return false;
            text.advances.push_back(value);
        }
        if (!c.u16(&n) || !c.bytes(n, &text.text)) return false;
        device.texts.push_back(std::move(text));
        return true;
    }
    }
}

bool is_record(char first, char second)
{
    switch (first) {
    case 'E': return second == 'g';
    case 'A': return second == 'R' || second == 'K' || second == 'L' || second == 'M';
    case 'D': return second == 'A' || second == 'b' || second == 'd';
    default: return false;
    }
}

}  // namespace

int reader_device_record(PclxlReader& reader)
{
    if (!reader.session.open || reader.page.open || reader.have_value || !reader.attributes.empty() ||
        reader.data_for != DataFor::nothing)
        return 0;
    const std::size_t have = reader.pending.size() - reader.at;
    const std::uint8_t* bytes = reader.pending.data() + reader.at;
    if (have == 0 || (bytes[0] != 'E' && bytes[0] != 'A' && bytes[0] != 'D')) return 0;
    if (have < 2) return -1;
    const char first = static_cast<char>(bytes[0]), second = static_cast<char>(bytes[1]);
    if (!is_record(first, second)) return 0;
    // A record is read whole; until then its bytes wait.
    DeviceRecords device = reader.device;
    Cursor c{bytes + 2, have - 2};
    if (!read_record(first, second, c, device)) return -1;
    reader.device = std::move(device);
    reader.token_offset = reader.pending_offset + reader.at;
    reader.at += have - c.left;
    return 1;
}

}  // namespace printer_sim::pclxl
