// CPmsBerEncoder: a packet to the bytes of one SNMP v1/v2c message, written backwards.
#include <cstdint>
#include <cstring>
#include <new>

#include "snmp/codec/pms_ber_codec.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"

namespace {

// The enterprise of the generic traps.
constexpr std::uint32_t kGenericTrapPrefix[] = {1, 3, 6, 1, 6, 3, 1, 1, 5};

}  // namespace

// Usable only while code_packet runs, since writer_ points at a local of that call. Overflow is
// sticky in the writer, so a method can issue several writes in a row and ask once at the end.
long CPmsBerEncoder::status() const { return writer_->overflow() ? PMC_E_PACKET_TOO_LARGE : PMC_OK; }

// The message is built from its last byte to its first: the PDU, then the community and version,
// then the outer sequence header. Each nested method notes position() before writing its content
// and passes that mark to close() afterwards, so no length has to be known in advance.
long CPmsBerEncoder::code_packet(IPmsSnmpPacket* packet)
{
    if (!packet || !buffer_)
        return PMC_E_INVALID_ARG;
    IPmsPdu* pdu = packet->get_pdu();
    IPmsSnmpTarget* target = packet->get_target();
    if (!pdu || !target)
        return PMC_E_INVALID_ARG;
    version_ = target->get_version();
    if (!buffer_->reserve(target->get_max_size()))
        return PMC_E_NO_MEMORY;
    // The cursor starts at the capacity, one past the last byte, and moves down from there.
    CPmsBerWriter writer(buffer_->get_base(), buffer_->get_capacity());
    writer_ = &writer;
    // Counts the varbinds written whole, starting with the last of the list. The count survives a
    // failure, so it then tells how many fitted or were valid.
    encoded_ = 0;
    long rc = code_pdu(pdu);
    if (rc == PMC_OK)
        rc = target->accept(this);
    // The capacity is where the cursor began, so used as the mark it makes the sequence cover
    // everything written.
    if (rc == PMC_OK && !writer.close(buffer_->get_capacity(), BER_SEQUENCE))
        rc = PMC_E_PACKET_TOO_LARGE;
    if (rc == PMC_OK)
        rc = status();
    // The message ends at the end of the buffer and begins at the cursor, which is seldom offset
    // 0.
    if (rc == PMC_OK)
        buffer_->set_data_offset(writer.position());
    // The writer dies with this call, so the failures after its creation also run through here to
    // clear the pointer.
    writer_ = nullptr;
    return rc;
}

long CPmsBerEncoder::code_pdu(IPmsPdu* pdu)
{
    long type = pdu->get_type();
    if (type < PMS_PDU_GET || type > PMS_PDU_REPORT)
        return PMC_E_INVALID_ARG;  // no tag for an unset type
    IPmsVarBindList* list = pdu->get_varbind_list();
    // A PDU without a list gets an empty one attached, so encoding can change the PDU. The PDU
    // owns the new list and releases it.
    if (!list) {
        long err = PMC_OK;
        list = pms_create_varbind_list(&err);
        if (!list)
            return err;
        pdu->set_varbind_list(list);
    }
    // The header fields precede the varbinds on the wire, so they are written after them, and one
    // mark covers both.
    std::size_t mark = writer_->position();
    long rc = code_varbind_list(list);
    if (rc == PMC_OK)
        rc = type == PMS_PDU_TRAP ? (version_ == PMS_SNMP_V1 ? code_v1_trap_header(pdu) : code_v2_trap_header(pdu))
                                  : code_pdu_header(pdu);
    if (rc != PMC_OK)
        return rc;
    writer_->close(mark, static_cast<unsigned char>(BER_PDU_BASE + type));
    return status();
}

long CPmsBerEncoder::code_varbind_list(IPmsVarBindList* list)
{
    std::size_t mark = writer_->position();
    // Going from last to first makes the varbinds read in list order. The test comes before the
    // decrement, so an empty list skips the loop and yields 30 00.
    for (std::size_t i = list->get_count(); i-- > 0;) {
        long rc = code_varbind(list->at(i));
        if (rc != PMC_OK)
            return rc;
        if (writer_->overflow())
            return PMC_E_PACKET_TOO_LARGE;
        ++encoded_;
    }
    writer_->close(mark, BER_SEQUENCE);
    return status();
}

long CPmsBerEncoder::code_varbind(IPmsVarBind* varbind)
{
    if (!varbind || !varbind->get_oid())
        return PMC_E_INVALID_ARG;
    std::size_t mark = writer_->position();
    IPmsValue* value = varbind->get_value();
    // The value is written before the name because the name comes first on the wire. A missing
    // value goes out as NULL, 05 00.
    long rc = value ? value->accept(this) : visit_null(nullptr);
    if (rc == PMC_OK)
        rc = visit_oid(varbind->get_oid());
    if (rc != PMC_OK)
        return rc;
    writer_->close(mark, BER_SEQUENCE);
    return status();
}

long CPmsBerEncoder::code_pdu_header(IPmsPdu* pdu)
{
    // Reverse order again: a decoder meets the request id, then the error status, then the error
    // index.
    writer_->put_integer(static_cast<std::int32_t>(pdu->get_error_index()));
    writer_->put_integer(static_cast<std::int32_t>(pdu->get_error_status()));
    writer_->put_integer(static_cast<std::int32_t>(pdu->get_request_id()));
    return status();
}

