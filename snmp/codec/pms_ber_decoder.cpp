// CPmsBerDecoder: the bytes of one received SNMP v1/v2c message into a packet, with every
// length and type checked against the datagram.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "snmp/codec/pms_ber_codec.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"

namespace {

constexpr long kMaxErrorStatus = 18;

long fail(const char* text)
{
    pmc_snmp_log()->log(PMC_LOG_ERROR, "%s", text);
    return PMC_E_DECODE;
}

// The value type of a varbind's value tag; -1 for a tag that is none of them.
long value_type_of(unsigned char tag)
{
    switch (tag) {
    case 0x02: case 0x04: case 0x05: case 0x06: case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x46:
    case 0x80: case 0x81: case 0x82: return tag;
    default: return -1;
    }
}

long pdu_type_of(unsigned char tag)
{
    if (tag == BER_V2_TRAP)
        return PMS_PDU_TRAP;
    if (tag >= 0xA0 && tag <= 0xA8 && tag != 0xA7)
        return tag - 0xA0;
    return PMS_PDU_NONE;
}

}  // namespace

long CPmsBerDecoder::code_packet(IPmsSnmpPacket* packet)
{
    if (!packet || !buffer_)
        return PMC_E_INVALID_ARG;
    CPmsBerReader reader(buffer_->get_data_pointer(), buffer_->get_size());
    reader_ = &reader;
    struct Clear {
        CPmsBerReader*& r;
        ~Clear() { r = nullptr; }
    } clear{reader_};

    std::size_t length = 0;
    unsigned char tag = 0;
    if (!reader.get_byte(&tag) || tag != BER_SEQUENCE || !reader.get_length_raw(&length))
        return fail("decode error: lack of received packet. can't go on decoding any more.");
    // Compared by subtraction so that no length can wrap the check.
    if (length > reader.left())
        return fail("decode error: lack of received packet. can't go on decoding any more.");
    if (length < reader.left()) {
        pmc_snmp_log()->log(PMC_LOG_INFO, "received packet is redundancy. be cut down.");
        reader.cut_end(reader.consumed() + length);
    }

    IPmsSnmpTarget* target = packet->get_target();
    if (!target) {
        long err = PMC_OK;
        if (translation_type_ == PMS_TARGET_COMMUNITY)
            target = pms_create_community_target(&err);
        else if (translation_type_ == PMS_TARGET_USM)
            target = pms_create_usm_target(&err);
        else {
            pmc_snmp_log()->log(PMC_LOG_ERROR, "decode error: unknown translate type.");
            return PMC_E_INVALID_ARG;
        }
        if (!target)
            return err;
        packet->set_target(target);
    }
    IPmsPdu* pdu = packet->get_pdu();
    if (!pdu) {
        long err = PMC_OK;
        pdu = pms_create_pdu(&err);
        if (!pdu)
            return err;
        packet->set_pdu(pdu);
    }
    long rc = target->accept(this);
    if (rc != PMC_OK)
        return rc;
    return code_pdu(pdu);
}

long CPmsBerDecoder::visit_community_target(CPmsCommunityTarget* target)
{
    std::int64_t version = 0;
    long rc = get_number(BER_INTEGER, &version);
    if (rc != PMC_OK)
        return rc;
    if (version != PMS_SNMP_V1 && version != PMS_SNMP_V2C)
        return fail("decode error: unsupported snmp version.");
    version_ = static_cast<long>(version);
    target->set_version(version_);
    std::size_t length = 0;
    const unsigned char* community = nullptr;
    if (!reader_->get_header(BER_OCTET_STRING, &length) || !reader_->get_bytes(&community, length))
        return PMC_E_DECODE;
    // A target that already holds the request's community keeps it: an answer must not
    // choose the community the next request is sent with.
    if (target->get_community())
        return PMC_OK;
    std::string text(reinterpret_cast<const char*>(community), length);
    return target->set_community(text.c_str());
}

