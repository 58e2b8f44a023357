// SessionDispatcher: hands each request to the v1/v2c or the v3 session by its target.
#pragma once

#include <mutex>

#include "snmp/session/request_session.h"

class SessionDispatcher {
public:
    virtual void release();
    virtual int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target);
    virtual int send_sync(IPmsSnmpPacket* packet);
    virtual int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers);
    virtual int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers);
    virtual ~SessionDispatcher();

    SessionDispatcher() = default;
    SessionDispatcher(const SessionDispatcher&) = delete;
    SessionDispatcher& operator=(const SessionDispatcher&) = delete;

    // Its v1/v2c requests go through the shared socket (see PmsSharedSocket); before the first.
    void share_socket(PmsSharedSocket* shared) { shared_ = shared; }

    // The session that serves the target (made on first need): 0, -2 or -3.
    int get_session(const IPmsSnmpTarget* target, IPmsRequestSession** out);

private:
    std::mutex lock_;
    IPmsRequestSession* request_session_ = nullptr;
    IPmsRequestSession* v3_request_session_ = nullptr;
    PmsSharedSocket* shared_ = nullptr;
};

SessionDispatcher* pms_create_session_dispatcher(long* error);
