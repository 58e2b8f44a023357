// SNMP targets: copying across the common part, form-specific settings and equality.
#include "snmp/codec/pms_snmp_target.h"

#include <cstring>
#include <new>

#include "snmp/core/pmc_copy.h"
#include "snmp/core/pmc_network_address.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_value_base.h"

// ---- common part ----

CPmsSnmpTarget::~CPmsSnmpTarget()
{
    // The target owns its clone of the address, so it releases it here; null means none was ever
    // set.
    if (address_)
        address_->release();
}

// Keeps a private clone, so the caller still owns the address it passed. Null clears the setting.
// If cloning fails, the target is left with no address, because the old one has already been
// released.
long CPmsSnmpTarget::set_address(const IPmcNetworkAddress* address)
{
    // Passing back the pointer from get_address() must stop here: the code below would release
    // that object and then clone it. This also covers null when nothing is set.
    if (address == address_)
        return PMC_OK;
    if (address_)
        address_->release();
    // Cleared before the clone is tried, so that a failure cannot leave a pointer to the released
    // address for the destructor to release again.
    address_ = nullptr;
    if (!address)
        return PMC_OK;
    IPmcNetworkAddress* copy = nullptr;
    int rc = address->clone(&copy);
    // The clone is kept only on success; an object handed back together with an error is released,
    // since nothing else would own it.
    if (rc == PMC_OK)
        address_ = copy;
    else if (copy)
        copy->release();
    return rc;
}

// Only the address step can fail, so it runs first: on an error the version, timeout, retries,
// size and port still have their old values. The caller must pass a non-null other.
long CPmsSnmpTarget::assign_common(const IPmsSnmpTarget* other)
{
    long rc = set_address(other->get_address());
    if (rc != PMC_OK)
        return rc;
    version_ = static_cast<int>(other->get_version());
    timeout_ = static_cast<int>(other->get_timeout());
    retries_ = static_cast<int>(other->get_retries());
    max_size_ = other->get_max_size();
    local_port_ = other->get_local_port();
    return PMC_OK;
}

// ---- community form ----

CPmsCommunityTarget::~CPmsCommunityTarget() { clear(); }

void CPmsCommunityTarget::release() { delete this; }

// Double dispatch: the visitor method is picked by the target's real type, so callers holding only
// an IPmsSnmpTarget need no cast. The visitor's own result is returned.
long CPmsCommunityTarget::accept(IPmsSnmpTargetVisitor* visitor)
{
    return visitor ? visitor->visit_community_target(this) : PMC_E_INVALID_ARG;
}

// Drops the community and nothing else; address and numbers stay. The pointer is nulled afterwards
// so that a second clear, or the destructor that calls this, does not free the array twice.
void CPmsCommunityTarget::clear()
{
    if (community_) {
        std::memset(community_, 0, std::strlen(community_));
        delete[] community_;
    }
    community_ = nullptr;
}

// Copies the text, so the caller's buffer may go away afterwards. Null leaves no community at all,
// while "" is stored as a one-byte array.
long CPmsCommunityTarget::set_community(const char* text)
{
    // Text from get_community() is this very array; clear() would free it before it could be
    // copied.
    if (text == community_)
        return PMC_OK;
    clear();
    if (!text)
        return PMC_OK;
    std::size_t length = std::strlen(text);
    community_ = new (std::nothrow) char[length + 1];
    // The old text is already gone at this point, so running out of memory leaves the target
    // without a community.
    if (!community_)
        return PMC_E_NO_MEMORY;
    std::memcpy(community_, text, length + 1);
    return PMC_OK;
}

IPmsSnmpTarget* CPmsCommunityTarget::clone(long* err) const { return pmc_assign_copy(pms_create_community_target(err), this, err); }

// The common part goes first, so a target of another form has already passed on its address and
// numbers when the call returns PMC_E_INVALID_ARG.
long CPmsCommunityTarget::assign(const IPmsSnmpTarget* other)
{
    if (!other)
        return PMC_E_INVALID_ARG;
    if (other == this)
        return PMC_OK;
    long rc = assign_common(other);
    if (rc != PMC_OK)
        return rc;
    void* view = nullptr;
    other->query_interface(PMS_TARGET_IID_COMMUNITY, &view);
    if (!view)
        return PMC_E_INVALID_ARG;
    return set_community(static_cast<CPmsCommunityTarget*>(view)->get_community());
}