long CPmsBerDecoder::code_pdu(IPmsPdu* pdu)
{
    unsigned char tag = 0;
    if (!reader_->get_byte(&tag))
        return PMC_E_DECODE;
    long type = pdu_type_of(tag);
    if (type == PMS_PDU_NONE)
        return fail("decode error: unknown pdu type.");
    pdu->set_type(type);
    std::size_t length = 0;
    if (!reader_->get_length_raw(&length) || length != reader_->left())
        return fail("decode error: pdu length is wrong.");
    long rc = type == PMS_PDU_TRAP ? (version_ == PMS_SNMP_V1 ? code_v1_trap_header(pdu) : code_v2_trap_header(pdu))
                                   : code_pdu_header(pdu);
    if (rc != PMC_OK || header_only_)
        return rc;
    IPmsVarBindList* list = pdu->get_varbind_list();
    if (!list) {
        long err = PMC_OK;
        list = pms_create_varbind_list(&err);
        if (!list)
            return err;
        pdu->set_varbind_list(list);
    }
    rc = code_varbind_list(list);
    if (rc != PMC_OK)
        return rc;
    if (type != PMS_PDU_TRAP && pdu->get_error_status() != 0)
        list->mark_status(pdu->get_error_status(), pdu->get_error_index());
    else
        list->set_status_all(0);
    return PMC_OK;
}

long CPmsBerDecoder::code_pdu_header(IPmsPdu* pdu)
{
    std::int64_t id = 0, status = 0, index = 0;
    long rc = get_number(BER_INTEGER, &id);
    if (rc == PMC_OK)
        rc = get_number(BER_INTEGER, &status);
    if (rc != PMC_OK)
        return rc;
    if (status < 0 || status > kMaxErrorStatus)
        return fail("decode error: error_status's value is wrong.");
    rc = get_number(BER_INTEGER, &index);
    if (rc != PMC_OK)
        return rc;
    pdu->set_request_id(static_cast<long>(id));
    pdu->set_error_status(static_cast<long>(status));
    pdu->set_error_index(index < 0 ? 0 : static_cast<std::size_t>(index));
    return PMC_OK;
}

long CPmsBerDecoder::code_v1_trap_header(IPmsPdu* pdu)
{
    long err = PMC_OK;
    IPmsOid* trap = pdu->get_enterprise();
    if (!trap) {
        trap = pms_create_oid(&err);
        if (!trap)
            return err;
        pdu->set_enterprise(trap);
    }
    long rc = get_oid_into(trap);
    if (rc != PMC_OK)
        return rc;
    std::size_t length = 0;
    const unsigned char* agent = nullptr;
    if (!reader_->get_header(BER_IP_ADDRESS, &length) || !reader_->get_bytes(&agent, length))
        return PMC_E_DECODE;
    std::int64_t generic = 0, specific = 0;
    if ((rc = get_number(BER_INTEGER, &generic)) != PMC_OK || (rc = get_number(BER_INTEGER, &specific)) != PMC_OK)
        return rc;
    char tail[32];
    if (generic == 6) {
        std::snprintf(tail, sizeof tail, "0.%lu", static_cast<unsigned long>(static_cast<std::uint32_t>(specific)));
        rc = trap->append_text(tail);
    } else if (generic >= 0 && generic <= 5) {
        std::snprintf(tail, sizeof tail, "1.3.6.1.6.3.1.1.5.0.%d", static_cast<int>(generic + 1));
        rc = trap->set_text(tail);
    } else {
        return fail("decode error: generic trap No. > 6. ");
    }
    if (rc != PMC_OK)
        return rc;
    IPmsValue* stamp = pdu->get_time_stamp();
    if (!stamp) {
        stamp = pms_create_value(PMS_TYPE_TIME_TICKS, &err);
        if (!stamp)
            return err;
        pdu->set_time_stamp(stamp);
    }
    return get_unsigned(stamp);
}

