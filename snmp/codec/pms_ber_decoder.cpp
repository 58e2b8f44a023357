// CPmsBerDecoder: the bytes of one received SNMP v1/v2c message into a packet, with every
// length and type checked against the datagram.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "snmp/codec/pms_ber_codec.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_object_block.h"
#include "snmp/core/pms_octet_values.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value_base.h"

namespace {

// SNMP v2c error statuses run from 0 (noError) to 18 (inconsistentName); code_pdu_header refuses
// 19 and above.
constexpr long kMaxErrorStatus = 18;

// Logs the reason and yields PMC_E_DECODE, so a caller can report and return in one statement. The
// text goes through "%s" and is not itself read as a format.
long fail(const char* text)
{
    pmc_snmp_log()->log(PMC_LOG_ERROR, "%s", text);
    return PMC_E_DECODE;
}

// The value type of a varbind's value tag; -1 for a tag that is none of them.
long value_type_of(unsigned char tag)
{
    // The tag doubles as the value type, which is why get_unsigned, get_octets and get_empty can
    // use get_type() as the tag they expect. A tag outside this list, such as 0x45, makes
    // code_varbind fail.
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
    // Request tags map to their offset from 0xA0: 0xA0 gives 0, 0xA2 gives 2, 0xA8 gives 8. 0xA7
    // is kept out of the range because the v2 trap is matched by name above.
    if (tag >= 0xA0 && tag <= 0xA8 && tag != 0xA7)
        return tag - 0xA0;
    return PMS_PDU_NONE;
}

}  // namespace

// Decodes from the outside in: the outer sequence, then version and community through the target's
// accept, then the PDU. Target and PDU already in the packet are filled in place, and missing ones
// are created. The order is fixed because the steps share one reader and each starts where the
// last one stopped. A failure returns at once, so the packet may then hold a part of the new
// message.
long CPmsBerDecoder::code_packet(IPmsSnmpPacket* packet)
{
    if (!packet || !buffer_)
        return PMC_E_INVALID_ARG;
    CPmsBerReader reader(buffer_->get_data_pointer(), buffer_->get_size());
    reader_ = &reader;
    // The reader is a local, so its address must not outlive this call; the destructor resets the
    // field on each return path.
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
    // Bytes after the message are dropped here because code_pdu and code_varbind_list demand that
    // their length equals all that is left. In a 50-byte datagram starting 30 2C, 48 bytes are
    // left but the length is 44, so the end is cut to 2 + 44 = 46.
    if (length < reader.left()) {
        pmc_snmp_log()->log(PMC_LOG_INFO, "received packet is redundancy. be cut down.");
        reader.cut_end(reader.consumed() + length);
    }

    // A packet that brings its own target ignores translation_type_.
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
    // accept calls back the visit method for the target's kind: a community target reads version
    // and community, while a USM target ends the decode with the inherited -5.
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
    // Checked before anything is stored, so an unsupported version leaves both version_ and the
    // target unchanged.
    if (version != PMS_SNMP_V1 && version != PMS_SNMP_V2C)
        return fail("decode error: unsupported snmp version.");
    version_ = static_cast<long>(version);
    target->set_version(version_);
    std::size_t length = 0;
    const unsigned char* community = nullptr;
    // The community is read even when it is then ignored, since the reader has to stand at the PDU
    // tag afterwards.
    if (!reader_->get_header(BER_OCTET_STRING, &length) || !reader_->get_bytes(&community, length))
        return PMC_E_DECODE;
    // A target that already holds the request's community keeps it: an answer must not
    // choose the community the next request is sent with.
    if (target->get_community())
        return PMC_OK;
    std::string text(reinterpret_cast<const char*>(community), length);
    return target->set_community(text.c_str());
}

