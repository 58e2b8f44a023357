// CPmsPdu: header fields, the owned varbind list, trap time stamp and enterprise.
#include <new>

#include "snmp/codec/pms_pdu.h"
#include "snmp/core/pmc_copy.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value_base.h"

// Holds the state of one PDU and owns its varbind list, time stamp and enterprise, each of which
// may be null. The setters take over the pointer they accept and release the one it replaces; the
// take methods hand a pointer out and forget it, which passes the duty to release to the caller.
// Varbind calls go on to the list, which is made when the first varbind is added. Copies are deep,
// made by cloning each owned part.
CPmsPdu::~CPmsPdu()
{
    if (list_)
        list_->release();
    if (time_stamp_)
        time_stamp_->release();
    if (enterprise_)
        enterprise_->release();
}

void CPmsPdu::release() { delete this; }

void CPmsPdu::reset()
{
    set_varbind_list(nullptr);
    // The object lives on after a reset, so the pointers are cleared below; otherwise the
    // destructor or a setter would release them a second time.
    if (time_stamp_)
        time_stamp_->release();
    if (enterprise_)
        enterprise_->release();
    time_stamp_ = nullptr;
    enterprise_ = nullptr;
    type_ = PMS_PDU_NONE;
    error_status_ = -1;
    error_index_ = 0;
}

IPmsPdu* CPmsPdu::clone(long* err) const { return pmc_assign_copy(pms_create_pdu(err), this, err); }

// The list is cloned before the old one is dropped, so a failed clone leaves the old list in
// place, though the header fields are already the new ones. A source without a list leaves this
// PDU without one too.
long CPmsPdu::assign(const IPmsPdu* other)
{
    if (!other)
        return PMC_E_INVALID_ARG;
    if (other == this)
        return PMC_OK;
    long rc = assign_header(other);
    if (rc != PMC_OK)
        return rc;
    IPmsVarBindList* list = other->get_varbind_list();
    IPmsVarBindList* copy = nullptr;
    if (list) {
        copy = list->clone(&rc);
        if (!copy)
            return rc;
    }
    set_varbind_list(copy);
    return PMC_OK;
}

long CPmsPdu::assign_header(const IPmsPdu* other)
{
    if (!other)
        return PMC_E_INVALID_ARG;
    if (other == this)
        return PMC_OK;
    type_ = other->get_type();
    request_id_ = static_cast<int>(other->get_request_id());
    error_status_ = static_cast<int>(other->get_error_status());
    error_index_ = other->get_error_index();
    long rc = PMC_OK;
    // Both clones are made before either is stored. If the second fails, the first is released and
    // the old pair stays, but the plain fields above have already changed.
    IPmsValue* stamp = other->get_time_stamp() ? other->get_time_stamp()->clone(&rc) : nullptr;
    if (rc != PMC_OK)
        return rc;
    IPmsOid* enterprise = other->get_enterprise() ? other->get_enterprise()->clone_oid(&rc) : nullptr;
    if (rc != PMC_OK) {
        if (stamp)
            stamp->release();
        return rc;
    }
    if (stamp)
        set_time_stamp(stamp);
    if (enterprise)
        set_enterprise(enterprise);
    return PMC_OK;
}

// A PDU of unset type equals nothing, not even itself. Traps are compared by time stamp and
// enterprise, and one that lacks either equals nothing; other types are compared by request id and
// error fields. The varbinds count in both cases.
bool CPmsPdu::equals(const IPmsPdu* other) const
{
    if (type_ == PMS_PDU_NONE || !other || other->get_type() != type_)
        return false;
    if (type_ == PMS_PDU_TRAP) {
        IPmsValue* stamp = other->get_time_stamp();
        IPmsOid* enterprise = other->get_enterprise();
        if (!time_stamp_ || !enterprise_ || !stamp || !enterprise)
            return false;
        if (!time_stamp_->equals(stamp) || !enterprise_->equals(enterprise))
            return false;
    } else if (request_id_ != other->get_request_id() || error_index_ != other->get_error_index() ||
               error_status_ != other->get_error_status()) {
        return false;
    }
    IPmsVarBindList* list = other->get_varbind_list();
    // No list and an empty list are different here: without a list of its own, this PDU equals
    // only one that has none.
    if (!list_)
        return !list;
    return list_->equals(list);
}

