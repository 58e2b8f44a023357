// IPmsValue: the interface of every SNMP value, its visitor, type numbers and factories.
#pragma once

#include <cstddef>

class CPmcByteString;
class IPmsOid;
class IPmsValue;

// Type numbers: the SNMP tags plus the framework's own address types.
constexpr long PMS_TYPE_INTEGER = 2;
constexpr long PMS_TYPE_OCTET_STRING = 4;
constexpr long PMS_TYPE_NULL = 5;
constexpr long PMS_TYPE_OID = 6;
constexpr long PMS_TYPE_IP_ADDRESS = 64;
constexpr long PMS_TYPE_COUNTER32 = 65;
constexpr long PMS_TYPE_GAUGE32 = 66;
constexpr long PMS_TYPE_TIME_TICKS = 67;
constexpr long PMS_TYPE_OPAQUE = 68;
constexpr long PMS_TYPE_COUNTER64 = 70;
constexpr long PMS_TYPE_IPV6_ADDRESS = 72;
constexpr long PMS_TYPE_NO_SUCH_OBJECT = 128;
constexpr long PMS_TYPE_NO_SUCH_INSTANCE = 129;
constexpr long PMS_TYPE_END_OF_MIB_VIEW = 130;
constexpr long PMS_TYPE_UDP_ADDRESS = 0xFF02;
constexpr long PMS_TYPE_IPX_ADDRESS = 0xFF03;

// query_interface identifiers of values.
constexpr unsigned long PMS_IID_VALUE = 0xFF00;
constexpr unsigned long PMS_IID_VALUE_BASE = 0xF000FF00;
constexpr unsigned long PMS_IID_EXCEPTION = 0xF000FF01;
constexpr unsigned long PMS_IID_CLASS = 0xF0000000;  // plus the type number
constexpr unsigned long PMS_IID_OID = 6;

class IPmsValueVisitor {
public:
    virtual long visit_oid(IPmsOid* value) = 0;
    virtual long visit_octet_string(IPmsValue* value) = 0;  // OCTET STRING and Opaque
    virtual long visit_integer(IPmsValue* value) = 0;
    virtual long visit_null(IPmsValue* value) = 0;
    virtual long visit_counter32(IPmsValue* value) = 0;
    virtual long visit_gauge32(IPmsValue* value) = 0;
    virtual long visit_time_ticks(IPmsValue* value) = 0;
    virtual long visit_counter64(IPmsValue* value) = 0;
    virtual long visit_ip_address(IPmsValue* value) = 0;
    virtual long visit_ipv6_address(IPmsValue* value) = 0;
    virtual long visit_udp_address(IPmsValue* value) = 0;
    virtual long visit_ipx_address(IPmsValue* value) = 0;
    virtual long visit_exception(IPmsValue* value) = 0;

protected:
    ~IPmsValueVisitor() = default;
};

// The slot order is part of the plug-in contract: callers address 10, 11 and 12 by slot.
class IPmsValue {
public:
    virtual long accept(IPmsValueVisitor* visitor) = 0;
    virtual void release() = 0;
    virtual IPmsValue* clone(long* err) const = 0;
    virtual long assign(const IPmsValue* other) = 0;
    virtual void clear() = 0;
    virtual long get_type() const = 0;
    virtual bool equals(const IPmsValue* other) const = 0;
    virtual IPmsOid* get_oid() = 0;
    virtual void query_interface(unsigned long id, void** out) = 0;
    virtual bool is_valid() const = 0;
    virtual long get_long(long* err) const = 0;
    virtual unsigned long get_unsigned(long* err) const = 0;
    virtual CPmcByteString* to_text(long* err) const = 0;
    virtual long write_text(CPmcByteString* out) const = 0;
    virtual const unsigned char* get_octets(std::size_t* length, long* err) const = 0;
    virtual CPmcByteString* to_octets(long* err) const = 0;
    virtual long write_octets(CPmcByteString* out) const = 0;
    virtual unsigned short get_port(long* err) const = 0;
    virtual unsigned long get_high(long* err) const = 0;
    virtual unsigned long get_low(long* err) const = 0;
    virtual long set_long(long value) = 0;
    virtual long set_unsigned(unsigned long value) = 0;
    virtual long set_text(const char* text) = 0;
    virtual long set_text(const CPmcByteString* text) = 0;
    virtual long set_octets(const unsigned char* data, std::size_t length) = 0;
    virtual long set_octets(const CPmcByteString* data) = 0;
    virtual long set_port(unsigned short port) = 0;
    virtual long set_high(unsigned long value) = 0;
    virtual long set_low(unsigned long value) = 0;
    virtual std::size_t get_count() const = 0;
    virtual std::size_t get_index_length(bool implied) const = 0;
    virtual unsigned long get_element(std::size_t index, long* err) const = 0;
    virtual long append_index(IPmsOid* oid, bool implied) const = 0;
    virtual long write_index(IPmsOid* oid, bool implied) const = 0;
    virtual long read_index(const IPmsOid* oid, bool implied, std::size_t count) = 0;

protected:
    virtual ~IPmsValue() = default;
};

// A value of the type (zeros, empty), or null with -2 for an unknown type, -3 for memory.
IPmsValue* pms_create_value(long type, long* err);
// Only INTEGER takes a number this way; every other type gives -5.
IPmsValue* pms_create_value_from_integer(unsigned long value, long type, long* err);
// The value parsed from text; text that does not parse or is not valid gives -2.
IPmsValue* pms_create_value_from_string(const char* text, long type, long* err);
