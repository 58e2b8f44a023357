// Interfaces of the SNMP message objects: PDUs, varbinds, varbind lists and packets.
#pragma once

#include <cstddef>

#include "snmp/core/pmc_ptr_list.h"

// Declares the abstract layers of an SNMP message: a packet joins a target and a PDU, a PDU joins
// header numbers and a varbind list, and a varbind joins an OID and a value. The destructors are
// protected, so code holding one of these pointers cannot delete it and ends it through release().
// Parts are read with the get_ methods and moved out with the take_ and pop_ methods, which are
// not const.
class IPmsOid;
class IPmsValue;
class IPmsSnmpTarget;

// PDU type numbers; the codec writes the tag 0xA0 plus the type.
constexpr long PMS_PDU_NONE = -1;
// With the codec's rule GET becomes tag 0xA0, RESPONSE 0xA2 and GETBULK 0xA5, so these numbers
// cannot be reordered freely.
constexpr long PMS_PDU_GET = 0;
constexpr long PMS_PDU_GET_NEXT = 1;
constexpr long PMS_PDU_RESPONSE = 2;
constexpr long PMS_PDU_SET = 3;
constexpr long PMS_PDU_TRAP = 4;
constexpr long PMS_PDU_GET_BULK = 5;
constexpr long PMS_PDU_INFORM = 6;
// The jump from 6 to 8 is needed for the tag 0xA8 that SNMP gives a Report; 7 belongs to the
// SNMPv2 trap.
constexpr long PMS_PDU_REPORT = 8;

// The status given to varbinds that were not the one in error.
constexpr long PMS_STATUS_OTHER = 100;

// Slot order fixed: the plug-in caller reads slots 8 and 15.
class IPmsVarBind {
public:
    virtual void release() = 0;
    virtual IPmsVarBind* clone(long* err) const = 0;
    virtual bool equals(const IPmsVarBind* other) const = 0;
    virtual long set(IPmsOid* oid, IPmsValue* value) = 0;
    virtual long set2(IPmsOid* oid, IPmsValue* value) = 0;  // the same as set
    virtual void take(IPmsOid** oid, IPmsValue** value) = 0;
    // Neither this nor set_value returns a code, unlike set, so a caller cannot learn of a failure
    // from the call.
    virtual void set_oid(IPmsOid* oid) = 0;
    virtual void set_value(IPmsValue* value) = 0;
    // The ninth virtual declared, hence slot 8 when counting from zero; a virtual added above it
    // would move it.
    virtual IPmsOid* get_oid() const = 0;
    virtual IPmsValue* get_value() const = 0;
    virtual long get_status() const = 0;
    virtual void set_status(long status) = 0;

protected:
    virtual ~IPmsVarBind() = default;
};

class IPmsVarBindList {
public:
    virtual void release() = 0;
    virtual IPmsVarBindList* clone(long* err) const = 0;
    virtual bool equals(const IPmsVarBindList* other) const = 0;
    virtual std::size_t get_count() const = 0;
    virtual long add_varbind(IPmsOid* oid, IPmsValue* value) = 0;
    virtual long add_varbind(IPmsVarBind* varbind) = 0;
    virtual long insert_varbind(IPmsOid* oid, IPmsValue* value) = 0;
    virtual long insert_varbind(IPmsVarBind* varbind) = 0;
    virtual long remove(std::size_t index, IPmsVarBind** out) = 0;
    virtual void take_first_varbind(IPmsOid** oid, IPmsValue** value) = 0;
    virtual IPmsVarBind* pop_first_varbind() = 0;
    virtual IPmsVarBind* at(std::size_t index) const = 0;
    virtual IPmsVarBindList* copy_range(std::size_t start, std::size_t count, long* err) const = 0;
    // Not const, unlike copy_range, so it needs a list the caller may change.
    virtual IPmsVarBindList* split_front(std::size_t count, long* err) = 0;
    virtual std::size_t mark_status(long status, std::size_t position) = 0;
    virtual std::size_t set_status_all(long status) = 0;

protected:
    virtual ~IPmsVarBindList() = default;
};

class IPmsPdu {
public:
    virtual void release() = 0;
    virtual void reset() = 0;
    virtual IPmsPdu* clone(long* err) const = 0;
    virtual long assign(const IPmsPdu* other) = 0;
    virtual long assign_header(const IPmsPdu* other) = 0;
    virtual bool equals(const IPmsPdu* other) const = 0;
    virtual long get_type() const = 0;
    virtual void set_type(long type) = 0;
    virtual IPmsVarBindList* get_varbind_list() const = 0;
    virtual void set_varbind_list(IPmsVarBindList* list) = 0;
    virtual IPmsVarBindList* take_varbind_list() = 0;
    virtual long add_varbind(IPmsOid* oid, IPmsValue* value) = 0;
    virtual long add_varbind(IPmsVarBind* varbind) = 0;
    virtual long insert_varbind(IPmsOid* oid, IPmsValue* value) = 0;
    virtual long insert_varbind(IPmsVarBind* varbind) = 0;
    virtual void take_first_varbind(IPmsOid** oid, IPmsValue** value) = 0;
    virtual IPmsVarBind* pop_first_varbind() = 0;
    virtual long get_request_id() const = 0;
    // On the wire a GETBULK carries non-repeaters and max-repetitions in the places of
    // error-status and error-index; this interface has no separate accessors for them.
    virtual long get_error_status() const = 0;
    // SNMP counts error-index from 1, with 0 naming no varbind, so mind the base before using it
    // as a list index.
    virtual std::size_t get_error_index() const = 0;
    virtual void set_request_id(long id) = 0;
    virtual void set_error_status(long status) = 0;
    virtual void set_error_index(std::size_t index) = 0;
    virtual IPmsValue* get_time_stamp() const = 0;
    virtual IPmsOid* get_enterprise() const = 0;
    virtual IPmsValue* take_time_stamp() = 0;
    virtual IPmsOid* take_enterprise() = 0;
    virtual long set_time_stamp(IPmsValue* value) = 0;
    // Accepts any IPmsValue although get_enterprise returns an IPmsOid. The compiler will not stop
    // a value of another kind, so check the returned code.
    virtual long set_enterprise(IPmsValue* value) = 0;

protected:
    virtual ~IPmsPdu() = default;
};

class IPmsSnmpPacket {
public:
    virtual void release() = 0;
    virtual IPmsSnmpPacket* clone(long* err) const = 0;
    virtual bool equals(const IPmsSnmpPacket* other) const = 0;
    virtual void set_target(IPmsSnmpTarget* target) = 0;
    virtual void set_pdu(IPmsPdu* pdu) = 0;
    virtual IPmsSnmpTarget* take_target() = 0;
    virtual IPmsPdu* take_pdu() = 0;
    virtual IPmsSnmpTarget* get_target() const = 0;
    virtual IPmsPdu* get_pdu() const = 0;

protected:
    virtual ~IPmsSnmpPacket() = default;
};

using IPmsSnmpPacketList = IPmcPtrList<IPmsSnmpPacket>;
