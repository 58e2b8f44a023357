// CPmsVarBind: one OID with its value and a status.
#include <new>

#include "snmp/codec/pms_pdu.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_object_block.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value_base.h"

namespace {

// Ends the value when it lives in the block (see CPmsValue::end_within).
bool within(IPmsValue* value, CPmsObjectBlock* block)
{
    // Stays null when the value has no CPmsValue base; such a value counts as living outside the
    // block and is released the ordinary way.
    void* base = nullptr;
    value->query_interface(PMS_IID_VALUE_BASE, &base);
    return base && static_cast<CPmsValue*>(base)->end_within(block);
}

}  // namespace

CPmsVarBind::~CPmsVarBind()
{
    if (oid_)
        oid_->release();
    if (value_)
        value_->release();
}

// A varbind of its own is deleted. One placed in a block is only destroyed, and the block is told
// how many of its objects have ended.
void CPmsVarBind::release()
{
    // Kept in a local because the member is gone once the destructor has run.
    CPmsObjectBlock* block = block_;
    if (!block) {
        delete this;
        return;
    }
    // The OID and value made with the varbind end with it, for one drop of all three.
    std::size_t ended = 1;
    // Nulled once it has ended, so that the destructor below does not release it again. An OID
    // from elsewhere stays and is released there.
    if (oid_ && within(oid_, block)) {
        oid_ = nullptr;
        ++ended;
    }
    if (value_ && within(value_, block)) {
        value_ = nullptr;
        ++ended;
    }
    this->~CPmsVarBind();
    // Must come last, since the varbind's own memory lies in the block. With both parts from the
    // same block, ended is 3.
    block->drop(ended);
}

// Takes one hold on the block, which the count of 1 in release() gives back.
void CPmsVarBind::place_in(CPmsObjectBlock* block)
{
    block_ = block;
    block->hold();
}

// A deep copy made on the heap even when this varbind lives in a block. The status is not carried
// over.
IPmsVarBind* CPmsVarBind::clone(long* err) const
{
    CPmsVarBind* copy = new (std::nothrow) CPmsVarBind;
    if (!copy) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    long rc = PMC_OK;
    if (oid_)
        copy->oid_ = oid_->clone_oid(&rc);
    if (rc == PMC_OK && value_)
        copy->value_ = value_->clone(&rc);
    if (rc != PMC_OK) {
        // Also releases an OID that was already cloned when cloning the value failed.
        copy->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    pms_set_error(err, PMC_OK);
    return copy;
}

bool CPmsVarBind::equals(const IPmsVarBind* other) const
{
    if (!other)
        return false;
    IPmsValue* value = other->get_value();
    // Two missing values are equal, and so are two missing OIDs.
    bool values = (!value_ && !value) || (value_ && value_->equals(value));
    IPmsOid* oid = other->get_oid();
    bool oids = (!oid_ && !oid) || (oid_ && oid && oid_->equals(oid));
    return values && oids && status_ == other->get_status();
}

// Takes over both objects. A null value becomes a new NULL value, made before anything changes, so
// on failure the varbind is untouched and the caller still owns the OID.
long CPmsVarBind::set(IPmsOid* oid, IPmsValue* value)
{
    if (!value) {
        long err = PMC_OK;
        value = pms_create_value(PMS_TYPE_NULL, &err);
        if (!value)
            return err;
    }
    // Setting the object already held must not release it.
    if (oid_ && oid_ != oid)
        oid_->release();
    if (value_ && value_ != value)
        value_->release();
    oid_ = oid;
    value_ = value;
    return PMC_OK;
}

long CPmsVarBind::set2(IPmsOid* oid, IPmsValue* value) { return set(oid, value); }

// Hands the parts to the caller, who must release them. A part whose pointer is null is released
// here, and the varbind ends up empty.
void CPmsVarBind::take(IPmsOid** oid, IPmsValue** value)
{
    if (oid)
        *oid = oid_;
    else if (oid_)
        oid_->release();
    if (value)
        *value = value_;
    else if (value_)
        value_->release();
    oid_ = nullptr;
    value_ = nullptr;
}

void CPmsVarBind::set_oid(IPmsOid* oid)
{
    if (oid_ && oid_ != oid)
        oid_->release();
    oid_ = oid;
}

void CPmsVarBind::set_value(IPmsValue* value)
{
    if (value_ && value_ != value)
        value_->release();
    value_ = value;
}

// Falls back to the heap when there is no block or it has no room; release() handles both kinds.
IPmsVarBind* pms_create_varbind_in(CPmsObjectBlock* block, long* err)
{
    if (block) {
        if (void* at = block->take(sizeof(CPmsVarBind), alignof(CPmsVarBind))) {
            CPmsVarBind* varbind = new (at) CPmsVarBind;
            varbind->place_in(block);
            pms_set_error(err, PMC_OK);
            return varbind;
        }
    }
    return pms_create_varbind(err);
}

// Allows for the worst padding: with an alignment of 8, a varbind may need 7 bytes skipped before
// it.
std::size_t pms_varbind_size_in_block() { return sizeof(CPmsVarBind) + alignof(CPmsVarBind) - 1; }

IPmsVarBind* pms_create_varbind(long* err)
{
    IPmsVarBind* varbind = new (std::nothrow) CPmsVarBind;
    pms_set_error(err, varbind ? PMC_OK : PMC_E_NO_MEMORY);
    return varbind;
}