long CPmsBerEncoder::code_v1_trap_header(IPmsPdu* pdu)
{
    IPmsOid* trap = pdu->get_enterprise();
    IPmsValue* stamp = pdu->get_time_stamp();
    if (!trap || !stamp)
        return PMC_E_INVALID_ARG;
    std::size_t count = 0;
    const std::uint32_t* ids = trap->sub_ids(&count);
    if (count < 2 || ids[count - 2] != 0)
        return PMC_E_INVALID_ARG;
    const std::uint32_t n = ids[count - 1];
    // The enterprise is the trap identifier without its last two sub-identifiers.
    const std::size_t enterprise = count - 2;
    std::int32_t generic = 6, specific = static_cast<std::int32_t>(n);
    if (enterprise == sizeof kGenericTrapPrefix / sizeof kGenericTrapPrefix[0] &&
        std::memcmp(ids, kGenericTrapPrefix, sizeof kGenericTrapPrefix) == 0) {
        generic = static_cast<std::int32_t>(n) - 1;
        specific = 0;
    }
    writer_->put_unsigned(static_cast<std::uint32_t>(stamp->get_unsigned(nullptr)), BER_TIME_TICKS);
    writer_->put_integer(specific);
    writer_->put_integer(generic);
    // The v1 trap layout has a mandatory agent address, so four zero bytes fill the field.
    static const unsigned char kNoAgent[4] = {0, 0, 0, 0};
    std::size_t mark = writer_->position();
    writer_->put_bytes(kNoAgent, 4);
    writer_->close(mark, BER_IP_ADDRESS);
    long rc = put_oid(ids, enterprise);
    return rc != PMC_OK ? rc : status();
}

// Runs after the PDU is written, and puts the community down before the version so that the
// version leads the message. It relies on version_, which code_packet sets before any coding
// starts.
long CPmsBerEncoder::visit_community_target(CPmsCommunityTarget* target)
{
    const char* community = target->get_community();
    // A null community is coded as an empty octet string, 04 00.
    std::size_t length = community ? std::strlen(community) : 0;
    std::size_t mark = writer_->position();
    writer_->put_bytes(reinterpret_cast<const unsigned char*>(community ? community : ""), length);
    writer_->close(mark, BER_OCTET_STRING);
    writer_->put_integer(static_cast<std::int32_t>(version_));
    return status();
}

long CPmsBerEncoder::put_oid(const std::uint32_t* ids, std::size_t count)
{
    // BER joins the first two sub-identifiers into one number, so a single one has no encoding. An
    // empty identifier passes and is written as 06 00.
    if (count == 1) {
        pmc_snmp_log()->log(PMC_LOG_ERROR, "encode error:oid size is 1.");
        return PMC_E_INVALID_ARG;
    }
    writer_->put_oid(ids, count);
    return status();
}

// Serves both as the visitor for identifier values and, called directly by code_varbind, as the
// writer of varbind names.
long CPmsBerEncoder::visit_oid(IPmsOid* value)
{
    std::size_t count = 0;
    const std::uint32_t* ids = value->sub_ids(&count);
    return put_oid(ids, count);
}

long CPmsBerEncoder::put_octets(IPmsValue* value)
{
    std::size_t length = 0;
    long err = PMC_OK;
    const unsigned char* octets = value->get_octets(&length, &err);
    if (err != PMC_OK)
        return err;
    std::size_t mark = writer_->position();
    writer_->put_bytes(octets, octets ? length : 0);
    // The low byte of the value's type number is the tag, so one method serves several octet-like
    // types.
    writer_->close(mark, static_cast<unsigned char>(value->get_type()));
    return status();
}

// Keeps the low 32 bits of the number and uses the value's type as the tag, which is all that sets
// the 32-bit unsigned types apart here.
long CPmsBerEncoder::put_unsigned(IPmsValue* value)
{
    writer_->put_unsigned(static_cast<std::uint32_t>(value->get_unsigned(nullptr)),
                          static_cast<unsigned char>(value->get_type()));
    return status();
}

long CPmsBerEncoder::visit_octet_string(IPmsValue* value) { return put_octets(value); }

long CPmsBerEncoder::visit_integer(IPmsValue* value)
{
    writer_->put_integer(static_cast<std::int32_t>(value->get_long(nullptr)));
    return status();
}

long CPmsBerEncoder::visit_null(IPmsValue* value)
{
    unsigned char tag = value ? static_cast<unsigned char>(value->get_type()) : BER_NULL;
    // Length before tag, because writing runs backwards. Exceptions come through here too, with
    // their own type as the tag and the same zero length.
    writer_->put_byte(0);
    writer_->put_byte(tag);
    return status();
}

long CPmsBerEncoder::visit_counter32(IPmsValue* value) { return put_unsigned(value); }
long CPmsBerEncoder::visit_gauge32(IPmsValue* value) { return put_unsigned(value); }
long CPmsBerEncoder::visit_time_ticks(IPmsValue* value) { return put_unsigned(value); }

long CPmsBerEncoder::visit_counter64(IPmsValue* value)
{
    // Each half is masked to 32 bits because a long may be 64 bits wide and stray upper bits would
    // spoil the sum. High 1 and low 2 give 0x100000002.
    std::uint64_t number = (static_cast<std::uint64_t>(value->get_high(nullptr) & 0xFFFFFFFFu) << 32) |
                           (value->get_low(nullptr) & 0xFFFFFFFFu);
    writer_->put_unsigned(number, BER_COUNTER64);
    return status();
}

long CPmsBerEncoder::visit_ip_address(IPmsValue* value) { return put_octets(value); }
long CPmsBerEncoder::visit_ipv6_address(IPmsValue* value) { return put_octets(value); }
// No bytes are written for this type. The error passes up through the varbind and the list, so one
// such value fails the whole packet.
long CPmsBerEncoder::visit_udp_address(IPmsValue*) { return PMC_E_NOT_SUPPORTED; }
long CPmsBerEncoder::visit_ipx_address(IPmsValue*) { return PMC_E_NOT_SUPPORTED; }
long CPmsBerEncoder::visit_exception(IPmsValue* value) { return visit_null(value); }
