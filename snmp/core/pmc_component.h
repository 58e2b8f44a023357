// The component registry through which sessions reach the message codec by name.
#pragma once

#include <cstddef>

#include "snmp/core/pmc_ptr_list.h"

class CPmcByteBuffer;
class IPmsPdu;
class IPmsSnmpPacket;
class IPmsSnmpTarget;

// What the registry drives of an encoder: one buffer, one packet, then the count of
// varbinds that fitted.
class IPmsMessageEncoder {
public:
    virtual void release() = 0;
    virtual void set_buffer(CPmcByteBuffer* buffer) = 0;
    virtual long encode_packet(IPmsSnmpPacket* packet) = 0;
    virtual std::size_t get_encoded_count() const = 0;

protected:
    ~IPmsMessageEncoder() = default;
};

class IPmsMessageDecoder {
public:
    virtual void release() = 0;
    virtual void set_buffer(CPmcByteBuffer* buffer) = 0;
    virtual void set_translation_type(int type) = 0;
    virtual void set_header_only(bool header_only) = 0;
    virtual long decode_packet(IPmsSnmpPacket* packet) = 0;

protected:
    ~IPmsMessageDecoder() = default;
};

class IPmcComponent {
public:
    virtual const char* get_name() const = 0;
    virtual IPmsMessageEncoder* create_encoder(long* error) = 0;
    virtual IPmsMessageDecoder* create_decoder(long* error) = 0;
    // The empty packet that encode and decode wrap a caller's PDU and target in; the
    // component supplies it so that the registry needs no message classes of its own.
    virtual IPmsSnmpPacket* create_packet(long* error) = 0;

protected:
    ~IPmcComponent() = default;
};

class CPmcComponentRegistry {
public:
    virtual int select_component(const char* name);
    virtual const char* get_component_name();
    virtual int encode(IPmsPdu* pdu, IPmsSnmpTarget* target, CPmcByteBuffer* buffer, std::size_t* encoded);
    virtual int encode_packet(IPmsSnmpPacket* packet, CPmcByteBuffer* buffer, std::size_t* encoded);
    virtual int decode(CPmcByteBuffer* buffer, IPmsPdu* pdu, IPmsSnmpTarget* target, int translation_type);
    virtual int decode_packet(CPmcByteBuffer* buffer, IPmsSnmpPacket* packet, int translation_type);
    virtual int decode_header(CPmcByteBuffer* buffer, int* error_status, int* request_id, int translation_type);

    // Adds at the head; on success the component becomes the current one.
    int register_component(IPmcComponent* component);
    // Null name: null with 0; unknown name: null with -2.
    IPmcComponent* find_component(const char* name, int* error);

    CPmcComponentRegistry();
    virtual ~CPmcComponentRegistry();
    CPmcComponentRegistry(const CPmcComponentRegistry&) = delete;
    CPmcComponentRegistry& operator=(const CPmcComponentRegistry&) = delete;

private:
    CPmcPtrList<IPmcComponent> components_;
    IPmcComponent* current_ = nullptr;
};

// The process-wide registry, built on first use.
CPmcComponentRegistry* pmc_get_component_registry();
