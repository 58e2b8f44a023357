// CPmsVarBindList: the ordered, owning array of varbinds; copies, splits and marks.
#include <new>

#include "snmp/codec/pms_pdu.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_value_base.h"

// Keeps varbinds in message order and owns each one until it is removed, popped or split off. The
// add and insert calls end in put, which takes ownership only when it succeeds; the forms that
// take an OID and a value first wrap them in a new varbind. Cloning goes through copy_range, which
// makes deep copies, whereas split_front moves the same objects to another list. Exceptions from
// the vector while it grows are turned into error results.
CPmsVarBindList::~CPmsVarBindList()
{
    for (IPmsVarBind* varbind : items_)
        varbind->release();
}

void CPmsVarBindList::release() { delete this; }

// An empty list needs its own path because copy_range refuses start 0 when there are no items.
IPmsVarBindList* CPmsVarBindList::clone(long* err) const
{
    if (!items_.empty())
        return copy_range(0, items_.size(), err);
    return pms_create_varbind_list(err);
}

// Order matters: the same varbinds in another order are not equal. Equal counts are checked first,
// so at(i) stays in range on both sides.
bool CPmsVarBindList::equals(const IPmsVarBindList* other) const
{
    if (!other || other->get_count() != items_.size())
        return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]->equals(other->at(i)))
            return false;
    }
    return true;
}

// On failure the caller still owns the varbind. Inserting at the front shifts the rest, so
// inserting a and then b gives b, a.
long CPmsVarBindList::put(IPmsVarBind* varbind, bool front)
{
    if (!varbind)
        return PMC_E_INVALID_ARG;
    try {
        if (front)
            items_.insert(items_.begin(), varbind);
        else
            items_.push_back(varbind);
    } catch (...) {
        return PMC_E_NO_MEMORY;
    }
    return PMC_OK;
}

// On success the list owns the OID and the value; on any failure both remain the caller's. A null
// value is stored as a NULL value.
long CPmsVarBindList::make_and_put(IPmsOid* oid, IPmsValue* value, bool front)
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    long err = PMC_OK;
    IPmsVarBind* varbind = pms_create_varbind(&err);
    if (!varbind)
        return err;
    long rc = varbind->set(oid, value);
    if (rc == PMC_OK)
        rc = put(varbind, front);
    if (rc != PMC_OK) {
        // The caller keeps what it gave; only a NULL value made here goes.
        IPmsOid* given = nullptr;
        IPmsValue* held = nullptr;
        // Empties the varbind first, so that releasing it below cannot release the caller's
        // objects.
        varbind->take(&given, &held);
        // Differs from the argument only when set() replaced a null value, and that replacement
        // has no other owner.
        if (held && held != value)
            held->release();
        varbind->release();
    }
    return rc;
}

long CPmsVarBindList::add_varbind(IPmsOid* oid, IPmsValue* value) { return make_and_put(oid, value, false); }
long CPmsVarBindList::add_varbind(IPmsVarBind* varbind) { return put(varbind, false); }
long CPmsVarBindList::insert_varbind(IPmsOid* oid, IPmsValue* value) { return make_and_put(oid, value, true); }
long CPmsVarBindList::insert_varbind(IPmsVarBind* varbind) { return put(varbind, true); }

// The removed varbind goes to the caller, who must release it, or is released here when out is
// null.
long CPmsVarBindList::remove(std::size_t index, IPmsVarBind** out)
{
    if (index >= items_.size())
        return PMC_E_INVALID_ARG;
    IPmsVarBind* varbind = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    if (out)
        *out = varbind;
    else
        varbind->release();
    return PMC_OK;
}

// With an empty list neither output is written, so callers should set them to null beforehand.
void CPmsVarBindList::take_first_varbind(IPmsOid** oid, IPmsValue** value)
{
    IPmsVarBind* first = pop_first_varbind();
    if (!first)
        return;
    first->take(oid, value);
    // Its parts are already handed over or released, so only the empty varbind ends here.
    first->release();
}

IPmsVarBind* CPmsVarBindList::pop_first_varbind()
{
    if (items_.empty())
        return nullptr;
    IPmsVarBind* first = items_.front();
    items_.erase(items_.begin());
    return first;
}

IPmsVarBind* CPmsVarBindList::at(std::size_t index) const
{
    return index < items_.size() ? items_[index] : nullptr;
}

// Copies at most count items. With 5 items, start 3 and count 10, left is 2 and end is 5.
// Comparing count with left avoids computing start + count, which could overflow for a huge count.
IPmsVarBindList* CPmsVarBindList::copy_range(std::size_t start, std::size_t count, long* err) const
{
    if (start >= items_.size()) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return nullptr;
    }
    std::size_t left = items_.size() - start;
    std::size_t end = start + (count < left ? count : left);
    IPmsVarBindList* copy = pms_create_varbind_list(err);
    if (!copy)
        return nullptr;
    for (std::size_t i = start; i < end; ++i) {
        long rc = PMC_OK;
        IPmsVarBind* varbind = items_[i]->clone(&rc);
        if (varbind)
            rc = copy->add_varbind(varbind);
        if (rc != PMC_OK) {
            // Non-null here means the clone worked but adding it failed, so it is still ours to
            // release.
            if (varbind)
                varbind->release();
            copy->release();
            pms_set_error(err, rc);
            return nullptr;
        }
    }
    pms_set_error(err, PMC_OK);
    return copy;
}

// Moves up to count varbinds, without copying them, into a new list. Asking for more than there
// are moves them all.
IPmsVarBindList* CPmsVarBindList::split_front(std::size_t count, long* err)
{
    CPmsVarBindList* front = new (std::nothrow) CPmsVarBindList;
    if (!front) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    std::size_t n = count < items_.size() ? count : items_.size();
    try {
        front->items_.assign(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(n));
    } catch (...) {
        front->release();
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    // Done only after the new list holds the pointers, so a failure above leaves this list whole.
    // Erasing drops pointers and releases nothing.
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(n));
    pms_set_error(err, PMC_OK);
    return front;
}

// The position counts from 1, as the SNMP error index does: with 4 items and position 3, the third
// gets the status and the others PMS_STATUS_OTHER. Position 0 or one past the end marks none.
std::size_t CPmsVarBindList::mark_status(long status, std::size_t position)
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->set_status(i + 1 == position ? status : PMS_STATUS_OTHER);
    return items_.size();
}

std::size_t CPmsVarBindList::set_status_all(long status)
{
    for (IPmsVarBind* varbind : items_)
        varbind->set_status(status);
    return items_.size();
}

// Only makes room; the count stays the same. False means the memory could not be had, and the
// items are unchanged.
bool CPmsVarBindList::reserve(std::size_t n)
{
    try {
        items_.reserve(n);
    } catch (...) {
        return false;
    }
    return true;
}

IPmsVarBindList* pms_create_varbind_list(long* err)
{
    IPmsVarBindList* list = new (std::nothrow) CPmsVarBindList;
    pms_set_error(err, list ? PMC_OK : PMC_E_NO_MEMORY);
    return list;
}