// Looks at the form and the community only: two targets with different addresses or timeouts but
// the same community are equal.
bool CPmsCommunityTarget::equals(const IPmsSnmpTarget* other) const
{
    if (!other)
        return false;
    void* view = nullptr;
    other->query_interface(PMS_TARGET_IID_COMMUNITY, &view);
    if (!view)
        return false;
    const char* community = static_cast<CPmsCommunityTarget*>(view)->get_community();
    // strcmp must not see null, so that case is settled here: unset equals unset, but unset
    // differs from "".
    if (!community_ || !community)
        return !community_ && !community;
    return std::strcmp(community_, community) == 0;
}

// Each case stores a pointer converted to exactly the type the caller will cast back to from
// void*; storing a plain self for the base kinds could give a wrong address. Kinds of the other
// form give null, which is how assign and equals tell the forms apart. No reference is added.
void CPmsCommunityTarget::query_interface(long kind, void** out) const
{
    if (!out)
        return;
    auto* self = const_cast<CPmsCommunityTarget*>(this);
    switch (kind) {
    case 0: *out = static_cast<IPmsSnmpTarget*>(self); break;
    case 1: *out = static_cast<CPmsSnmpTarget*>(self); break;
    case 2:
    case 3: *out = self; break;
    default: *out = nullptr; break;
    }
}

// ---- USM form ----

CPmsUsmTarget::~CPmsUsmTarget()
{
    // The pass phrases are overwritten before the string members' own destructors give the memory
    // back.
    auth_pass_phrase_.wipe();
    priv_pass_phrase_.wipe();
}

void CPmsUsmTarget::release() { delete this; }

long CPmsUsmTarget::accept(IPmsSnmpTargetVisitor* visitor)
{
    return visitor ? visitor->visit_usm_target(this) : PMC_E_INVALID_ARG;
}

namespace {

// Stores text (null as empty); -3 when the string could not hold it.
long store_text(CPmcString& field, const char* text, bool secret)
{
    // The field's own text must not go further: for a secret, wipe() would destroy the source
    // before it is copied.
    if (text == field.c_str())
        return PMC_OK;
    // A secret is wiped before the assignment, while the field still holds the old text.
    if (secret)
        field.wipe();
    std::size_t length = text ? std::strlen(text) : 0;
    field.assign(text, length);
    // The result of the assignment is read from the length: if 8 characters were asked for and the
    // field does not hold 8, the store failed.
    return field.length() == length ? PMC_OK : PMC_E_NO_MEMORY;
}

}  // namespace

// A name of 32 bytes is accepted and one of 33 is refused with the old name kept. Null stores an
// empty name.
long CPmsUsmTarget::set_security_name(const char* text)
{
    if (text && std::strlen(text) > MAX_SECURITY_NAME)
        return PMC_E_INVALID_ARG;
    return store_text(security_name_, text, false);
}

long CPmsUsmTarget::set_security_level(long level)
{
    security_level_ = static_cast<int>(level);
    return PMC_OK;
}

long CPmsUsmTarget::set_auth_protocol(long protocol)
{
    auth_protocol_ = static_cast<int>(protocol);
    return PMC_OK;
}

long CPmsUsmTarget::set_priv_protocol(long protocol)
{
    priv_protocol_ = static_cast<int>(protocol);
    return PMC_OK;
}

long CPmsUsmTarget::set_auth_pass_phrase(const char* text) { return store_text(auth_pass_phrase_, text, true); }
long CPmsUsmTarget::set_priv_pass_phrase(const char* text) { return store_text(priv_pass_phrase_, text, true); }
long CPmsUsmTarget::set_context_name(const char* text) { return store_text(context_name_, text, false); }

