// The request sessions behind the dispatcher, and the v1/v2c session over the framework codec.
#pragma once

#include <cstddef>

#include "snmp/core/pms_message.h"
#include "snmp/core/pms_target.h"

class CPmcByteBuffer;
class DataGramSocket;
class IPmcNetworkAddress;

// What both sessions offer, in this order.
class IPmsRequestSession {
public:
    virtual void release() = 0;
    virtual int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target) = 0;
    virtual int send_sync(IPmsSnmpPacket* packet) = 0;
    virtual int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers) = 0;
    virtual int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers) = 0;

protected:
    virtual ~IPmsRequestSession() = default;
};

// The packet forms: take PDU and target out, run the PDU form, put them back.
int pms_session_send_packet(IPmsRequestSession* session, IPmsSnmpPacket* packet);
int pms_session_broadcast_packet(IPmsRequestSession* session, IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers);

// The next request id of the process; the first one is drawn at random, so that an outsider
// cannot guess the ids of a freshly started process.
long pmc_next_request_id();

class RequestSession final : public IPmsRequestSession {
public:
    RequestSession() = default;

    void release() override;
    int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target) override;
    int send_sync(IPmsSnmpPacket* packet) override;
    int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers) override;
    int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers) override;

    // Internal steps, public for their tests.
    int _send_and_receive(IPmsPdu* pdu, IPmsSnmpTarget* target, std::size_t* pieces);
    int check_received_raw_packet(IPmsPdu* pdu, IPmsSnmpTarget* target, CPmcByteBuffer* datagram);
    IPmcPtrList<IPmsPdu>* fragment_pdu(IPmsPdu* pdu, std::size_t n, int* error);
    int fragment_process(IPmsPdu* pdu, IPmsSnmpTarget* target, std::size_t n);
    int search_new_packet(IPmsSnmpPacketList* answers, const IPmcNetworkAddress* source, bool* is_new);

private:
    ~RequestSession() override;
    int open_socket(IPmsSnmpTarget* target);

    DataGramSocket* socket_ = nullptr;
};

// The v3 session (USM targets), or null with -3.
IPmsRequestSession* pms_create_v3_request_session(long* error);
