// The number and empty value classes: text forms, conversions and table-index forms.
#include "snmp/core/pms_number_values.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value_text.h"

namespace {

// The index form of a single number: one sub-identifier.
long append_number_index(std::uint32_t number, IPmsOid* oid)
{
    // Extends the OID without clearing it, so the parts of a table index can be appended one after
    // another.
    return oid ? oid->append_sub_id(number) : static_cast<long>(PMC_E_INVALID_ARG);
}

long write_number_index(std::uint32_t number, IPmsOid* oid)
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    // The write form replaces what the OID held, where the append form keeps it.
    oid->clear();
    return oid->set_unsigned(number);
}

long read_number_index(const IPmsOid* oid, std::uint32_t* number)
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    long err = PMC_OK;
    unsigned long element = oid->get_element(0, &err);
    // The output is written only on success, so a failed read leaves the caller's number as it
    // was.
    if (err == PMC_OK)
        *number = static_cast<std::uint32_t>(element);
    return err;
}

}  // namespace

// ---- INTEGER ----

CPmsValue* CPmsInteger::make_empty() const { return new (std::nothrow) CPmsInteger; }
// The class picks the visitor method that matches it; a null visitor is an error, not a silent
// skip.
long CPmsInteger::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_integer(this) : PMC_E_INVALID_ARG; }

long CPmsInteger::assign(const IPmsValue* other)
{
    if (!same_type(other))
        return PMC_E_INVALID_ARG;
    // Reading through the interface needs no downcast of other. The type check must come first,
    // because the error of get_long is not collected.
    value_ = static_cast<std::int32_t>(other->get_long(nullptr));
    return PMC_OK;
}

void CPmsInteger::clear() { value_ = 0; }
long CPmsInteger::get_type() const { return PMS_TYPE_INTEGER; }
bool CPmsInteger::equals(const IPmsValue* other) const { return same_type(other) && other->get_long(nullptr) == value_; }

void CPmsInteger::query_interface(unsigned long id, void** out)
{
    // A value answers to the class base number plus its type number and leaves other identifiers,
    // and a null out, to its base. The address stored is that of a CPmsInteger, so the caller must
    // cast the void pointer back to exactly that class.
    if (out && id == PMS_IID_CLASS + PMS_TYPE_INTEGER)
        *out = this;
    else
        CPmsValue::query_interface(id, out);
}

long CPmsInteger::get_long(long* err) const
{
    pms_set_error(err, PMC_OK);
    return value_;
}

long CPmsInteger::set_long(long value)
{
    // Where long has 64 bits only the low 32 are kept: 4294967295 is stored as -1, and the result
    // is still PMC_OK.
    value_ = static_cast<std::int32_t>(value);
    return PMC_OK;
}

long CPmsInteger::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    // The longest text, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value_);
    return out->set(text);
}

long CPmsInteger::set_text(const char* text)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    value_ = static_cast<std::int32_t>(pms_read_decimal(text));
    return PMC_OK;
}

std::size_t CPmsInteger::get_count() const { return 1; }
// A number is one sub-identifier with no length in front, so the implied flag changes nothing.
// This must agree with what append_index adds.
std::size_t CPmsInteger::get_index_length(bool) const { return 1; }
// Sub-identifiers are unsigned, so -1 goes out as 4294967295; read_index casts it back to -1.
long CPmsInteger::append_index(IPmsOid* oid, bool) const { return append_number_index(static_cast<std::uint32_t>(value_), oid); }
long CPmsInteger::write_index(IPmsOid* oid, bool) const { return write_number_index(static_cast<std::uint32_t>(value_), oid); }

long CPmsInteger::read_index(const IPmsOid* oid, bool, std::size_t)
{
    // A local is needed because the helper writes an unsigned number. value_ changes only when the
    // read succeeded.
    std::uint32_t number = 0;
    long rc = read_number_index(oid, &number);
    if (rc == PMC_OK)
        value_ = static_cast<std::int32_t>(number);
    return rc;
}

// ---- Gauge32, Counter32, TimeTicks ----

CPmsValue* CPmsGauge32::make_empty() const { return new (std::nothrow) CPmsGauge32; }
long CPmsGauge32::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_gauge32(this) : PMC_E_INVALID_ARG; }

long CPmsGauge32::assign(const IPmsValue* other)
{
    if (!same_type(other))
        return PMC_E_INVALID_ARG;
    value_ = static_cast<std::uint32_t>(other->get_unsigned(nullptr));
    return PMC_OK;
}

