// The octet-string value family: buffers in steps of 128, address texts, index forms.
#include "snmp/core/pms_octet_values.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value_text.h"

// ---- OCTET STRING ----

CPmsOctetString::~CPmsOctetString()
{
    // Memory taken over by adopt() belongs to the block, so owned_ is false for it and it must not
    // be deleted here.
    if (owned_)
        delete[] data_;
}

// Moves the value into a buffer inside its own block. Octets already held are copied first, cut to
// the new capacity, and a heap buffer is freed. If a later value needs more than capacity bytes,
// grow() goes back to the heap and leaves the block memory alone.
void CPmsOctetString::adopt(unsigned char* memory, std::size_t capacity)
{
    if (length_)
        std::memcpy(memory, data_, length_ < capacity ? length_ : capacity);
    if (owned_)
        delete[] data_;
    data_ = memory;
    capacity_ = capacity;
    owned_ = false;
    if (length_ > capacity)
        length_ = capacity;
}

CPmsValue* CPmsOctetString::make_empty() const { return new (std::nothrow) CPmsOctetString; }

// The constructor allocates nothing, so this call must come before an address is used: it supplies
// the zeroed octets that get_unsigned(), set_port() and the address texts index without a length
// check. A variable-size value needs no buffer yet and succeeds at once.
long CPmsOctetString::initialize()
{
    if (fixed_ == 0)
        return PMC_OK;
    if (!grow(fixed_))
        return PMC_E_NO_MEMORY;
    std::memset(data_, 0, fixed_);
    length_ = fixed_;
    return PMC_OK;
}

bool CPmsOctetString::grow(std::size_t n)
{
    if (n <= capacity_)
        return true;
    // Rounds up past n to a multiple of 128: 5 and 127 give 128, while 128 itself gives 256.
    std::size_t capacity = (n / 128 + 1) * 128;
    unsigned char* data = new (std::nothrow) unsigned char[capacity];
    // The old buffer is still in place here, so when memory runs out the value keeps its octets
    // and length.
    if (!data)
        return false;
    if (length_)
        std::memcpy(data, data_, length_);
    if (owned_)
        delete[] data_;
    data_ = data;
    capacity_ = capacity;
    // A value that outgrew its block memory now has a heap buffer, which the destructor has to
    // delete.
    owned_ = true;
    return true;
}

long CPmsOctetString::store(const unsigned char* data, std::size_t length)
{
    if (!grow(length))
        return PMC_E_NO_MEMORY;
    // The source may be this value's own buffer, as when a value is assigned to itself, so the
    // ranges may overlap. The length then fits the capacity and grow() has not moved the data.
    if (length)
        std::memmove(data_, data, length);
    length_ = length;
    return PMC_OK;
}

long CPmsOctetString::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_octet_string(this) : PMC_E_INVALID_ARG;
}

long CPmsOctetString::assign(const IPmsValue* other)
{
    if (!same_type(other))
        return PMC_E_INVALID_ARG;
    std::size_t length = 0;
    const unsigned char* octets = other->get_octets(&length, nullptr);
    return store(octets, octets ? length : 0);
}

// A fixed-size address keeps its length and turns to zeros, because its other methods expect the
// octets to be there. A variable-size value drops to length 0 and keeps its buffer for the next
// store().
void CPmsOctetString::clear()
{
    if (fixed_)
        std::memset(data_, 0, length_);
    else
        length_ = 0;
}

long CPmsOctetString::get_type() const { return PMS_TYPE_OCTET_STRING; }

bool CPmsOctetString::equals(const IPmsValue* other) const
{
    if (!same_type(other) || other->get_count() != length_)
        return false;
    std::size_t length = 0;
    const unsigned char* octets = other->get_octets(&length, nullptr);
    // The test for length 0 keeps memcmp away from the null data_ of a value that has not stored
    // anything yet.
    return length == length_ && (length == 0 || std::memcmp(octets, data_, length) == 0);
}

void CPmsOctetString::query_interface(unsigned long id, void** out)
{
    // The class id is a base plus the type code, and *out receives a pointer of exactly this
    // class, so the caller has to cast the void pointer back to CPmsOctetString. Derived classes
    // test their own id first and then fall back to this method.
    if (out && id == PMS_IID_CLASS + PMS_TYPE_OCTET_STRING)
        *out = static_cast<CPmsOctetString*>(this);
    else
        CPmsValue::query_interface(id, out);
}

// Hands over the octets as they are, without hex or escapes; the address classes override this
// with a readable form.
long CPmsOctetString::write_text(CPmcByteString* out) const
{
    return out ? out->set(data_, length_) : static_cast<long>(PMC_E_INVALID_ARG);
}