long CPmsBerDecoder::code_varbind_list(IPmsVarBindList* list)
{
    std::size_t length = 0;
    if (!reader_->get_header(BER_SEQUENCE, &length) || length != reader_->left())
        return fail("decode error: length of var bind list is wrong.");
    std::size_t used = 0;
    while (!reader_->at_end()) {
        IPmsVarBind* varbind = list->at(used);
        if (!varbind) {
            long err = PMC_OK;
            varbind = pms_create_varbind(&err);
            if (!varbind)
                return err;
            long rc = list->add_varbind(varbind);
            if (rc != PMC_OK) {
                varbind->release();
                return rc;
            }
        }
        long rc = code_varbind(varbind);
        if (rc != PMC_OK)
            return rc;
        ++used;
    }
    while (list->get_count() > used)
        list->remove(list->get_count() - 1, nullptr);
    return PMC_OK;
}

long CPmsBerDecoder::code_varbind(IPmsVarBind* varbind)
{
    std::size_t length = 0;
    if (!reader_->get_header(BER_SEQUENCE, &length))
        return fail("decode error: length of var bind is wrong.");
    std::size_t start = reader_->consumed();
    long err = PMC_OK;
    IPmsOid* name = varbind->get_oid();
    if (!name) {
        name = pms_create_oid(&err);
        if (!name)
            return err;
        varbind->set_oid(name);
    }
    long rc = get_oid_into(name);
    if (rc != PMC_OK)
        return rc;
    unsigned char tag = 0;
    if (!reader_->peek_byte(&tag))
        return PMC_E_DECODE;
    long type = value_type_of(tag);
    if (type < 0)
        return fail("decode error: unknown asn type.");
    IPmsValue* value = varbind->get_value();
    if (!value || value->get_type() != type) {
        value = pms_create_value(type, &err);
        if (!value)
            return err;
        varbind->set_value(value);
    }
    rc = value->accept(this);
    if (rc != PMC_OK)
        return rc;
    if (reader_->consumed() - start != length)
        return fail("decode error: length of var bind is wrong.");
    return PMC_OK;
}

// A big-endian two's complement number of any length whose value fits a 32-bit field, signed
// or unsigned: agents may lead with bytes that only repeat the sign (a 5-byte INT_MIN).
long CPmsBerDecoder::get_number(unsigned char tag, std::int64_t* number)
{
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!reader_->get_header(tag, &length) || !reader_->get_bytes(&bytes, length))
        return PMC_E_DECODE;
    while (length > 1 && ((bytes[0] == 0x00 && !(bytes[1] & 0x80)) || (bytes[0] == 0xFF && (bytes[1] & 0x80)))) {
        ++bytes;
        --length;
    }
    if (length > 5)
        return PMC_E_DECODE;
    std::int64_t value = 0;
    if (length)
        value = static_cast<signed char>(bytes[0]);
    for (std::size_t i = 1; i < length; ++i)
        value = value * 256 + bytes[i];
    if (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX))
        return PMC_E_DECODE;
    *number = value;
    return PMC_OK;
}

long CPmsBerDecoder::get_unsigned(IPmsValue* value)
{
    std::int64_t number = 0;
    long rc = get_number(static_cast<unsigned char>(value->get_type()), &number);
    if (rc != PMC_OK)
        return rc;
    return value->set_unsigned(static_cast<std::uint32_t>(number));
}

long CPmsBerDecoder::get_octets(IPmsValue* value)
{
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!reader_->get_header(static_cast<unsigned char>(value->get_type()), &length) ||
        !reader_->get_bytes(&bytes, length))
        return PMC_E_DECODE;
    long rc = value->set_octets(bytes, length);
    return rc == PMC_E_INVALID_ARG ? PMC_E_DECODE : rc;  // a fixed-size address of another size
}

