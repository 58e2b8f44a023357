// CPmsSnmpPacket: one PDU with its target, and the owning PDU and packet lists.
#include <new>

#include "snmp/codec/pms_pdu.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_target.h"
#include "snmp/core/pms_value_base.h"

// Ties one PDU to one target and owns both, so releasing the packet releases whatever it still
// holds. Setters replace and release, and take methods empty the slot so that its object outlives
// the packet. The same ownership carries over to the lists made at the end.
CPmsSnmpPacket::~CPmsSnmpPacket()
{
    if (pdu_)
        pdu_->release();
    if (target_)
        target_->release();
}

void CPmsSnmpPacket::release() { delete this; }

IPmsSnmpPacket* CPmsSnmpPacket::clone(long* err) const
{
    CPmsSnmpPacket* copy = new (std::nothrow) CPmsSnmpPacket;
    if (!copy) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    long rc = PMC_OK;
    // A missing part is not an error: the copy simply lacks it too.
    if (target_)
        copy->target_ = target_->clone(&rc);
    if (rc == PMC_OK && pdu_)
        copy->pdu_ = pdu_->clone(&rc);
    if (rc != PMC_OK) {
        // Also frees a target that was already cloned, since the destructor skips only null parts.
        copy->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    pms_set_error(err, PMC_OK);
    return copy;
}

bool CPmsSnmpPacket::equals(const IPmsSnmpPacket* other) const
{
    if (!other)
        return false;
    IPmsPdu* pdu = other->get_pdu();
    IPmsSnmpTarget* target = other->get_target();
    // Two missing parts match, but a missing one never matches a present one.
    bool pdus = (!pdu_ && !pdu) || (pdu_ && pdu_->equals(pdu));
    bool targets = (!target_ && !target) || (target_ && target_->equals(target));
    return pdus && targets;
}

void CPmsSnmpPacket::set_target(IPmsSnmpTarget* target)
{
    // Setting the same target again must not release it, or the packet would keep a dead pointer.
    if (target_ && target_ != target)
        target_->release();
    target_ = target;
}

void CPmsSnmpPacket::set_pdu(IPmsPdu* pdu)
{
    if (pdu_ && pdu_ != pdu)
        pdu_->release();
    pdu_ = pdu;
}

IPmsSnmpTarget* CPmsSnmpPacket::take_target()
{
    IPmsSnmpTarget* target = target_;
    target_ = nullptr;
    return target;
}

IPmsPdu* CPmsSnmpPacket::take_pdu()
{
    IPmsPdu* pdu = pdu_;
    pdu_ = nullptr;
    return pdu;
}

IPmsSnmpPacket* pms_create_snmp_packet(long* err)
{
    IPmsSnmpPacket* packet = new (std::nothrow) CPmsSnmpPacket;
    pms_set_error(err, packet ? PMC_OK : PMC_E_NO_MEMORY);
    return packet;
}

IPmcPtrList<IPmsPdu>* pms_create_pdu_list(long* err) { return pmc_create_owning_list<IPmsPdu>(err); }

IPmsSnmpPacketList* pms_create_snmp_packet_list(long* err) { return pmc_create_owning_list<IPmsSnmpPacket>(err); }