long CPmsOctetString::set_text(const char* text)
{
    if (!text) {
        length_ = 0;
        return PMC_OK;
    }
    return set_octets(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

const unsigned char* CPmsOctetString::get_octets(std::size_t* length, long* err) const
{
    if (length)
        *length = length_;
    pms_set_error(err, PMC_OK);
    return data_;
}

long CPmsOctetString::set_octets(const unsigned char* data, std::size_t length)
{
    // A fixed-size value accepts exactly fixed_ octets, which keeps the length that the address
    // methods rely on.
    if (fixed_) {
        if (!data || length != fixed_)
            return PMC_E_INVALID_ARG;
        return store(data, length);
    }
    // Null data or length 0 empties the value, and the buffer stays allocated for later use.
    if (!data || length == 0) {
        length_ = 0;
        return PMC_OK;
    }
    return store(data, length);
}

std::size_t CPmsOctetString::get_count() const { return length_; }

// Counts the sub-identifiers that append_index() writes, which CPmsOid::take_value_into() uses to
// know how many to remove. A UDP address gives 1 for the domain, 1 for the length and 6 octets, so
// 8, or 7 when implied.
std::size_t CPmsOctetString::get_index_length(bool implied) const
{
    return (domain_ ? 1 : 0) + (implied ? length_ : length_ + 1);
}

unsigned long CPmsOctetString::get_element(std::size_t index, long* err) const
{
    if (index >= length_) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return PMS_NO_NUMBER;
    }
    pms_set_error(err, PMC_OK);
    return data_[index];
}

// Writes domain, length and octets in the order in which read_index() expects them. The UDP octets
// 10, 0, 0, 1, 0, 161 become 1.6.10.0.0.1.0.161. The first failure ends the chain, and what was
// appended before it stays in oid.
long CPmsOctetString::append_index(IPmsOid* oid, bool implied) const
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    long rc = PMC_OK;
    if (domain_)
        rc = oid->append_sub_id(domain_);
    if (rc == PMC_OK && !implied)
        rc = oid->append_sub_id(length_);
    for (std::size_t i = 0; rc == PMC_OK && i < length_; ++i)
        rc = oid->append_sub_id(data_[i]);
    return rc;
}

long CPmsOctetString::write_index(IPmsOid* oid, bool implied) const
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    oid->clear();
    return append_index(oid, implied);
}

// Reverses append_index(). The octets are gathered in a separate vector and stored once they have
// all been read, so a refused index leaves the value as clear() made it, not half filled.
long CPmsOctetString::read_index(const IPmsOid* oid, bool implied, std::size_t count)
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    clear();
    long err = PMC_OK;
    std::size_t pos = 0;
    if (domain_) {
        unsigned long domain = oid->get_element(pos++, &err);
        if (err != PMC_OK)
            return err;
        if (domain != domain_)
            return PMC_E_INDEX_SHORT;
    }
    std::size_t n = 0;
    if (!implied) {
        unsigned long announced = oid->get_element(pos++, &err);
        if (err != PMC_OK)
            return err;
        // Bounding the announced length by the size of the OID keeps a huge number from turning
        // into a huge reserve() below. An index that still ends early is stopped by the error of
        // get_element().
        if (fixed_ ? announced != fixed_ : oid->get_count() < announced)
            return PMC_E_INDEX_SHORT;
        n = announced;
    } else if (fixed_) {
        n = fixed_;
    } else {
        // An implied index carries no length, so a variable-size value takes what the OID holds,
        // up to count elements. PMS_ALL is the largest size_t and therefore sets no limit.
        n = oid->get_count();
        if (count < n)
            n = count;
    }
    std::vector<unsigned char> octets;
    try {
        // Reserving the full size here, inside the try, means that push_back() in the loop does
        // not allocate and cannot throw.
        octets.reserve(n);
    } catch (...) {
        return PMC_E_NO_MEMORY;
    }
    for (std::size_t i = 0; i < n; ++i) {
        unsigned long element = oid->get_element(pos + i, &err);
        if (err != PMC_OK)
            return err;
        // Sub-identifiers reach 2^32 - 1 but an octet ends at 255, so a larger element is refused,
        // not cut.
        if (element > 255)
            return PMC_E_INDEX_SHORT;
        octets.push_back(static_cast<unsigned char>(element));
    }
    return store(octets.data(), octets.size());
}

// ---- Opaque ----

