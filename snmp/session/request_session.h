// The request sessions behind the dispatcher, and the v1/v2c session over the framework codec.
#pragma once

#include <cstddef>
#include <memory>

#include "snmp/core/pms_message.h"
#include "snmp/core/pms_target.h"

class CPmcByteBuffer;
class DataGramSocket;
class PmsSharedSocket;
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

    // Requests and broadcasts after this go through the shared socket instead of one of their
    // own (null: back to one of their own); the share outlives the session's requests.
    void share_socket(PmsSharedSocket* shared) { shared_ = shared; }

    // Internal steps, public for their tests.
    int _send_and_receive(IPmsPdu* pdu, IPmsSnmpTarget* target, std::size_t* pieces);
    int check_received_raw_packet(IPmsPdu* pdu, IPmsSnmpTarget* target, CPmcByteBuffer* datagram);
    IPmcPtrList<IPmsPdu>* fragment_pdu(IPmsPdu* pdu, std::size_t n, int* error);
    int fragment_process(IPmsPdu* pdu, IPmsSnmpTarget* target, std::size_t n);
    int search_new_packet(IPmsSnmpPacketList* answers, const IPmcNetworkAddress* source, bool* is_new);

private:
    ~RequestSession() override;
    int open_socket(IPmsSnmpTarget* target);
    // The buffer every datagram is received into, made once per session.
    unsigned char* receive_buffer();

    DataGramSocket* socket_ = nullptr;  // of the current exchange
    bool socket_owned_ = true;          // false for the shared socket
    PmsSharedSocket* shared_ = nullptr;
    std::unique_ptr<unsigned char[]> receive_buffer_;
};

// One socket that the v1/v2c requests to one agent share, one after the other (a device handle's
// requests): the first opens it for its peer's protocol and local port and it stays open until
// the share is released, so a device is not asked from a new port each time. Its owner keeps it
// until the last request that uses it has ended.
class PmsSharedSocket {
public:
    PmsSharedSocket() = default;
    ~PmsSharedSocket();
    PmsSharedSocket(const PmsSharedSocket&) = delete;
    PmsSharedSocket& operator=(const PmsSharedSocket&) = delete;

    // The socket for the protocol and local port, opened now unless it is open already (one of
    // another protocol or port is closed first): 0, or the socket's code with *out null.
    int socket(int protocol, unsigned short local_port, DataGramSocket** out);

private:
    DataGramSocket* socket_ = nullptr;
    int protocol_ = 0;
    unsigned short local_port_ = 0;
};

// The v3 session (USM targets), or null with -3.
IPmsRequestSession* pms_create_v3_request_session(long* error);
