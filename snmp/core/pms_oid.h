// IPmsOid: an object identifier, its dotted text and its factories.
#pragma once

#include <cstddef>
#include <cstdint>

#include "snmp/core/pms_value.h"

// Relation codes of compare.
constexpr long PMS_OID_EQUAL = 0;
constexpr long PMS_OID_PREFIX_OF_OTHER = 1;  // the other lies under this one
constexpr long PMS_OID_UNDER_OTHER = 2;      // this one lies under the other
constexpr long PMS_OID_BEFORE = 3;
constexpr long PMS_OID_AFTER = 4;

constexpr std::size_t PMS_ALL = static_cast<std::size_t>(-1);

class IPmsOid : public virtual IPmsValue {
public:
    virtual IPmsOid* clone_oid(long* err) const = 0;
    virtual long compare(const char* text, long* err) const = 0;
    virtual long compare(const IPmsOid* other, long* err) const = 0;
    virtual long remove_prefix(const char* prefix) = 0;
    virtual long remove_prefix(const IPmsOid* prefix) = 0;
    virtual long append_text(const char* text) = 0;
    virtual long append_sub_id(unsigned long value) = 0;
    virtual long append_oid(const IPmsOid* other) = 0;
    virtual long append_value_text(const char* text, long type, bool implied) = 0;
    virtual long append_value(const IPmsValue* value, bool implied) = 0;
    virtual IPmsOid* take_front(std::size_t count, long* err) = 0;
    virtual long take_front_into(IPmsValue* target, std::size_t count) = 0;
    virtual unsigned long take_sub_id(long* err) = 0;
    virtual CPmcByteString* take_front_text(std::size_t count, long* err) = 0;
    virtual long take_front_text_into(CPmcByteString* out, std::size_t count) = 0;
    virtual IPmsValue* take_value(long type, long* err, bool implied, std::size_t count) = 0;
    virtual long take_value_into(IPmsValue* value, bool implied, std::size_t count) = 0;
    virtual long erase(std::size_t start, std::size_t count) = 0;
    virtual IPmsValue* get_value(long type, long* err, bool implied) const = 0;
    virtual long read_value(IPmsValue* value, bool implied) const = 0;
    virtual long set_value(const IPmsValue* value, bool implied) = 0;

    // The dotted text (never null), valid until the OID changes.
    virtual const char* text() const = 0;
    // The sub-identifiers, each read modulo 2^32 (what the codec writes), valid until the OID
    // changes; null when there are none.
    virtual const std::uint32_t* sub_ids(std::size_t* count) const = 0;
    // The OID becomes these sub-identifiers (what the codec read); 0 or -3.
    virtual long set_sub_ids(const std::uint32_t* ids, std::size_t count) = 0;

protected:
    ~IPmsOid() override = default;
};

IPmsOid* pms_create_oid(long* err);
// Only valid dotted text is accepted (-2 otherwise); null or empty text gives the empty OID.
IPmsOid* pms_create_oid_from_string(const char* text, long* err);