long CPmsBerDecoder::get_empty(IPmsValue* value)
{
    std::size_t length = 0;
    if (!reader_->get_header(static_cast<unsigned char>(value->get_type()), &length) || length != 0)
        return PMC_E_DECODE;
    return PMC_OK;
}

namespace {

// Writes the decimal digits of value at out; returns the end.
char* put_decimal(char* out, std::uint32_t value)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

}  // namespace

long CPmsBerDecoder::get_oid_into(IPmsOid* oid)
{
    oid->clear();
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!reader_->get_header(BER_OID, &length) || !reader_->get_bytes(&bytes, length))
        return PMC_E_DECODE;
    // Every encoded byte yields at most one sub-identifier of at most eleven characters
    // with its dot, the first byte two.
    char small[512];
    std::string large;
    char* out = small;
    if (12 * (length + 1) > sizeof small) {
        try {
            large.resize(12 * (length + 1));
        } catch (...) {
            return PMC_E_NO_MEMORY;
        }
        out = large.data();
    }
    const char* text = out;
    std::size_t i = 0;
    bool first = true;
    while (i < length) {
        std::uint64_t id = 0;
        unsigned char byte = 0;
        do {
            if (i >= length)
                return fail("decode error. oid format is wrong.");
            byte = bytes[i++];
            id = (id << 7) | (byte & 0x7F);
        } while (byte & 0x80);
        if (first) {
            std::uint64_t top = id < 40 ? 0 : (id < 80 ? 1 : 2);
            out = put_decimal(out, static_cast<std::uint32_t>(top));
            *out++ = '.';
            out = put_decimal(out, static_cast<std::uint32_t>(id - 40 * top));
            first = false;
        } else {
            *out++ = '.';
            out = put_decimal(out, static_cast<std::uint32_t>(id));
        }
    }
    *out = 0;
    return oid->set_text(text);
}

long CPmsBerDecoder::visit_oid(IPmsOid* value) { return get_oid_into(value); }
long CPmsBerDecoder::visit_octet_string(IPmsValue* value) { return get_octets(value); }

long CPmsBerDecoder::visit_integer(IPmsValue* value)
{
    std::int64_t number = 0;
    long rc = get_number(BER_INTEGER, &number);
    return rc != PMC_OK ? rc : value->set_long(static_cast<std::int32_t>(number));
}

long CPmsBerDecoder::visit_null(IPmsValue* value) { return get_empty(value); }
long CPmsBerDecoder::visit_counter32(IPmsValue* value) { return get_unsigned(value); }
long CPmsBerDecoder::visit_gauge32(IPmsValue* value) { return get_unsigned(value); }
long CPmsBerDecoder::visit_time_ticks(IPmsValue* value) { return get_unsigned(value); }

long CPmsBerDecoder::visit_counter64(IPmsValue* value)
{
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!reader_->get_header(BER_COUNTER64, &length) || !reader_->get_bytes(&bytes, length))
        return fail("decode error: counter64 format is wrong.");
    while (length > 8 && bytes[0] == 0) {
        ++bytes;
        --length;
    }
    if (length > 8)
        return fail("decode error: counter64 format is wrong.");
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < length; ++i)
        number = (number << 8) | bytes[i];
    value->set_high(static_cast<std::uint32_t>(number >> 32));
    return value->set_low(static_cast<std::uint32_t>(number));
}

long CPmsBerDecoder::visit_ip_address(IPmsValue* value) { return get_octets(value); }
long CPmsBerDecoder::visit_ipv6_address(IPmsValue* value) { return get_octets(value); }
long CPmsBerDecoder::visit_udp_address(IPmsValue*) { return PMC_E_NOT_SUPPORTED; }
long CPmsBerDecoder::visit_ipx_address(IPmsValue*) { return PMC_E_NOT_SUPPORTED; }
long CPmsBerDecoder::visit_exception(IPmsValue* value) { return get_empty(value); }