// Reads the PDU tag, the header that suits it and the varbinds, then spreads the error status over
// the list. It needs version_ from the target's visit, because a trap's header layout depends on
// the version.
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
    // The PDU is the last element of the message, so its length must match the rest exactly; a
    // shorter one would leave bytes that no step reads.
    if (!reader_->get_length_raw(&length) || length != reader_->left())
        return fail("decode error: pdu length is wrong.");
    long rc = type == PMS_PDU_TRAP ? (version_ == PMS_SNMP_V1 ? code_v1_trap_header(pdu) : code_v2_trap_header(pdu))
                                   : code_pdu_header(pdu);
    if (rc != PMC_OK || header_only_)
        return rc;
    // A list left from an earlier decode is reused, so its varbinds, names and values can be
    // refilled without new objects.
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
    // Runs after the list is decoded, since the error index refers to its entries. A trap header
    // carries no error status, so a trap takes the other branch, which also wipes statuses left in
    // a reused list.
    if (type != PMS_PDU_TRAP && pdu->get_error_status() != 0)
        list->mark_status(pdu->get_error_status(), pdu->get_error_index());
    else
        list->set_status_all(0);
    return PMC_OK;
}

// Reads request id, error status and error index in wire order and stores them only when all three
// are good, so a bad header leaves the PDU's old values in place.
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
    // A negative index would become a huge std::size_t, so it is stored as 0.
    pdu->set_error_index(index < 0 ? 0 : static_cast<std::size_t>(index));
    return PMC_OK;
}

// Reads the v1 trap fields in wire order: enterprise, agent address, generic and specific number,
// time stamp. The enterprise OID object is also where the trap's identity is built up from the two
// numbers.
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
    // Generic 6 means enterprise-specific: the name is the enterprise followed by 0 and the
    // specific number. Enterprise 1.3.6.1.4.1.5 with specific 17 gives 1.3.6.1.4.1.5.0.17. The
    // cast prints a number read as negative as its unsigned 32-bit form.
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
    // An existing stamp is refilled; its type is also the tag that get_unsigned expects on the
    // wire.
    IPmsValue* stamp = pdu->get_time_stamp();
    if (!stamp) {
        stamp = pms_create_value(PMS_TYPE_TIME_TICKS, &err);
        if (!stamp)
            return err;
        pdu->set_time_stamp(stamp);
    }
    return get_unsigned(stamp);
}

namespace {

// A definite length at p (before end), moving p past it; false when there is none.
inline bool scan_length(const unsigned char*& p, const unsigned char* end, std::size_t* length)
{
    if (p >= end)
        return false;
    const unsigned char first = *p++;
    // Short form: one byte below 0x80 is the length itself, and it must fit into what is left.
    if (first < 0x80) {
        *length = first;
        return first <= end - p;
    }
    const unsigned count = first & 0x7F;
    // The low seven bits count the length bytes that follow. Zero of them is the indefinite form,
    // which is refused, and more than four are refused as well.
    if (count == 0 || count > 4 || static_cast<std::size_t>(end - p) < count)
        return false;
    std::size_t value = 0;
    // Big-endian: 82 01 2C has two length bytes and gives 1 * 256 + 44 = 300.
    for (unsigned i = 0; i < count; ++i)
        value = (value << 8) | *p++;
    *length = value;
    // Success means that the contents fit before end, so callers may add the length to p without
    // leaving the buffer.
    return value <= static_cast<std::size_t>(end - p);
}

bool is_octet_tag(unsigned char tag)
{
    return tag == BER_OCTET_STRING || tag == 0x44 || tag == BER_IP_ADDRESS || tag == 0x48;
}

// Room in a block for the objects of one varbind: the varbind, its OID and a value of any type.
std::size_t room_for_one_varbind()
{
    // Worked out once and kept. Taking the largest value type makes the figure an upper bound, so
    // the scan need not look up the size for each tag.
    static const std::size_t room = [] {
        std::size_t largest = 0;
        for (long type : {PMS_TYPE_INTEGER, PMS_TYPE_OCTET_STRING, PMS_TYPE_NULL, PMS_TYPE_OID, PMS_TYPE_IP_ADDRESS,
                          PMS_TYPE_COUNTER32, PMS_TYPE_GAUGE32, PMS_TYPE_TIME_TICKS, PMS_TYPE_OPAQUE,
                          PMS_TYPE_COUNTER64, PMS_TYPE_IPV6_ADDRESS, PMS_TYPE_NO_SUCH_OBJECT})
            largest = std::max(largest, pms_value_size_in_block(type));
        return pms_varbind_size_in_block() + pms_value_size_in_block(PMS_TYPE_OID) + largest;
    }();
    return room;
}

// The room that decoding the varbinds in [p, end) needs for the objects it makes, and their
// count: a look at the tags and lengths only; it stops where the bytes are no varbind, which the
// decoding then reports.
std::size_t room_for_varbinds(const unsigned char* p, const unsigned char* end, std::size_t* count)
{
    std::size_t octets = 0;
    std::size_t n = 0;
    while (p < end) {
        std::size_t length = 0, name = 0, value = 0;
        if (*p++ != BER_SEQUENCE || !scan_length(p, end, &length))
            break;
        // Names and values are measured against this varbind's own end, not the end of the list,
        // so a length that runs over into the next varbind stops the scan.
        const unsigned char* next = p + length;
        // After the name at least one byte must remain for the value's tag, hence the comparison
        // with >= once p has moved past the name.
        if (p >= next || *p++ != BER_OID || !scan_length(p, next, &name) || (p += name) >= next)
            break;
        const unsigned char tag = *p++;
        if (!scan_length(p, next, &value))
            break;
        // Octets need room beyond the value object itself. Three varbinds with strings of 5 and 7
        // bytes and an integer need three times the fixed room plus 12.
        if (is_octet_tag(tag))
            octets += value;
        ++n;
        p = next;
    }
    *count = n;
    return n * room_for_one_varbind() + octets;
}

}  // namespace