void CPmsPdu::set_varbind_list(IPmsVarBindList* list)
{
    // Setting the list already held must not release it. Null is accepted and drops the list.
    if (list_ && list_ != list)
        list_->release();
    list_ = list;
}

IPmsVarBindList* CPmsPdu::take_varbind_list()
{
    IPmsVarBindList* list = list_;
    list_ = nullptr;
    return list;
}

IPmsVarBindList* CPmsPdu::ensure_list()
{
    if (!list_)
        list_ = pms_create_varbind_list(nullptr);
    return list_;
}

// If no list can be made, the oid and value are left untouched. Otherwise the list's own result is
// returned.
long CPmsPdu::add_varbind(IPmsOid* oid, IPmsValue* value)
{
    IPmsVarBindList* list = ensure_list();
    return list ? list->add_varbind(oid, value) : PMC_E_NO_MEMORY;
}

long CPmsPdu::add_varbind(IPmsVarBind* varbind)
{
    IPmsVarBindList* list = ensure_list();
    return list ? list->add_varbind(varbind) : PMC_E_NO_MEMORY;
}

long CPmsPdu::insert_varbind(IPmsOid* oid, IPmsValue* value)
{
    IPmsVarBindList* list = ensure_list();
    return list ? list->insert_varbind(oid, value) : PMC_E_NO_MEMORY;
}

long CPmsPdu::insert_varbind(IPmsVarBind* varbind)
{
    IPmsVarBindList* list = ensure_list();
    return list ? list->insert_varbind(varbind) : PMC_E_NO_MEMORY;
}

void CPmsPdu::take_first_varbind(IPmsOid** oid, IPmsValue** value)
{
    // Without a list the two out pointers are not written, so callers should set them beforehand.
    if (list_)
        list_->take_first_varbind(oid, value);
}

IPmsVarBind* CPmsPdu::pop_first_varbind() { return list_ ? list_->pop_first_varbind() : nullptr; }

IPmsValue* CPmsPdu::take_time_stamp()
{
    IPmsValue* stamp = time_stamp_;
    time_stamp_ = nullptr;
    return stamp;
}

IPmsOid* CPmsPdu::take_enterprise()
{
    IPmsOid* enterprise = enterprise_;
    enterprise_ = nullptr;
    return enterprise;
}

// A refused value is neither stored nor released, so it stays with the caller. Null is refused as
// well, so the stamp is cleared by take_time_stamp or reset, not from here.
long CPmsPdu::set_time_stamp(IPmsValue* value)
{
    if (!value || value->get_type() != PMS_TYPE_TIME_TICKS)
        return PMC_E_INVALID_ARG;
    if (time_stamp_ && time_stamp_ != value)
        time_stamp_->release();
    time_stamp_ = value;
    return PMC_OK;
}

long CPmsPdu::set_enterprise(IPmsValue* value)
{
    if (!value || value->get_type() != PMS_TYPE_OID || !value->get_oid())
        return PMC_E_INVALID_ARG;
    // What is kept, and later released, is the pointer from get_oid(), not the value passed in.
    IPmsOid* oid = value->get_oid();
    if (enterprise_ && enterprise_ != oid)
        enterprise_->release();
    enterprise_ = oid;
    return PMC_OK;
}

IPmsPdu* pms_create_pdu(long* err)
{
    // The nothrow form turns lack of memory into a null result that can be reported through err,
    // as the codec returns error codes.
    IPmsPdu* pdu = new (std::nothrow) CPmsPdu;
    pms_set_error(err, pdu ? PMC_OK : PMC_E_NO_MEMORY);
    return pdu;
}