void CPmsGauge32::clear() { value_ = 0; }
long CPmsGauge32::get_type() const { return PMS_TYPE_GAUGE32; }

bool CPmsGauge32::equals(const IPmsValue* other) const
{
    return same_type(other) && other->get_unsigned(nullptr) == value_;
}

void CPmsGauge32::query_interface(unsigned long id, void** out)
{
    if (out && id == PMS_IID_CLASS + PMS_TYPE_GAUGE32)
        *out = static_cast<CPmsGauge32*>(this);
    else
        CPmsValue::query_interface(id, out);
}

unsigned long CPmsGauge32::get_unsigned(long* err) const
{
    pms_set_error(err, PMC_OK);
    return value_;
}

long CPmsGauge32::set_unsigned(unsigned long value)
{
    // Keeps the low 32 bits, so where long has 64 bits 4294967296 becomes 0.
    value_ = static_cast<std::uint32_t>(value);
    return PMC_OK;
}

long CPmsGauge32::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    char text[16];
    std::snprintf(text, sizeof text, "%" PRIu32, value_);
    return out->set(text);
}

long CPmsGauge32::set_text(const char* text)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    value_ = pms_read_decimal(text);
    return PMC_OK;
}

std::size_t CPmsGauge32::get_count() const { return 1; }
std::size_t CPmsGauge32::get_index_length(bool) const { return 1; }
long CPmsGauge32::append_index(IPmsOid* oid, bool) const { return append_number_index(value_, oid); }
long CPmsGauge32::write_index(IPmsOid* oid, bool) const { return write_number_index(value_, oid); }
// The member can be passed directly because the helper leaves it alone on failure.
long CPmsGauge32::read_index(const IPmsOid* oid, bool, std::size_t) { return read_number_index(oid, &value_); }

// Each descendant needs its own override; with the inherited one an empty copy of a Counter32
// would be a plain CPmsGauge32.
CPmsValue* CPmsCounter32::make_empty() const { return new (std::nothrow) CPmsCounter32; }
long CPmsCounter32::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_counter32(this) : PMC_E_INVALID_ARG; }
long CPmsCounter32::get_type() const { return PMS_TYPE_COUNTER32; }

void CPmsCounter32::query_interface(unsigned long id, void** out)
{
    // After its own identifier the request goes to CPmsGauge32, so a Counter32 also answers to the
    // Gauge32 identifier. Use get_type to tell the two apart.
    if (out && id == PMS_IID_CLASS + PMS_TYPE_COUNTER32)
        *out = this;
    else
        CPmsGauge32::query_interface(id, out);
}

CPmsValue* CPmsTimeTicks::make_empty() const { return new (std::nothrow) CPmsTimeTicks; }
long CPmsTimeTicks::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_time_ticks(this) : PMC_E_INVALID_ARG; }
long CPmsTimeTicks::get_type() const { return PMS_TYPE_TIME_TICKS; }

void CPmsTimeTicks::query_interface(unsigned long id, void** out)
{
    // Like Counter32, this also answers to the Gauge32 identifier through the parent class.
    if (out && id == PMS_IID_CLASS + PMS_TYPE_TIME_TICKS)
        *out = this;
    else
        CPmsGauge32::query_interface(id, out);
}

// ---- Counter64 ----

CPmsValue* CPmsCounter64::make_empty() const { return new (std::nothrow) CPmsCounter64; }
long CPmsCounter64::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_counter64(this) : PMC_E_INVALID_ARG; }

long CPmsCounter64::assign(const IPmsValue* other)
{
    if (!same_type(other))
        return PMC_E_INVALID_ARG;
    // The halves are copied one by one because unsigned long may have only 32 bits and
    // get_unsigned returns just the low half.
    high_ = static_cast<std::uint32_t>(other->get_high(nullptr));
    low_ = static_cast<std::uint32_t>(other->get_low(nullptr));
    return PMC_OK;
}

void CPmsCounter64::clear() { high_ = low_ = 0; }
long CPmsCounter64::get_type() const { return PMS_TYPE_COUNTER64; }

bool CPmsCounter64::equals(const IPmsValue* other) const
{
    return same_type(other) && other->get_high(nullptr) == high_ && other->get_low(nullptr) == low_;
}

void CPmsCounter64::query_interface(unsigned long id, void** out)
{
    if (out && id == PMS_IID_CLASS + PMS_TYPE_COUNTER64)
        *out = this;
    else
        CPmsValue::query_interface(id, out);
}

