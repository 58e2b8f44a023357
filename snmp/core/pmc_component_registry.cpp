// CPmcComponentRegistry: registration, selection and forwarding to the current codec.
#include "snmp/core/pmc_component.h"

#include <cstring>

#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_message.h"

// Keeps the registered codec components and forwards encode and decode calls to the current one. A
// component must be registered or selected first; until then those calls return PMC_E_NOT_READY.
// The PDU and target forms wrap the caller's objects in a temporary packet and pass it to the
// packet forms, which create an encoder or decoder for that one call and release it afterwards.
// The header form drives a decoder of its own, because it needs a different mode.
CPmcComponentRegistry::CPmcComponentRegistry() : components_(pmc_keep_handler<IPmcComponent>()) {}

CPmcComponentRegistry::~CPmcComponentRegistry() = default;

int CPmcComponentRegistry::register_component(IPmcComponent* component)
{
    int rc = components_.add_head(component);
    // A failed add leaves the earlier selection in force.
    if (rc == PMC_OK)
        current_ = component;
    return rc;
}

IPmcComponent* CPmcComponentRegistry::find_component(const char* name, int* error)
{
    int ignored;
    if (!error)
        error = &ignored;
    *error = PMC_OK;
    // A null name is no error, and select_component relies on that to clear the current component.
    if (!name)
        return nullptr;
    long position_error = PMC_OK;
    IPmcListPosition* position = components_.create_position(&position_error);
    if (!position) {
        *error = static_cast<int>(position_error);
        return nullptr;
    }
    IPmcComponent* found = nullptr;
    for (IPmcComponent* c; (c = components_.get_at(position)) != nullptr; components_.next(position)) {
        if (std::strcmp(c->get_name(), name) == 0) {
            found = c;
            break;
        }
    }
    // Reached both after a match and at the end of the list, so the position is released either
    // way.
    components_.release_position(position);
    if (!found)
        *error = PMC_E_INVALID_ARG;
    return found;
}

int CPmcComponentRegistry::select_component(const char* name)
{
    int error = PMC_OK;
    IPmcComponent* found = find_component(name, &error);
    // An unknown name keeps the current component; a null name arrives here with no error and a
    // null result, so it deselects.
    if (error == PMC_OK)
        current_ = found;
    return error;
}

const char* CPmcComponentRegistry::get_component_name()
{
    return current_ ? current_->get_name() : nullptr;
}

int CPmcComponentRegistry::encode_packet(IPmsSnmpPacket* packet, CPmcByteBuffer* buffer, std::size_t* encoded)
{
    if (!current_)
        return PMC_E_NOT_READY;
    if (!packet || !buffer)
        return PMC_E_INVALID_ARG;
    long error = PMC_OK;
    IPmsMessageEncoder* encoder = current_->create_encoder(&error);
    if (!encoder)
        return static_cast<int>(error);
    encoder->set_buffer(buffer);
    long rc = encoder->encode_packet(packet);
    // Written even when encoding failed, so the caller can see how many varbinds fitted. The
    // earlier returns leave it untouched.
    if (encoded)
        *encoded = encoder->get_encoded_count();
    encoder->release();
    return static_cast<int>(rc);
}

int CPmcComponentRegistry::decode_packet(CPmcByteBuffer* buffer, IPmsSnmpPacket* packet, int translation_type)
{
    if (!current_)
        return PMC_E_NOT_READY;
    if (!packet || !buffer)
        return PMC_E_INVALID_ARG;
    long error = PMC_OK;
    IPmsMessageDecoder* decoder = current_->create_decoder(&error);
    if (!decoder)
        return static_cast<int>(error);
    // Buffer and translation type have to be in place before decode_packet, which receives only
    // the packet.
    decoder->set_buffer(buffer);
    decoder->set_translation_type(translation_type);
    long rc = decoder->decode_packet(packet);
    decoder->release();
    return static_cast<int>(rc);
}

int CPmcComponentRegistry::encode(IPmsPdu* pdu, IPmsSnmpTarget* target, CPmcByteBuffer* buffer, std::size_t* encoded)
{
    if (!current_)
        return PMC_E_NOT_READY;
    long error = PMC_OK;
    IPmsSnmpPacket* packet = current_->create_packet(&error);
    if (!packet)
        return static_cast<int>(error);
    packet->set_pdu(pdu);
    packet->set_target(target);
    int rc = encode_packet(packet, buffer, encoded);
    // Must come before release, on success and failure alike, because the packet takes along
    // whatever it still holds.
    packet->take_target();  // both stay the caller's
    packet->take_pdu();
    packet->release();
    return rc;
}

int CPmcComponentRegistry::decode(CPmcByteBuffer* buffer, IPmsPdu* pdu, IPmsSnmpTarget* target, int translation_type)
{
    if (!current_)
        return PMC_E_NOT_READY;
    long error = PMC_OK;
    IPmsSnmpPacket* packet = current_->create_packet(&error);
    if (!packet)
        return static_cast<int>(error);
    packet->set_pdu(pdu);
    packet->set_target(target);
    int rc = decode_packet(buffer, packet, translation_type);
    // What the decoder made for a missing PDU or target goes with the packet.
    if (packet->get_target() == target)
        packet->take_target();
    // The comparison tells the caller's PDU from one the decoder put in its place: only the
    // caller's is taken out before the packet is released.
    if (packet->get_pdu() == pdu)
        packet->take_pdu();
    packet->release();
    return rc;
}

int CPmcComponentRegistry::decode_header(CPmcByteBuffer* buffer, int* error_status, int* request_id, int translation_type)
{
    if (!current_)
        return PMC_E_NOT_READY;
    if (!buffer || !error_status || !request_id)
        return PMC_E_INVALID_ARG;
    long error = PMC_OK;
    IPmsSnmpPacket* packet = current_->create_packet(&error);
    if (!packet)
        return static_cast<int>(error);
    // From here on the packet exists, so a failure to create the decoder has to release it before
    // returning.
    IPmsMessageDecoder* decoder = current_->create_decoder(&error);
    if (!decoder) {
        packet->release();
        return static_cast<int>(error);
    }
    decoder->set_buffer(buffer);
    decoder->set_translation_type(translation_type);
    // Header mode is set on this decoder alone, which is released below, so later decodes are not
    // affected.
    decoder->set_header_only(true);
    long rc = decoder->decode_packet(packet);
    // Both outputs are written together or not at all. A successful decode that yields no PDU
    // returns PMC_OK with them unchanged, so callers should set them beforehand.
    if (rc == PMC_OK && packet->get_pdu()) {
        *request_id = static_cast<int>(packet->get_pdu()->get_request_id());
        *error_status = static_cast<int>(packet->get_pdu()->get_error_status());
    }
    decoder->release();
    packet->release();
    return static_cast<int>(rc);
}

CPmcComponentRegistry* pmc_get_component_registry()
{
    // A function-local static is built on the first call, and C++ guarantees that concurrent first
    // calls build it once.
    static CPmcComponentRegistry registry;
    return &registry;
}