// Measures the list first, so that its objects can share one block, then decodes varbind by
// varbind. Entries already in the list are refilled by position, new ones are added behind them
// and surplus ones are removed at the end. On an error the list keeps what was decoded so far,
// along with any old entries behind it.
long CPmsBerDecoder::code_varbind_list(IPmsVarBindList* list)
{
    std::size_t length = 0;
    if (!reader_->get_header(BER_SEQUENCE, &length) || length != reader_->left())
        return fail("decode error: length of var bind list is wrong.");
    // Everything this answer makes comes from one block, freed when the last of it goes.
    std::size_t count = 0;
    // The scan works from the reader's cursor without moving it, so the decoding below still
    // starts at the first varbind.
    const std::size_t room = room_for_varbinds(reader_->cursor(), reader_->cursor() + length, &count);
    // reserve belongs to the concrete class and not to the interface; another implementation
    // simply goes without it.
    if (auto* own = dynamic_cast<CPmsVarBindList*>(list))
        own->reserve(count);
    block_ = room ? CPmsObjectBlock::create(room) : nullptr;  // without one, each object on its own
    // Closes the block on every return path and clears the field, so that a later decode cannot
    // take room from this answer's block.
    struct Closer {
        CPmsObjectBlock*& block;
        ~Closer()
        {
            if (block)
                block->close();
            block = nullptr;
        }
    } closer{block_};

    std::size_t used = 0;
    while (!reader_->at_end()) {
        IPmsVarBind* varbind = list->at(used);
        if (!varbind) {
            long err = PMC_OK;
            varbind = pms_create_varbind_in(block_, &err);
            if (!varbind)
                return err;
            long rc = list->add_varbind(varbind);
            if (rc != PMC_OK) {
                // The list did not take the varbind, so the reference from its creation has to be
                // given up here.
                varbind->release();
                return rc;
            }
        }
        long rc = code_varbind(varbind);
        if (rc != PMC_OK)
            return rc;
        ++used;
    }
    // Drops entries of a longer earlier answer, last first: with 5 entries and 3 decoded, index 4
    // goes and then index 3.
    while (list->get_count() > used)
        list->remove(list->get_count() - 1, nullptr);
    return PMC_OK;
}

