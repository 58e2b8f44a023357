// PDUs, varbinds, varbind lists and packets: the classes and their factories.
#pragma once

#include <vector>

#include "snmp/core/pms_message.h"

// Declares the objects a message is made of, nested by ownership: a packet holds a PDU and a
// target, and a PDU holds a varbind list plus the time stamp and enterprise of a trap. The
// factories return interface pointers, and the four classes have private destructors, so code
// outside them cannot delete an object or put it on the stack and must call release(). The get
// methods lend a stored pointer without giving it up, while the take methods pass it to the
// caller.
class CPmsObjectBlock;

IPmsPdu* pms_create_pdu(long* err);
IPmsVarBind* pms_create_varbind(long* err);
// A varbind made in the block when it has room, else on its own (the decoder's answers).
IPmsVarBind* pms_create_varbind_in(CPmsObjectBlock* block, long* err);
// Room a varbind takes in a block.
std::size_t pms_varbind_size_in_block();
IPmsVarBindList* pms_create_varbind_list(long* err);
IPmsSnmpPacket* pms_create_snmp_packet(long* err);
// Owning lists: every element that leaves them is released.
IPmcPtrList<IPmsPdu>* pms_create_pdu_list(long* err);
IPmsSnmpPacketList* pms_create_snmp_packet_list(long* err);

// One name with its value and a status. The encoder refuses a varbind without a name, but codes
// one without a value as NULL.
class CPmsVarBind final : public IPmsVarBind {
public:
    void release() override;
    IPmsVarBind* clone(long* err) const override;
    bool equals(const IPmsVarBind* other) const override;
    long set(IPmsOid* oid, IPmsValue* value) override;
    long set2(IPmsOid* oid, IPmsValue* value) override;
    void take(IPmsOid** oid, IPmsValue** value) override;
    void set_oid(IPmsOid* oid) override;
    void set_value(IPmsValue* value) override;
    IPmsOid* get_oid() const override { return oid_; }
    IPmsValue* get_value() const override { return value_; }
    long get_status() const override { return status_; }
    // The status is local bookkeeping: the encoder writes only the name and the value.
    void set_status(long status) override { status_ = status; }

    // Made in a block: release ends it there.
    void place_in(CPmsObjectBlock* block);

private:
    ~CPmsVarBind() override;
    // Starts null, which is the state of a varbind that was not placed in a block.
    CPmsObjectBlock* block_ = nullptr;
    IPmsOid* oid_ = nullptr;
    IPmsValue* value_ = nullptr;
    long status_ = 0;
};

// An ordered list of varbinds. Order matters, since error indexes in SNMP refer to a varbind by
// its position and the encoder keeps the list order on the wire.
class CPmsVarBindList final : public IPmsVarBindList {
public:
    void release() override;
    IPmsVarBindList* clone(long* err) const override;
    bool equals(const IPmsVarBindList* other) const override;
    std::size_t get_count() const override { return items_.size(); }
    long add_varbind(IPmsOid* oid, IPmsValue* value) override;
    long add_varbind(IPmsVarBind* varbind) override;
    long insert_varbind(IPmsOid* oid, IPmsValue* value) override;
    long insert_varbind(IPmsVarBind* varbind) override;
    long remove(std::size_t index, IPmsVarBind** out) override;
    void take_first_varbind(IPmsOid** oid, IPmsValue** value) override;
    IPmsVarBind* pop_first_varbind() override;
    // Indexes run from 0 to get_count() - 1; the encoder walks them downwards. An SNMP error index
    // counts from 1 instead.
    IPmsVarBind* at(std::size_t index) const override;
    IPmsVarBindList* copy_range(std::size_t start, std::size_t count, long* err) const override;
    IPmsVarBindList* split_front(std::size_t count, long* err) override;
    std::size_t mark_status(long status, std::size_t position) override;
    std::size_t set_status_all(long status) override;

    // Room for n varbinds in all, so that appending them moves nothing; false for memory.
    bool reserve(std::size_t n);

private:
    ~CPmsVarBindList() override;
    long put(IPmsVarBind* varbind, bool front);
    long make_and_put(IPmsOid* oid, IPmsValue* value, bool front);
    // Holds raw pointers, so destroying or shrinking the vector does not by itself release the
    // varbinds.
    std::vector<IPmsVarBind*> items_;
};

