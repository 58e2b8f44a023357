// The octet-string value family: OCTET STRING, Opaque, IpAddress, UDP and IPX transport
// addresses, and the IPv6 address.
#pragma once

#include "snmp/core/pms_value_base.h"

class CPmsOctetString : public CPmsValue {
public:
    CPmsOctetString() = default;
    long accept(IPmsValueVisitor* visitor) override;
    long assign(const IPmsValue* other) override;
    void clear() override;
    long get_type() const override;
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned long id, void** out) override;
    long write_text(CPmcByteString* out) const override;
    long set_text(const char* text) override;
    using CPmsValue::set_text;
    const unsigned char* get_octets(std::size_t* length, long* err) const override;
    long set_octets(const unsigned char* data, std::size_t length) override;
    using CPmsValue::set_octets;
    std::size_t get_count() const override;
    std::size_t get_index_length(bool implied) const override;
    unsigned long get_element(std::size_t index, long* err) const override;
    long append_index(IPmsOid* oid, bool implied) const override;
    long write_index(IPmsOid* oid, bool implied) const override;
    long read_index(const IPmsOid* oid, bool implied, std::size_t count) override;
    long initialize() override;

    // Room for the octets, before they are stored.
    std::size_t capacity() const { return capacity_; }
    // Memory of the value's own block (CPmsValue::block) becomes its buffer of `capacity` bytes:
    // the decoder puts the octets of an answer beside the value that holds them.
    void adopt(unsigned char* memory, std::size_t capacity);

protected:
    // Fixed-size addresses keep exactly `fixed` octets; a transport address puts its
    // domain number before its index form.
    CPmsOctetString(std::size_t fixed, unsigned long domain) : fixed_(fixed), domain_(domain) {}
    ~CPmsOctetString() override;
    CPmsValue* make_empty() const override;
    // Room for n octets, growing in steps of 128; false when memory runs out.
    bool grow(std::size_t n);
    // Stores exactly the octets given (the fixed size already checked).
    long store(const unsigned char* data, std::size_t length);

    unsigned char* data_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
    bool owned_ = true;  // false for memory of the block
    std::size_t fixed_ = 0;
    unsigned long domain_ = 0;
};

class CPmsOpaque : public CPmsOctetString {
public:
    long get_type() const override;
    void query_interface(unsigned long id, void** out) override;

protected:
    CPmsValue* make_empty() const override;
};

class CPmsIpAddress : public CPmsOctetString {
public:
    CPmsIpAddress() : CPmsOctetString(4, 0) {}
    long accept(IPmsValueVisitor* visitor) override;
    long get_type() const override;
    void query_interface(unsigned long id, void** out) override;
    unsigned long get_unsigned(long* err) const override;
    long set_unsigned(unsigned long value) override;
    long write_text(CPmcByteString* out) const override;
    long set_text(const char* text) override;
    using CPmsValue::set_text;

protected:
    CPmsIpAddress(std::size_t fixed, unsigned long domain) : CPmsOctetString(fixed, domain) {}
    CPmsValue* make_empty() const override;
};

class CPmsUdpAddress : public CPmsIpAddress {
public:
    CPmsUdpAddress() : CPmsIpAddress(6, 1) {}
    long accept(IPmsValueVisitor* visitor) override;
    long get_type() const override;
    void query_interface(unsigned long id, void** out) override;
    unsigned short get_port(long* err) const override;
    long set_port(unsigned short port) override;
    long write_text(CPmcByteString* out) const override;
    long set_text(const char* text) override;
    using CPmsValue::set_text;

protected:
    CPmsValue* make_empty() const override;
};

class CPmsIpxAddress : public CPmsOctetString {
public:
    CPmsIpxAddress() : CPmsOctetString(12, 5) {}
    long accept(IPmsValueVisitor* visitor) override;
    long get_type() const override;
    void query_interface(unsigned long id, void** out) override;
    unsigned short get_port(long* err) const override;
    long set_port(unsigned short port) override;
    long write_text(CPmcByteString* out) const override;
    long set_text(const char* text) override;
    using CPmsValue::set_text;

protected:
    CPmsValue* make_empty() const override;
};

class CPmsIpv6Address : public CPmsOctetString {
public:
    CPmsIpv6Address() : CPmsOctetString(16, 0) {}
    long accept(IPmsValueVisitor* visitor) override;
    long get_type() const override;
    void query_interface(unsigned long id, void** out) override;
    long write_text(CPmcByteString* out) const override;
    long set_text(const char* text) override;
    using CPmsValue::set_text;

protected:
    CPmsValue* make_empty() const override;
};