CPmsValue* CPmsOpaque::make_empty() const { return new (std::nothrow) CPmsOpaque; }
// The type code differs from that of an octet string, but accept() is inherited, so a visitor
// receives an Opaque through visit_octet_string().
long CPmsOpaque::get_type() const { return PMS_TYPE_OPAQUE; }

void CPmsOpaque::query_interface(unsigned long id, void** out)
{
    // An Opaque also answers to the octet-string class id, through the base class call below.
    if (out && id == PMS_IID_CLASS + PMS_TYPE_OPAQUE)
        *out = this;
    else
        CPmsOctetString::query_interface(id, out);
}

// ---- IpAddress ----

namespace {

// Most significant octet first: 1, 2, 3, 4 read as 0x01020304. The casts come before the shifts
// because a plain octet is promoted to int, where 128 << 24 does not fit.
std::uint32_t read_be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void write_be32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Stores the dotted IPv4 fields one by one; -2 at the first out of range.
long store_ipv4_fields(unsigned char* octets, const std::int64_t* fields, int converted)
{
    // Fields in front of a bad one are already stored when the error is returned. The bound of 4
    // and converted keep the loop off fields that the scan did not fill.
    for (int i = 0; i < converted && i < 4; ++i) {
        if (fields[i] < 0 || fields[i] > 255)
            return PMC_E_INVALID_ARG;
        octets[i] = static_cast<unsigned char>(fields[i]);
    }
    return converted < 4 ? PMC_E_INVALID_ARG : PMC_OK;
}

}  // namespace

CPmsValue* CPmsIpAddress::make_empty() const { return new (std::nothrow) CPmsIpAddress; }
long CPmsIpAddress::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_ip_address(this) : PMC_E_INVALID_ARG; }
long CPmsIpAddress::get_type() const { return PMS_TYPE_IP_ADDRESS; }

void CPmsIpAddress::query_interface(unsigned long id, void** out)
{
    if (out && id == PMS_IID_CLASS + PMS_TYPE_IP_ADDRESS)
        *out = static_cast<CPmsIpAddress*>(this);
    else
        CPmsOctetString::query_interface(id, out);
}

unsigned long CPmsIpAddress::get_unsigned(long* err) const
{
    pms_set_error(err, PMC_OK);
    return read_be32(data_);
}

// Keeps the low 32 bits where unsigned long is wider. On a UDP address, which inherits this
// method, the port octets stay as they are.
long CPmsIpAddress::set_unsigned(unsigned long value)
{
    write_be32(data_, static_cast<std::uint32_t>(value));
    return PMC_OK;
}

long CPmsIpAddress::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    // The longest text has 15 characters and a terminator, so 20 bytes are enough.
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", data_[0], data_[1], data_[2], data_[3]);
    return out->set(text);
}

long CPmsIpAddress::set_text(const char* text)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    // The old address is gone from here on: a refused text leaves zeros, or the fields that were
    // stored before the bad one.
    clear();
    std::int64_t fields[4];
    int converted = pms_scan(text, "%d.%d.%d.%d", fields, 4);
    return store_ipv4_fields(data_, fields, converted);
}

// ---- UDP transport address ----

CPmsValue* CPmsUdpAddress::make_empty() const { return new (std::nothrow) CPmsUdpAddress; }
long CPmsUdpAddress::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_udp_address(this) : PMC_E_INVALID_ARG; }
long CPmsUdpAddress::get_type() const { return PMS_TYPE_UDP_ADDRESS; }

// Straight to the octet-string part: a UDP address is not offered as an IpAddress.
void CPmsUdpAddress::query_interface(unsigned long id, void** out)
{
    if (out && id == PMS_IID_CLASS + PMS_TYPE_UDP_ADDRESS)
        *out = this;
    else
        CPmsOctetString::query_interface(id, out);
}

// The port follows the four address octets, high octet first: 31 and 144 give 31 * 256 + 144 =
// 8080.
unsigned short CPmsUdpAddress::get_port(long* err) const
{
    pms_set_error(err, PMC_OK);
    return static_cast<unsigned short>((data_[4] << 8) | data_[5]);
}

long CPmsUdpAddress::set_port(unsigned short port)
{
    data_[4] = static_cast<unsigned char>(port >> 8);
    data_[5] = static_cast<unsigned char>(port);
    return PMC_OK;
}

long CPmsUdpAddress::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    char text[28];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d/%d", data_[0], data_[1], data_[2], data_[3],
                  (data_[4] << 8) | data_[5]);
    return out->set(text);
}

