// The session dispatcher: community targets to RequestSession, USM targets to the v3 session.
#include "snmp/session/session_dispatcher.h"

#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"

#include <atomic>
#include <new>

// Picks the session for a request by its target's kind and version, then passes the request on
// unchanged. The send methods go through get_session, which makes each of the two sessions on
// first need and keeps it in its slot, so later requests of that kind reuse it. The dispatcher
// owns both sessions and releases them here, while the shared socket is only lent to the v1/v2c
// session and stays with its owner.
SessionDispatcher::~SessionDispatcher()
{
    if (request_session_) request_session_->release();
    if (v3_request_session_) v3_request_session_->release();
}

void SessionDispatcher::release() { delete this; }

int SessionDispatcher::get_session(const IPmsSnmpTarget* target, IPmsRequestSession** out)
{
    if (!target || !out) return PMC_E_INVALID_ARG;
    const long kind = target->get_kind();
    const long version = target->get_version();
    IPmsRequestSession** slot = nullptr;
    // Kind and version must agree: a community target set to v3, or a USM target set to v1,
    // matches neither branch and is refused before a session is made.
    if (kind == PMS_TARGET_COMMUNITY && (version == PMS_SNMP_V1 || version == PMS_SNMP_V2C)) slot = &request_session_;
    else if (kind == PMS_TARGET_USM && version == PMS_SNMP_V3) slot = &v3_request_session_;
    else return PMC_E_INVALID_ARG;
    // The lock spans the check and the creation, so two threads sending their first request cannot
    // each make a session and lose one. It is released on return, before the request is sent.
    std::lock_guard<std::mutex> hold(lock_);
    if (!*slot) {
        long error = PMC_OK;
        if (slot == &request_session_) {
            RequestSession* session = new (std::nothrow) RequestSession();
            // The share is handed over only at creation, so a socket set on the dispatcher after
            // the first v1/v2c request would not reach this session.
            if (session) session->share_socket(shared_);
            *slot = session;
        } else {
            *slot = pms_create_v3_request_session(&error);
        }
        // A failed allocation of the v1/v2c session leaves error at PMC_OK and is reported as
        // PMC_E_NO_MEMORY. The slot stays null, so the next request tries again.
        if (!*slot) return error != PMC_OK ? static_cast<int>(error) : PMC_E_NO_MEMORY;
    }
    *out = *slot;
    return PMC_OK;
}

int SessionDispatcher::send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    if (!pdu || !target) return PMC_E_INVALID_ARG;
    IPmsRequestSession* session = nullptr;
    const int result = get_session(target, &session);
    return result == PMC_OK ? session->send_sync(pdu, target) : result;
}

int SessionDispatcher::send_sync(IPmsSnmpPacket* packet)
{
    if (!packet) return PMC_E_INVALID_ARG;
    IPmsRequestSession* session = nullptr;
    // A packet without a target needs no check of its own here, as get_session refuses null.
    const int result = get_session(packet->get_target(), &session);
    return result == PMC_OK ? session->send_sync(packet) : result;
}

int SessionDispatcher::send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers)
{
    if (!packet || !answers) return PMC_E_INVALID_ARG;
    IPmsRequestSession* session = nullptr;
    const int result = get_session(packet->get_target(), &session);
    return result == PMC_OK ? session->send_broad_cast_sync(packet, answers) : result;
}

int SessionDispatcher::send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers)
{
    CPmcTraceScope trace(pmc_snmp_log(), "SessionDispatcher::send_broad_cast_sync");
    if (!pdu || !target || !answers) return PMC_E_INVALID_ARG;
    IPmsRequestSession* session = nullptr;
    const int result = get_session(target, &session);
    return result == PMC_OK ? session->send_broad_cast_sync(pdu, target, answers) : result;
}

SessionDispatcher* pms_create_session_dispatcher(long* error)
{
    SessionDispatcher* dispatcher = new (std::nothrow) SessionDispatcher();
    if (error) *error = dispatcher ? PMC_OK : PMC_E_NO_MEMORY;
    return dispatcher;
}