// One class serves every PDU type, and type_ decides which fields matter: comparison uses the time
// stamp and enterprise for a trap, the request id and error fields for the rest.
class CPmsPdu final : public IPmsPdu {
public:
    void release() override;
    void reset() override;
    IPmsPdu* clone(long* err) const override;
    long assign(const IPmsPdu* other) override;
    long assign_header(const IPmsPdu* other) override;
    bool equals(const IPmsPdu* other) const override;
    long get_type() const override { return type_; }
    // Takes any number unchecked; the encoder is where a type outside PMS_PDU_GET to
    // PMS_PDU_REPORT is refused.
    void set_type(long type) override { type_ = type; }
    // Null until a list is set or the first varbind is added, so callers have to check.
    IPmsVarBindList* get_varbind_list() const override { return list_; }
    void set_varbind_list(IPmsVarBindList* list) override;
    IPmsVarBindList* take_varbind_list() override;
    long add_varbind(IPmsOid* oid, IPmsValue* value) override;
    long add_varbind(IPmsVarBind* varbind) override;
    long insert_varbind(IPmsOid* oid, IPmsValue* value) override;
    long insert_varbind(IPmsVarBind* varbind) override;
    void take_first_varbind(IPmsOid** oid, IPmsValue** value) override;
    IPmsVarBind* pop_first_varbind() override;
    long get_request_id() const override { return request_id_; }
    long get_error_status() const override { return error_status_; }
    std::size_t get_error_index() const override { return error_index_; }
    // Narrowed to int because the field is a 32-bit integer in SNMP, while long may be 64 bits
    // wide.
    void set_request_id(long id) override { request_id_ = static_cast<int>(id); }
    void set_error_status(long status) override { error_status_ = static_cast<int>(status); }
    void set_error_index(std::size_t index) override { error_index_ = index; }
    IPmsValue* get_time_stamp() const override { return time_stamp_; }
    IPmsOid* get_enterprise() const override { return enterprise_; }
    IPmsValue* take_time_stamp() override;
    IPmsOid* take_enterprise() override;
    long set_time_stamp(IPmsValue* value) override;
    // Takes a general value but accepts only one of identifier type; the result must be checked,
    // as a refused value remains the caller's.
    long set_enterprise(IPmsValue* value) override;

private:
    ~CPmsPdu() override;
    // The list, made when missing; null when memory runs out.
    IPmsVarBindList* ensure_list();

    // Until a type is set, the PDU cannot be encoded and equals no other.
    long type_ = PMS_PDU_NONE;
    IPmsVarBindList* list_ = nullptr;
    int request_id_ = 0;
    int error_status_ = 0;
    // Unsigned and possibly 64 bits wide here, but written to the message as a signed 32-bit
    // integer.
    std::size_t error_index_ = 0;
    IPmsValue* time_stamp_ = nullptr;
    // Despite the name, for a trap this is the full trap identifier; the v1 encoder cuts the last
    // two sub-identifiers off to get the enterprise.
    IPmsOid* enterprise_ = nullptr;
};

// Pairs a PDU with the target that supplies version, community and maximum size. Encoding needs
// both.
class CPmsSnmpPacket final : public IPmsSnmpPacket {
public:
    void release() override;
    IPmsSnmpPacket* clone(long* err) const override;
    bool equals(const IPmsSnmpPacket* other) const override;
    void set_target(IPmsSnmpTarget* target) override;
    void set_pdu(IPmsPdu* pdu) override;
    IPmsSnmpTarget* take_target() override;
    IPmsPdu* take_pdu() override;
    IPmsSnmpTarget* get_target() const override { return target_; }
    IPmsPdu* get_pdu() const override { return pdu_; }

private:
    ~CPmsSnmpPacket() override;
    // Either pointer may be null, before it is set or after it is taken.
    IPmsPdu* pdu_ = nullptr;
    IPmsSnmpTarget* target_ = nullptr;
};
