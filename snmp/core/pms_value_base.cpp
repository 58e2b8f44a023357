// CPmsValue: the defaults of every value operation (mostly "not supported", -5).
#include "snmp/core/pms_value_base.h"

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_object_block.h"

// Supplies fallback behaviour for SNMP values, so a concrete type overrides just the operations it
// supports. Several defaults are built on other virtual calls: clone on make_empty, initialize and
// assign, to_text on write_text, and to_octets on write_octets, which in turn reads get_octets. A
// value lives either alone on the heap or inside a shared object block, and block_ decides how
// release ends it.
long CPmsValue::accept(IPmsValueVisitor*) { return PMC_E_NOT_SUPPORTED; }

void CPmsValue::release()
{
    // Read before the destructor runs, because the member may not be touched afterwards.
    CPmsObjectBlock* block = block_;
    if (!block) {
        delete this;
        return;
    }
    // Only the destructor runs here, since the memory belongs to the block; drop then gives back
    // the hold taken in place_in.
    this->~CPmsValue();
    block->drop();
}

// Destroys the value only if it lives in this very block, and leaves the block's hold undropped,
// unlike release. False means nothing was done and the value is still alive.
bool CPmsValue::end_within(CPmsObjectBlock* block)
{
    if (!block || block_ != block)
        return false;
    this->~CPmsValue();
    return true;
}

void CPmsValue::place_in(CPmsObjectBlock* block)
{
    block_ = block;
    block->hold();
}

long CPmsValue::initialize() { return PMC_OK; }

IPmsValue* CPmsValue::clone(long* err) const
{
    CPmsValue* copy = make_empty();
    if (!copy) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    long rc = copy->initialize();
    // Assign runs only on an initialized copy; if either step fails, the half-made copy is
    // released and the caller gets null with that step's code.
    if (rc == PMC_OK)
        rc = copy->assign(this);
    if (rc != PMC_OK) {
        copy->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    pms_set_error(err, PMC_OK);
    return copy;
}

IPmsOid* CPmsValue::get_oid() { return nullptr; }

void CPmsValue::query_interface(unsigned long id, void** out)
{
    if (!out)
        return;
    // The two pointers may differ in address, so the caller must cast the void pointer back to
    // exactly the type that the id names. An unknown id stores null.
    if (id == PMS_IID_VALUE)
        *out = static_cast<IPmsValue*>(this);
    else if (id == PMS_IID_VALUE_BASE)
        *out = this;
    else
        *out = nullptr;
}

bool CPmsValue::is_valid() const { return true; }

long CPmsValue::get_long(long* err) const
{
    pms_set_error(err, PMC_E_NOT_SUPPORTED);
    return -1;
}

unsigned long CPmsValue::get_unsigned(long* err) const
{
    pms_set_error(err, PMC_E_NOT_SUPPORTED);
    return PMS_NO_NUMBER;
}

CPmcByteString* CPmsValue::to_text(long* err) const
{
    CPmcByteString* text = pmc_create_byte_string(err);
    // A failed write still returns the string, so callers must check err and not just the pointer.
    if (text)
        pms_set_error(err, write_text(text));
    return text;
}

long CPmsValue::write_text(CPmcByteString*) const { return PMC_E_NOT_SUPPORTED; }

const unsigned char* CPmsValue::get_octets(std::size_t*, long* err) const
{
    pms_set_error(err, PMC_E_NOT_SUPPORTED);
    return nullptr;
}

CPmcByteString* CPmsValue::to_octets(long* err) const
{
    CPmcByteString* octets = pmc_create_byte_string(err);
    if (octets)
        pms_set_error(err, write_octets(octets));
    return octets;
}

long CPmsValue::write_octets(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    std::size_t length = 0;
    long err = PMC_OK;
    const unsigned char* octets = get_octets(&length, &err);
    if (err != PMC_OK)
        return err;
    return out->set(octets, length);
}

unsigned short CPmsValue::get_port(long* err) const
{
    pms_set_error(err, PMC_E_NOT_SUPPORTED);
    // 65535 is also a legal port, so only err tells failure apart.
    return 0xFFFF;
}

unsigned long CPmsValue::get_high(long* err) const
{
    pms_set_error(err, PMC_E_NOT_SUPPORTED);
    return PMS_NO_NUMBER;
}

unsigned long CPmsValue::get_low(long* err) const
{
    pms_set_error(err, PMC_E_NOT_SUPPORTED);
    return PMS_NO_NUMBER;
}

long CPmsValue::set_long(long) { return PMC_E_NOT_SUPPORTED; }
long CPmsValue::set_unsigned(unsigned long) { return PMC_E_NOT_SUPPORTED; }
long CPmsValue::set_text(const char*) { return PMC_E_NOT_SUPPORTED; }

long CPmsValue::set_text(const CPmcByteString* text)
{
    // Dispatches to the type's own C string overload; the text therefore ends at the first zero
    // byte.
    return text ? set_text(text->c_str()) : PMC_E_INVALID_ARG;
}

long CPmsValue::set_octets(const unsigned char*, std::size_t) { return PMC_E_NOT_SUPPORTED; }

long CPmsValue::set_octets(const CPmcByteString* data)
{
    if (!data)
        return PMC_E_INVALID_ARG;
    // Passes the length along, so zero bytes inside the data are kept, unlike in set_text.
    return set_octets(reinterpret_cast<const unsigned char*>(data->c_str()), data->get_length());
}

long CPmsValue::set_port(unsigned short) { return PMC_E_NOT_SUPPORTED; }
long CPmsValue::set_high(unsigned long) { return PMC_E_NOT_SUPPORTED; }
long CPmsValue::set_low(unsigned long) { return PMC_E_NOT_SUPPORTED; }
std::size_t CPmsValue::get_count() const { return 0; }
std::size_t CPmsValue::get_index_length(bool) const { return get_count(); }

unsigned long CPmsValue::get_element(std::size_t, long* err) const
{
    pms_set_error(err, PMC_E_NOT_SUPPORTED);
    return PMS_NO_NUMBER;
}

long CPmsValue::append_index(IPmsOid*, bool) const { return PMC_E_NOT_SUPPORTED; }
long CPmsValue::write_index(IPmsOid*, bool) const { return PMC_E_NOT_SUPPORTED; }
long CPmsValue::read_index(const IPmsOid*, bool, std::size_t) { return PMC_E_NOT_SUPPORTED; }