long CPmsBerDecoder::code_varbind(IPmsVarBind* varbind)
{
    std::size_t length = 0;
    if (!reader_->get_header(BER_SEQUENCE, &length))
        return fail("decode error: length of var bind is wrong.");
    // Taken after the header, so the difference at the end counts contents only, as the encoded
    // length does.
    std::size_t start = reader_->consumed();
    long err = PMC_OK;
    IPmsOid* name = varbind->get_oid();
    if (!name) {
        name = pms_create_oid_in(block_, &err);
        if (!name)
            return err;
        varbind->set_oid(name);
    }
    long rc = get_oid_into(name);
    if (rc != PMC_OK)
        return rc;
    unsigned char tag = 0;
    // Only a look: the visit method reads the tag again as part of the value's header.
    if (!reader_->peek_byte(&tag))
        return PMC_E_DECODE;
    long type = value_type_of(tag);
    if (type < 0)
        return fail("decode error: unknown asn type.");
    IPmsValue* value = varbind->get_value();
    // A value can be refilled only by its own type, since its type selects the visit method and
    // the expected tag; any other is replaced.
    if (!value || value->get_type() != type) {
        value = pms_create_value_in(type, block_, &err);
        if (!value)
            return err;
        varbind->set_value(value);
    }
    rc = value->accept(this);
    if (rc != PMC_OK)
        return rc;
    // The reads above are bounded by the message and not by this varbind, so a mismatch shows up
    // only here. For 30 0C with an 8-byte OID and a NULL, 10 + 2 bytes match the 12.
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
    // A leading byte goes only if the next byte still shows the same sign. FF 80 00 00 00 becomes
    // 80 00 00 00, which is -2147483648, while 00 FF FF FF FF keeps its zero and stays positive.
    while (length > 1 && ((bytes[0] == 0x00 && !(bytes[1] & 0x80)) || (bytes[0] == 0xFF && (bytes[1] & 0x80)))) {
        ++bytes;
        --length;
    }
    // Five bytes are enough for the largest unsigned 32-bit value with its leading zero, and they
    // cannot overflow the 64-bit sum below.
    if (length > 5)
        return PMC_E_DECODE;
    std::int64_t value = 0;
    // The signed first byte carries the sign: FF 7F gives -1 * 256 + 127 = -129. A number without
    // any bytes stays 0.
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
    // The cast also accepts agents that omit the leading zero: FF FF FF FF is read as -1 and
    // stored as 4294967295.
    return value->set_unsigned(static_cast<std::uint32_t>(number));
}

// Reads strings and addresses alike, with the value's own type as the expected tag. The bytes
// pointer refers to the reader's data, and set_octets is then given the bytes with their length.
long CPmsBerDecoder::get_octets(IPmsValue* value)
{
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!reader_->get_header(static_cast<unsigned char>(value->get_type()), &length) ||
        !reader_->get_bytes(&bytes, length))
        return PMC_E_DECODE;
    if (block_ && length) {
        // A value of this answer's block keeps its octets there too.
        void* view = nullptr;
        value->query_interface(PMS_IID_CLASS + PMS_TYPE_OCTET_STRING, &view);
        auto* octets = static_cast<CPmsOctetString*>(view);
        // Only a value made in this block may use its memory; one reused from an earlier answer
        // belongs elsewhere. If the block has no room left, the value goes to set_octets
        // unchanged.
        if (octets && octets->block() == block_ && octets->capacity() < length) {
            if (void* memory = block_->take(length, 1))
                octets->adopt(static_cast<unsigned char*>(memory), length);
        }
    }
    long rc = value->set_octets(bytes, length);
    return rc == PMC_E_INVALID_ARG ? PMC_E_DECODE : rc;  // a fixed-size address of another size
}

// Serves NULL and the exception values, whose whole message is their tag; any contents are an
// error.
long CPmsBerDecoder::get_empty(IPmsValue* value)
{
    std::size_t length = 0;
    if (!reader_->get_header(static_cast<unsigned char>(value->get_type()), &length) || length != 0)
        return PMC_E_DECODE;
    return PMC_OK;
}