// Null data or a zero length both mean an empty engine ID, and both are passed on in one form.
long CPmsUsmTarget::set_engine_id(const unsigned char* data, std::size_t length)
{
    if (data && length)
        return engine_id_.set(data, length);
    return engine_id_.set(nullptr, 0);
}

IPmsSnmpTarget* CPmsUsmTarget::clone(long* err) const { return pmc_assign_copy(pms_create_usm_target(err), this, err); }

// Stops at the first setting that fails; those copied before it stay changed, so after an error
// the target may be a mix of old and new.
long CPmsUsmTarget::assign(const IPmsSnmpTarget* other)
{
    if (!other)
        return PMC_E_INVALID_ARG;
    if (other == this)
        return PMC_OK;
    long rc = assign_common(other);
    if (rc != PMC_OK)
        return rc;
    void* view = nullptr;
    other->query_interface(PMS_TARGET_IID_USM, &view);
    if (!view)
        return PMC_E_INVALID_ARG;
    auto* usm = static_cast<CPmsUsmTarget*>(view);
    if ((rc = set_security_name(usm->get_security_name())) != PMC_OK)
        return rc;
    // These three setters return PMC_OK for every number, so their results are not checked.
    set_security_level(usm->get_security_level());
    set_auth_protocol(usm->get_auth_protocol());
    set_priv_protocol(usm->get_priv_protocol());
    if ((rc = set_auth_pass_phrase(usm->get_auth_pass_phrase())) != PMC_OK)
        return rc;
    if ((rc = set_priv_pass_phrase(usm->get_priv_pass_phrase())) != PMC_OK)
        return rc;
    if ((rc = set_context_name(usm->get_context_name())) != PMC_OK)
        return rc;
    // The length is passed along with the bytes because an engine ID is binary and may contain
    // zero bytes.
    CPmcByteString* engine = usm->get_engine_id();
    return set_engine_id(reinterpret_cast<const unsigned char*>(engine->c_str()), engine->get_length());
}

bool CPmsUsmTarget::equals(const IPmsSnmpTarget* other) const
{
    if (!other)
        return false;
    // The view stays null for a community target, which here means "not equal" rather than an
    // error as in assign.
    void* view = nullptr;
    other->query_interface(PMS_TARGET_IID_USM, &view);
    if (!view)
        return false;
    auto* usm = static_cast<CPmsUsmTarget*>(view);
    return security_name_.compare(usm->get_security_name()) == 0 && security_level_ == usm->get_security_level() &&
           auth_protocol_ == usm->get_auth_protocol() && priv_protocol_ == usm->get_priv_protocol() &&
           auth_pass_phrase_.compare(usm->get_auth_pass_phrase()) == 0 &&
           priv_pass_phrase_.compare(usm->get_priv_pass_phrase()) == 0 &&
           context_name_.compare(usm->get_context_name()) == 0;
}

void CPmsUsmTarget::query_interface(long kind, void** out) const
{
    if (!out)
        return;
    auto* self = const_cast<CPmsUsmTarget*>(this);
    switch (kind) {
    case 0: *out = static_cast<IPmsSnmpTarget*>(self); break;
    case 1: *out = static_cast<CPmsSnmpTarget*>(self); break;
    case 4:
    case 5: *out = self; break;
    default: *out = nullptr; break;
    }
}

// ---- factories ----

CPmsCommunityTarget* pms_create_community_target(long* err)
{
    // The nothrow form turns lack of memory into a null target with PMC_E_NO_MEMORY. The caller
    // ends the target with release(); its destructor is private.
    CPmsCommunityTarget* target = new (std::nothrow) CPmsCommunityTarget;
    pms_set_error(err, target ? PMC_OK : PMC_E_NO_MEMORY);
    return target;
}

CPmsUsmTarget* pms_create_usm_target(long* err)
{
    CPmsUsmTarget* target = new (std::nothrow) CPmsUsmTarget;
    pms_set_error(err, target ? PMC_OK : PMC_E_NO_MEMORY);
    return target;
}

IPmsSnmpTarget* pms_create_target(long kind, long* err)
{
    if (kind != PMS_TARGET_COMMUNITY) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return nullptr;
    }
    return pms_create_community_target(err);
}