unsigned long CPmsCounter64::get_unsigned(long* err) const
{
    pms_set_error(err, PMC_OK);
    // For 4294967301, which is high 1 and low 5, this returns 5 and reports PMC_OK. Callers that
    // need the full number read get_high and get_low.
    return low_;
}

long CPmsCounter64::set_unsigned(unsigned long value)
{
    low_ = static_cast<std::uint32_t>(value);
    // Without this the high half of an earlier number would stay and be joined to the new low
    // half.
    high_ = 0;
    return PMC_OK;
}

unsigned long CPmsCounter64::get_high(long* err) const
{
    pms_set_error(err, PMC_OK);
    return high_;
}

unsigned long CPmsCounter64::get_low(long* err) const
{
    pms_set_error(err, PMC_OK);
    return low_;
}

long CPmsCounter64::set_high(unsigned long value)
{
    // Leaves the low half as it is, so a full 64-bit number takes both set_high and set_low.
    high_ = static_cast<std::uint32_t>(value);
    return PMC_OK;
}

long CPmsCounter64::set_low(unsigned long value)
{
    low_ = static_cast<std::uint32_t>(value);
    return PMC_OK;
}

long CPmsCounter64::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    char text[24];
    // The high half is widened before the shift, since shifting a 32-bit number by 32 is
    // undefined. High 1 and low 5 print as 4294967301; the longest number has 20 digits, which
    // fits the 24 bytes.
    std::snprintf(text, sizeof text, "%" PRIu64, (static_cast<std::uint64_t>(high_) << 32) | low_);
    return out->set(text);
}

// Digits only; numbers beyond 2^64 - 1 wrap modulo 2^64.
long CPmsCounter64::set_text(const char* text)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    std::uint64_t value = 0;
    long rc = PMC_OK;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') {
            rc = PMC_E_INVALID_ARG;
            break;
        }
        value = value * 10u + static_cast<std::uint64_t>(*p - '0');
    }
    // Reached after a bad character too, so the digits before it are stored even though an error
    // is returned: "12x" leaves 12. An empty text stores 0 and returns PMC_OK.
    high_ = static_cast<std::uint32_t>(value >> 32);
    low_ = static_cast<std::uint32_t>(value);
    return rc;
}

std::size_t CPmsCounter64::get_count() const { return 1; }

// ---- NULL and exceptions ----

CPmsValue* CPmsNull::make_empty() const { return new (std::nothrow) CPmsNull; }
long CPmsNull::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_null(this) : PMC_E_INVALID_ARG; }
// There is no content to copy, so assigning comes down to the type check.
long CPmsNull::assign(const IPmsValue* other) { return same_type(other) ? PMC_OK : PMC_E_INVALID_ARG; }
void CPmsNull::clear() {}
long CPmsNull::get_type() const { return PMS_TYPE_NULL; }
bool CPmsNull::equals(const IPmsValue* other) const { return same_type(other); }

void CPmsNull::query_interface(unsigned long id, void** out)
{
    if (out && id == PMS_IID_CLASS + PMS_TYPE_NULL)
        *out = this;
    else
        CPmsValue::query_interface(id, out);
}

// The type has to be passed on, because the class alone does not say which of the three exceptions
// this is.
CPmsValue* CPmsExceptionValue::make_empty() const { return new (std::nothrow) CPmsExceptionValue(type_); }
long CPmsExceptionValue::accept(IPmsValueVisitor* visitor) { return visitor ? visitor->visit_exception(this) : PMC_E_INVALID_ARG; }
// type_ is not taken over from other; an exception cannot be turned into a different one by
// assignment.
long CPmsExceptionValue::assign(const IPmsValue* other) { return same_type(other) ? PMC_OK : PMC_E_INVALID_ARG; }
// The type stays, so a cleared noSuchInstance is still a noSuchInstance.
void CPmsExceptionValue::clear() {}
long CPmsExceptionValue::get_type() const { return type_; }
bool CPmsExceptionValue::equals(const IPmsValue* other) const { return same_type(other); }

void CPmsExceptionValue::query_interface(unsigned long id, void** out)
{
    // One identifier covers all three exceptions, unlike the base-plus-type numbers of the other
    // classes, so the caller reads get_type to learn which it got.
    if (out && id == PMS_IID_EXCEPTION)
        *out = this;
    else
        CPmsValue::query_interface(id, out);
}