long CPmsUdpAddress::set_text(const char* text)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    clear();
    std::int64_t fields[5];
    int converted = pms_scan(text, "%d.%d.%d.%d/%d", fields, 5);
    // Capped at 4 so that the port field is left to the checks below, where its range is 0 to
    // 65535, not 0 to 255.
    long rc = store_ipv4_fields(data_, fields, converted < 4 ? converted : 4);
    if (rc != PMC_OK || converted < 5)
        return PMC_E_INVALID_ARG;
    if (fields[4] < 0 || fields[4] >= 0x10000)
        return PMC_E_INVALID_ARG;
    return set_port(static_cast<unsigned short>(fields[4]));
}

// ---- IPX transport address ----

CPmsValue* CPmsIpxAddress::make_empty() const { return new (std::nothrow) CPmsIpxAddress; }
long CPmsIpxAddress::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_ipx_address(this) : PMC_E_INVALID_ARG; }
long CPmsIpxAddress::get_type() const { return PMS_TYPE_IPX_ADDRESS; }

void CPmsIpxAddress::query_interface(unsigned long id, void** out)
{
    if (out && id == PMS_IID_CLASS + PMS_TYPE_IPX_ADDRESS)
        *out = this;
    else
        CPmsOctetString::query_interface(id, out);
}

unsigned short CPmsIpxAddress::get_port(long* err) const
{
    pms_set_error(err, PMC_OK);
    return static_cast<unsigned short>((data_[10] << 8) | data_[11]);
}

long CPmsIpxAddress::set_port(unsigned short port)
{
    data_[10] = static_cast<unsigned char>(port >> 8);
    data_[11] = static_cast<unsigned char>(port);
    return PMC_OK;
}

long CPmsIpxAddress::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    char text[40];
    const unsigned char* o = data_;
    // The first ten octets print as two digits each, zeros included, and the port as hex without
    // leading zeros. The longest text is 8 + 1 + 12 + 1 + 4 = 26 characters, so n stays below the
    // buffer size.
    int n = std::snprintf(text, sizeof text, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x/%x", o[0], o[1], o[2], o[3],
                          o[4], o[5], o[6], o[7], o[8], o[9], (o[10] << 8) | o[11]);
    return out->set(text, static_cast<std::size_t>(n));
}

long CPmsIpxAddress::set_text(const char* text)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    clear();
    std::int64_t fields[11];
    int converted = pms_scan(text, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x/%x", fields, 11);
    for (int i = 0; i < converted && i < 10; ++i)
        data_[i] = static_cast<unsigned char>(fields[i]);
    // The port is checked after the ten octets are stored, so a text refused here leaves those
    // octets changed.
    if (converted < 11 || fields[10] < 0 || fields[10] >= 0x10000)
        return PMC_E_INVALID_ARG;
    return set_port(static_cast<unsigned short>(fields[10]));
}

// ---- IPv6 address ----

CPmsValue* CPmsIpv6Address::make_empty() const { return new (std::nothrow) CPmsIpv6Address; }
long CPmsIpv6Address::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_ipv6_address(this) : PMC_E_INVALID_ARG; }
long CPmsIpv6Address::get_type() const { return PMS_TYPE_IPV6_ADDRESS; }

void CPmsIpv6Address::query_interface(unsigned long id, void** out)
{
    if (out && id == PMS_IID_CLASS + PMS_TYPE_IPV6_ADDRESS)
        *out = this;
    else
        CPmsOctetString::query_interface(id, out);
}

long CPmsIpv6Address::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    char text[48];
    int used = 0;
    // Two octets make one group, printed without leading zeros: 0x0d and 0xb8 give db8, and two
    // zero octets give 0. Eight groups of 4 digits with 7 colons need 39 characters, within the 48
    // of the buffer.
    for (int g = 0; g < 8; ++g)
        used += std::snprintf(text + used, sizeof text - used, g ? ":%x" : "%x", (data_[2 * g] << 8) | data_[2 * g + 1]);
    return out->set(text, static_cast<std::size_t>(used));
}

// Eight full groups only: the "::" shorthand is refused.
long CPmsIpv6Address::set_text(const char* text)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    clear();
    std::int64_t fields[8];
    int converted = pms_scan(text, "%x:%x:%x:%x:%x:%x:%x:%x", fields, 8);
    // Nothing has been written since clear(), so a text with fewer than eight groups leaves the
    // address all zeros.
    if (converted < 8)
        return PMC_E_INVALID_ARG;
    for (int g = 0; g < 8; ++g) {
        std::uint64_t group = static_cast<std::uint64_t>(fields[g]) & 0xFFFFu;  // low 16 bits kept
        data_[2 * g] = static_cast<unsigned char>(group >> 8);
        data_[2 * g + 1] = static_cast<unsigned char>(group);
    }
    return PMC_OK;
}