// Decodes base-128 sub-identifiers into a scratch array and hands them over in one call. Malformed
// input clears the OID, so a reused varbind does not keep the name of an earlier answer.
long CPmsBerDecoder::get_oid_into(IPmsOid* oid)
{
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!reader_->get_header(BER_OID, &length) || !reader_->get_bytes(&bytes, length)) {
        oid->clear();
        return PMC_E_DECODE;
    }
    // Every encoded byte yields at most one sub-identifier, the first byte two.
    std::uint32_t small[128];
    std::unique_ptr<std::uint32_t[]> large;
    std::uint32_t* ids = small;
    // One more than the byte count covers the split first byte. Up to 127 encoded bytes fit the
    // stack array, and longer names go to the heap.
    if (length + 1 > sizeof small / sizeof small[0]) {
        large.reset(new (std::nothrow) std::uint32_t[length + 1]);
        if (!large)
            return PMC_E_NO_MEMORY;
        ids = large.get();
    }
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < length) {
        std::uint64_t id = bytes[i++];
        if (id & 0x80) {
            id &= 0x7F;
            unsigned char byte = 0;
            // A set top bit means that another byte follows, so input that ends on such a byte is
            // incomplete and fails.
            do {
                if (i >= length) {
                    oid->clear();
                    return fail("decode error. oid format is wrong.");
                }
                byte = bytes[i++];
                id = (id << 7) | (byte & 0x7F);
            } while (byte & 0x80);
        }
        if (count == 0) {
            // The first number packs two as 40 * top + second, with top at most 2. 2B is 43 and
            // gives 1 and 3; 88 37 is 8 * 128 + 55 = 1079 and gives 2 and 999.
            const std::uint64_t top = id < 40 ? 0 : (id < 80 ? 1 : 2);
            ids[count++] = static_cast<std::uint32_t>(top);
            ids[count++] = static_cast<std::uint32_t>(id - 40 * top);
        } else {
            ids[count++] = static_cast<std::uint32_t>(id);
        }
    }
    return oid->set_sub_ids(ids, count);
}

long CPmsBerDecoder::visit_oid(IPmsOid* value) { return get_oid_into(value); }
long CPmsBerDecoder::visit_octet_string(IPmsValue* value) { return get_octets(value); }

long CPmsBerDecoder::visit_integer(IPmsValue* value)
{
    std::int64_t number = 0;
    long rc = get_number(BER_INTEGER, &number);
    // The cast brings an unsigned reading back to signed: 00 FF FF FF FF arrives as 4294967295 and
    // is stored as -1.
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
    // Counter64 is unsigned, so just leading zeros are padding: a value with its top bit set
    // normally comes as nine bytes, 00 first.
    while (length > 8 && bytes[0] == 0) {
        ++bytes;
        --length;
    }
    if (length > 8)
        return fail("decode error: counter64 format is wrong.");
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < length; ++i)
        number = (number << 8) | bytes[i];
    // The value takes its 64 bits as two halves: 01 00 00 00 02 sets high to 1 and low to 2.
    value->set_high(static_cast<std::uint32_t>(number >> 32));
    return value->set_low(static_cast<std::uint32_t>(number));
}

long CPmsBerDecoder::visit_ip_address(IPmsValue* value) { return get_octets(value); }
long CPmsBerDecoder::visit_ipv6_address(IPmsValue* value) { return get_octets(value); }
// The error passes up through code_varbind and ends the decoding of the whole message.
long CPmsBerDecoder::visit_udp_address(IPmsValue*) { return PMC_E_NOT_SUPPORTED; }
long CPmsBerDecoder::visit_ipx_address(IPmsValue*) { return PMC_E_NOT_SUPPORTED; }
// noSuchObject, noSuchInstance and endOfMibView (tags 0x80 to 0x82) are told apart by the type
// code_varbind gave the value, so only the empty contents need checking.
long CPmsBerDecoder::visit_exception(IPmsValue* value) { return get_empty(value); }
