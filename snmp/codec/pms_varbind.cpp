// CPmsVarBind: one OID with its value and a status.
#include <new>

#include "snmp/codec/pms_pdu.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value_base.h"

CPmsVarBind::~CPmsVarBind()
{
    if (oid_)
        oid_->release();
    if (value_)
        value_->release();
}

void CPmsVarBind::release() { delete this; }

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
    bool values = (!value_ && !value) || (value_ && value_->equals(value));
    IPmsOid* oid = other->get_oid();
    bool oids = (!oid_ && !oid) || (oid_ && oid && oid_->equals(oid));
    return values && oids && status_ == other->get_status();
}

long CPmsVarBind::set(IPmsOid* oid, IPmsValue* value)
{
    if (!value) {
        long err = PMC_OK;
        value = pms_create_value(PMS_TYPE_NULL, &err);
        if (!value)
            return err;
    }
    if (oid_ && oid_ != oid)
        oid_->release();
    if (value_ && value_ != value)
        value_->release();
    oid_ = oid;
    value_ = value;
    return PMC_OK;
}

long CPmsVarBind::set2(IPmsOid* oid, IPmsValue* value) { return set(oid, value); }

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

IPmsVarBind* pms_create_varbind(long* err)
{
    IPmsVarBind* varbind = new (std::nothrow) CPmsVarBind;
    pms_set_error(err, varbind ? PMC_OK : PMC_E_NO_MEMORY);
    return varbind;
}
