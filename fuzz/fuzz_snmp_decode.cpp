// Fuzzes the SNMP message decoder (fresh, reusing a request's varbinds, header only, and
// re-encoding what it accepted) and the object identifier parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pms_oid.h"

namespace {

void decode_fresh(CPmcComponentRegistry* registry, const uint8_t* data, size_t size)
{
    CPmcByteBuffer buffer;
    buffer.attach(const_cast<uint8_t*>(data), size, CPmcByteBuffer::OWNER_NONE);
    IPmsSnmpPacket* packet = pms_create_snmp_packet(nullptr);
    // A result of 0 is not enough: the packet must also hold a PDU, because the encode below works
    // on it.
    if (registry->decode_packet(&buffer, packet, 0) == 0 && packet->get_pdu()) {
        // What was accepted must encode again without harm.
        CPmsCommunityTarget* target = pms_create_community_target(nullptr);
        target->set_version(0);
        target->set_community("public");
        target->set_max_size(65535);
        CPmcByteBuffer out;
        // The result is ignored, so a refusal to encode is an accepted outcome; only a crash or a
        // sanitizer report ends the run.
        registry->encode(packet->get_pdu(), target, &out, nullptr);
        target->release();
    }
    buffer.detach(nullptr);
    packet->release();
}

void decode_into_request(CPmcComponentRegistry* registry, const uint8_t* data, size_t size)
{
    IPmsPdu* request = pms_create_pdu(nullptr);
    request->set_type(PMS_PDU_GET);
    // One varbind has no value and the next a TimeTicks one, so the decode meets both kinds in the
    // request it reuses.
    request->add_varbind(pms_create_oid_from_string("1.3.6.1.2.1.1.5.0", nullptr), nullptr);
    request->add_varbind(pms_create_oid_from_string("1.3.6.1.2.1.1.3.0",nullptr),
                         pms_create_value(PMS_TYPE_TIME_TICKS, nullptr));
    CPmsCommunityTarget* target = pms_create_community_target(nullptr);
    target->set_community("public");
    CPmcByteBuffer buffer;
    buffer.attach(const_cast<uint8_t*>(data), size, CPmcByteBuffer::OWNER_NONE);
    registry->decode(&buffer, request, target, 0);
    int status = 0, id = 0;
    // Runs whatever the decode above returned, on the same buffer with no new attach between them.
    registry->decode_header(&buffer, &status, &id, 0);
    buffer.detach(nullptr);
    target->release();
    request->release();
}

void parse_oid(const uint8_t* data, size_t size)
{
    // The copy supplies the terminator the raw input lacks. Parsing stops at the first zero byte,
    // so "1.3", a zero and ".6" is read as "1.3".
    std::string text(reinterpret_cast<const char*>(data), size);
    IPmsOid* oid = pms_create_oid_from_string(text.c_str(), nullptr);
    if (!oid)
        return;
    oid->compare("1.3.6.1.2.1", nullptr);
    std::size_t count = oid->get_count();
    // Goes one index past the last to try the bound: a count of 3 asks for 0 to 3. The cap of 64
    // keeps long identifiers quick, so from a count of 64 on that extra index is not reached.
    for (std::size_t i = 0; i <= count && i < 64; ++i)
        oid->get_element(i, nullptr);
    long err = 0;
    if (IPmsValue* value = oid->get_value(PMS_TYPE_OCTET_STRING, &err, false))
        value->release();
    if (IPmsValue* value = oid->take_value(PMS_TYPE_IP_ADDRESS, &err, true, PMS_ALL))
        value->release();
    // With a count of 1 this passes 0 and 2, more than the identifier holds.
    oid->erase(count / 2, 2);
    oid->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPmcComponentRegistry* registry = pmc_get_component_registry();
    // Both decoders attach a buffer of their own to the same bytes, so nothing the first leaves in
    // its buffer reaches the second.
    decode_fresh(registry, data, size);
    decode_into_request(registry, data, size);
    parse_oid(data, size);
    return 0;
}
