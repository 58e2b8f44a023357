// The BER message codec of SNMP v1 and v2c: encoder, decoder and the "TransStream" component.
#pragma once

#include <cstddef>
#include <cstdint>

#include "snmp/codec/pms_ber_stream.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pms_target.h"
#include "snmp/core/pms_value.h"

// Splits an SNMP message into nested steps that an encoder and a decoder both implement. Control
// enters through encode_packet or decode_packet, which forward to code_packet; in the decoder that
// step visits the target for version and community, then goes on to the PDU, its header and its
// varbinds. Values use double dispatch: accept on a value leads back to the visit method for its
// type. The decoder needs its buffer set first, and the reader and object block in its fields
// serve a single decode.
class CPmsObjectBlock;
class IPmsVarBind;
class IPmsVarBindList;

// What both halves of the codec offer, in their order; the visitors come first.
class CPmsBerCodec : public IPmsSnmpTargetVisitor, public IPmsValueVisitor {
public:
    virtual ~CPmsBerCodec() = default;
    // Deletes the object itself, so it must come from new and must not be touched after the call.
    virtual void release() { delete this; }
    virtual long code_packet(IPmsSnmpPacket* packet) = 0;
    virtual long code_pdu(IPmsPdu* pdu) = 0;
    virtual long code_varbind_list(IPmsVarBindList* list) = 0;
    virtual long code_varbind(IPmsVarBind* varbind) = 0;
    virtual long code_pdu_header(IPmsPdu* pdu) = 0;
    virtual long code_v1_trap_header(IPmsPdu* pdu) = 0;
    // Neither codec class below overrides this, so in the decoder a v2c trap ends with -5 once its
    // header is due.
    virtual long code_v2_trap_header(IPmsPdu*) { return -5; }
    // Both codec classes inherit this answer; in the decoder it makes code_packet stop before the
    // PDU.
    long visit_usm_target(CPmsUsmTarget*) override { return -5; }
};

class CPmsBerEncoder final : public CPmsBerCodec, public IPmsMessageEncoder {
public:
    void release() override { delete this; }
    void set_buffer(CPmcByteBuffer* buffer) override { buffer_ = buffer; }
    long encode_packet(IPmsSnmpPacket* packet) override { return code_packet(packet); }
    std::size_t get_encoded_count() const override { return encoded_; }

    long code_packet(IPmsSnmpPacket* packet) override;
    long code_pdu(IPmsPdu* pdu) override;
    long code_varbind_list(IPmsVarBindList* list) override;
    long code_varbind(IPmsVarBind* varbind) override;
    long code_pdu_header(IPmsPdu* pdu) override;
    long code_v1_trap_header(IPmsPdu* pdu) override;

    long visit_community_target(CPmsCommunityTarget* target) override;

    long visit_oid(IPmsOid* value) override;
    long visit_octet_string(IPmsValue* value) override;
    long visit_integer(IPmsValue* value) override;
    long visit_null(IPmsValue* value) override;
    long visit_counter32(IPmsValue* value) override;
    long visit_gauge32(IPmsValue* value) override;
    long visit_time_ticks(IPmsValue* value) override;
    long visit_counter64(IPmsValue* value) override;
    long visit_ip_address(IPmsValue* value) override;
    long visit_ipv6_address(IPmsValue* value) override;
    long visit_udp_address(IPmsValue* value) override;
    long visit_ipx_address(IPmsValue* value) override;
    long visit_exception(IPmsValue* value) override;

private:
    // Private, so a codec cannot live on the stack; release() is the way to end it.
    ~CPmsBerEncoder() override = default;
    long put_octets(IPmsValue* value);
    long put_unsigned(IPmsValue* value);
    long put_oid(const std::uint32_t* ids, std::size_t count);
    long status() const;

    // Not owned: the destructor leaves it alone, so the caller keeps the buffer alive while the
    // codec uses it.
    CPmcByteBuffer* buffer_ = nullptr;
    long version_ = -1;
    std::size_t encoded_ = 0;
    CPmsBerWriter* writer_ = nullptr;
};

class CPmsBerDecoder final : public CPmsBerCodec, public IPmsMessageDecoder {
public:
    void release() override { delete this; }
    void set_buffer(CPmcByteBuffer* buffer) override { buffer_ = buffer; }
    // Matters only for a packet that arrives without a target: it picks the kind that code_packet
    // creates.
    void set_translation_type(int type) override { translation_type_ = type; }
    // When true, code_pdu returns after the PDU header and leaves the varbind list as it was.
    void set_header_only(bool header_only) override { header_only_ = header_only; }
    long decode_packet(IPmsSnmpPacket* packet) override { return code_packet(packet); }

    long code_packet(IPmsSnmpPacket* packet) override;
    long code_pdu(IPmsPdu* pdu) override;
    long code_varbind_list(IPmsVarBindList* list) override;
    long code_varbind(IPmsVarBind* varbind) override;
    long code_pdu_header(IPmsPdu* pdu) override;
    long code_v1_trap_header(IPmsPdu* pdu) override;

    long visit_community_target(CPmsCommunityTarget* target) override;

    long visit_oid(IPmsOid* value) override;
    long visit_octet_string(IPmsValue* value) override;
    long visit_integer(IPmsValue* value) override;
    long visit_null(IPmsValue* value) override;
    long visit_counter32(IPmsValue* value) override;
    long visit_gauge32(IPmsValue* value) override;
    long visit_time_ticks(IPmsValue* value) override;
    long visit_counter64(IPmsValue* value) override;
    long visit_ip_address(IPmsValue* value) override;
    long visit_ipv6_address(IPmsValue* value) override;
    long visit_udp_address(IPmsValue* value) override;
    long visit_ipx_address(IPmsValue* value) override;
    long visit_exception(IPmsValue* value) override;

private:
    ~CPmsBerDecoder() override = default;
    long get_number(unsigned char tag, std::int64_t* number);
    long get_octets(IPmsValue* value);
    long get_empty(IPmsValue* value);
    long get_unsigned(IPmsValue* value);
    long get_oid_into(IPmsOid* oid);

    CPmcByteBuffer* buffer_ = nullptr;
    // Set by visit_community_target and read by code_pdu to choose the trap header, so the target
    // has to be visited before the PDU.
    long version_ = -1;
    int translation_type_ = -1;
    bool header_only_ = false;
    // Points at a local of code_packet and is null between decodes, so the inner steps work only
    // inside that call.
    CPmsBerReader* reader_ = nullptr;
    CPmsObjectBlock* block_ = nullptr;  // of the varbind list being decoded
};

// The static "TransStream" component (registered with the registry at start-up).
IPmcComponent* pms_trans_stream_component();
