// CPmsOid: comparing, building and taking apart dotted object identifier text.
#include "snmp/core/pms_oid_value.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_result.h"

namespace {

std::size_t count_of_text(const char* text)
{
    if (!text || !*text)
        return 0;
    std::size_t count = 1;
    for (const char* p = text; *p; ++p)
        count += *p == '.';
    return count;
}

// Relation of text a to text b, character by character.
long relate(const char* a, const char* b)
{
    std::size_t i = 0;
    while (a[i] && a[i] == b[i])
        ++i;
    if (!a[i] && !b[i])
        return PMS_OID_EQUAL;
    if (!a[i])
        return b[i] == '.' ? PMS_OID_PREFIX_OF_OTHER : PMS_OID_BEFORE;
    if (!b[i])
        return a[i] == '.' ? PMS_OID_UNDER_OTHER : PMS_OID_AFTER;
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? PMS_OID_BEFORE : PMS_OID_AFTER;
}

}  // namespace

CPmsValue* CPmsOid::make_empty() const { return new (std::nothrow) CPmsOid; }

bool CPmsOid::is_valid_text(const char* text)
{
    if (!text || !*text)
        return true;
    const char* p = text;
    for (;;) {
        const char* start = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        std::size_t length = static_cast<std::size_t>(p - start);
        if (length == 0 || (length > 1 && *start == '0'))
            return false;
        if (*p == 0)
            return true;
        if (*p != '.')
            return false;
        ++p;
    }
}

std::size_t CPmsOid::offset_of(std::size_t k) const
{
    const char* text = text_.c_str();
    std::size_t i = 0;
    for (std::size_t seen = 0; seen < k; ++i) {
        if (text[i] == 0)
            return i;
        if (text[i] == '.')
            ++seen;
    }
    return i;
}

std::size_t CPmsOid::front_length(std::size_t count) const
{
    if (count == 0 || text_.empty())
        return 0;
    if (count >= get_count())
        return text_.length();
    return offset_of(count) - 1;  // up to, not including, the dot
}

long CPmsOid::append_component(const char* text, std::size_t length)
{
    std::size_t expected = text_.length() + length + (text_.empty() ? 0 : 1);
    if (!text_.empty())
        text_.append('.');
    text_.append(text, length);
    if (text_.length() != expected) {
        count_ = 0;  // the string emptied itself
        return PMC_E_NO_MEMORY;
    }
    return PMC_OK;
}

// ---- value side ----

long CPmsOid::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_oid(this) : PMC_E_INVALID_ARG;
}

IPmsValue* CPmsOid::clone(long* err) const { return clone_oid(err); }

IPmsOid* CPmsOid::clone_oid(long* err) const
{
    CPmsOid* copy = new (std::nothrow) CPmsOid;
    if (!copy) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    copy->text_ = text_;
    if (copy->text_.length() != text_.length()) {
        copy->release();
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    copy->count_ = count_;
    pms_set_error(err, PMC_OK);
    return copy;
}

long CPmsOid::assign(const IPmsValue* other)
{
    if (!same_type(other))
        return PMC_E_INVALID_ARG;
    const IPmsOid* oid = const_cast<IPmsValue*>(other)->get_oid();
    if (!oid)
        return PMC_E_INVALID_ARG;
    if (oid == this)
        return PMC_OK;
    return set_text(oid->text());
}

void CPmsOid::clear()
{
    text_.clear();
    count_ = 0;
}

long CPmsOid::get_type() const { return PMS_TYPE_OID; }

bool CPmsOid::equals(const IPmsValue* other) const
{
    if (!same_type(other))
        return false;
    const IPmsOid* oid = const_cast<IPmsValue*>(other)->get_oid();
    return oid && std::strcmp(oid->text(), text_.c_str()) == 0;
}

IPmsOid* CPmsOid::get_oid() { return this; }

void CPmsOid::query_interface(unsigned long id, void** out)
{
    if (out && (id == PMS_IID_OID || id == PMS_IID_CLASS + PMS_TYPE_OID))
        *out = static_cast<IPmsOid*>(this);
    else
        CPmsValue::query_interface(id, out);
}

bool CPmsOid::is_valid() const { return is_valid_text(text_.c_str()); }

unsigned long CPmsOid::get_unsigned(long* err) const
{
    pms_set_error(err, PMC_OK);
    std::uint32_t value = 0;
    for (const char* p = text_.c_str(); *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return value;
}

long CPmsOid::write_text(CPmcByteString* out) const
{
    return out ? out->set(text_.c_str(), text_.length()) : static_cast<long>(PMC_E_INVALID_ARG);
}

const unsigned char* CPmsOid::get_octets(std::size_t* length, long* err) const
{
    if (!length) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return nullptr;
    }
    *length = text_.length();
    pms_set_error(err, PMC_OK);
    return reinterpret_cast<const unsigned char*>(text_.c_str());
}

long CPmsOid::set_unsigned(unsigned long value)
{
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%lu", value & 0xFFFFFFFFul);
    text_.assign(digits, static_cast<std::size_t>(n));
    if (text_.empty()) {
        count_ = 0;
        return PMC_E_NO_MEMORY;
    }
    count_ = 1;
    return PMC_OK;
}

// No syntax check here: callers that need one ask is_valid.
long CPmsOid::set_text(const char* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    text_.assign(text, length);
    count_ = NOT_COUNTED;
    return text_.length() == length ? PMC_OK : PMC_E_NO_MEMORY;
}

long CPmsOid::set_text(const CPmcByteString* text)
{
    return text ? set_text(text->c_str()) : PMC_E_INVALID_ARG;
}

long CPmsOid::set_octets(const unsigned char* data, std::size_t length)
{
    if (!data)
        return PMC_E_INVALID_ARG;
    text_.assign(reinterpret_cast<const char*>(data), length);
    count_ = NOT_COUNTED;
    return text_.length() == length ? PMC_OK : PMC_E_NO_MEMORY;
}

long CPmsOid::set_octets(const CPmcByteString* data)
{
    if (!data)
        return PMC_E_INVALID_ARG;
    if (!data->c_str()) {
        clear();
        return PMC_OK;
    }
    return set_octets(reinterpret_cast<const unsigned char*>(data->c_str()), data->get_length());
}

std::size_t CPmsOid::get_count() const
{
    if (count_ == NOT_COUNTED)
        count_ = count_of_text(text_.c_str());
    return count_;
}

std::size_t CPmsOid::get_index_length(bool implied) const { return implied ? get_count() : get_count() + 1; }

unsigned long CPmsOid::get_element(std::size_t index, long* err) const
{
    if (text_.empty()) {
        pms_set_error(err, PMC_E_NOT_READY);
        return PMS_NO_NUMBER;
    }
    if (index >= get_count()) {
        pms_set_error(err, PMC_E_NO_VALUE);
        return PMS_NO_NUMBER;
    }
    std::uint32_t value = 0;
    for (const char* p = text_.c_str() + offset_of(index); *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    pms_set_error(err, PMC_OK);
    return value;
}

long CPmsOid::append_index(IPmsOid* oid, bool implied) const
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    long rc = implied ? PMC_OK : oid->append_sub_id(get_count());
    return rc == PMC_OK ? oid->append_oid(this) : rc;
}

long CPmsOid::write_index(IPmsOid* oid, bool implied) const
{
    if (!oid)
        return PMC_E_INVALID_ARG;
    oid->clear();
    return append_index(oid, implied);
}

long CPmsOid::read_index(const IPmsOid* source, bool implied, std::size_t count)
{
    if (!source)
        return PMC_E_INVALID_ARG;
    clear();
    long err = PMC_OK;
    std::size_t first = 0;
    std::size_t n = 0;
    if (implied) {
        n = count == PMS_ALL ? source->get_count() : count;
    } else {
        unsigned long announced = source->get_element(0, &err);
        if (err != PMC_OK)
            return err;
        if (source->get_count() < announced)
            return PMC_E_INDEX_SHORT;
        first = 1;
        n = announced;
    }
    for (std::size_t i = 0; i < n; ++i) {
        unsigned long element = source->get_element(first + i, &err);
        if (err != PMC_OK)
            return err;
        long rc = append_sub_id(element);
        if (rc != PMC_OK)
            return rc;
    }
    return PMC_OK;
}

// ---- IPmsOid side ----

long CPmsOid::compare(const char* text, long* err) const
{
    if (!text) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return -1;
    }
    pms_set_error(err, PMC_OK);
    return relate(text_.c_str(), text);
}

long CPmsOid::compare(const IPmsOid* other, long* err) const
{
    return other ? compare(other->text(), err) : compare(static_cast<const char*>(nullptr), err);
}

long CPmsOid::remove_prefix(const char* prefix)
{
    if (!prefix)
        return PMC_E_INVALID_ARG;
    long relation = relate(text_.c_str(), prefix);
    if (relation != PMS_OID_EQUAL && relation != PMS_OID_UNDER_OTHER)
        return PMC_E_INVALID_ARG;
    return erase(0, count_of_text(prefix));
}

long CPmsOid::remove_prefix(const IPmsOid* prefix)
{
    if (!prefix)
        return PMC_E_INVALID_ARG;
    long relation = relate(text_.c_str(), prefix->text());
    if (relation != PMS_OID_EQUAL && relation != PMS_OID_UNDER_OTHER)
        return PMC_E_INVALID_ARG;
    return erase(0, const_cast<IPmsOid*>(prefix)->get_count());
}

long CPmsOid::append_text(const char* text)
{
    if (!text || !*text)
        return PMC_OK;
    long rc = append_component(text, std::strlen(text));
    count_ = NOT_COUNTED;
    return rc;
}

long CPmsOid::append_sub_id(unsigned long value)
{
    std::size_t before = get_count();
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%lu", value & 0xFFFFFFFFul);
    long rc = append_component(digits, static_cast<std::size_t>(n));
    if (rc == PMC_OK)
        count_ = before + 1;
    return rc;
}

long CPmsOid::append_oid(const IPmsOid* other)
{
    if (!other)
        return PMC_E_INVALID_ARG;
    std::size_t added = const_cast<IPmsOid*>(other)->get_count();
    if (added == 0)
        return PMC_OK;
    std::size_t before = get_count();
    CPmcString copy(other->text());  // other may be this OID
    long rc = append_component(copy.c_str(), copy.length());
    if (rc == PMC_OK)
        count_ = before + added;
    return rc;
}

long CPmsOid::append_value_text(const char* text, long type, bool implied)
{
    if (!text)
        return PMC_E_INVALID_ARG;
    long err = PMC_OK;
    IPmsValue* value = pms_create_value(type, &err);
    if (!value)
        return err;
    long rc = value->set_text(text);
    if (rc == PMC_OK)
        rc = append_value(value, implied);
    value->release();
    return rc;
}

long CPmsOid::append_value(const IPmsValue* value, bool implied)
{
    return value ? value->append_index(this, implied) : PMC_E_INVALID_ARG;
}

IPmsOid* CPmsOid::take_front(std::size_t count, long* err)
{
    IPmsOid* front = pms_create_oid(err);
    if (!front)
        return nullptr;
    long rc = take_front_into(front, count);
    if (rc != PMC_OK) {
        front->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    return front;
}

long CPmsOid::take_front_into(IPmsValue* target, std::size_t count)
{
    if (!target)
        return PMC_E_INVALID_ARG;
    CPmcString front;
    std::size_t length = front_length(count);
    front.assign(text_.c_str(), length);
    if (front.length() != length)
        return PMC_E_NO_MEMORY;
    long rc = target->set_text(front.c_str());
    if (rc != PMC_OK)
        return rc;
    if (length)
        erase(0, count);
    return PMC_OK;
}

unsigned long CPmsOid::take_sub_id(long* err)
{
    long e = PMC_OK;
    unsigned long value = get_element(0, &e);
    if (e != PMC_OK) {
        pms_set_error(err, e);
        return PMS_NO_NUMBER;
    }
    erase(0, 1);
    pms_set_error(err, PMC_OK);
    return value;
}

CPmcByteString* CPmsOid::take_front_text(std::size_t count, long* err)
{
    CPmcByteString* out = pmc_create_byte_string(err);
    if (!out)
        return nullptr;
    long rc = take_front_text_into(out, count);
    if (rc != PMC_OK) {
        out->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    return out;
}

long CPmsOid::take_front_text_into(CPmcByteString* out, std::size_t count)
{
    if (!out)
        return PMC_E_INVALID_ARG;
    std::size_t length = front_length(count);
    long rc = out->set(text_.c_str(), length);
    if (rc != PMC_OK)
        return rc;
    if (length)
        erase(0, count);
    return PMC_OK;
}

IPmsValue* CPmsOid::take_value(long type, long* err, bool implied, std::size_t count)
{
    IPmsValue* value = pms_create_value(type, err);
    if (!value)
        return nullptr;
    long rc = take_value_into(value, implied, count);
    if (rc != PMC_OK) {
        value->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    return value;
}

long CPmsOid::take_value_into(IPmsValue* value, bool implied, std::size_t count)
{
    if (!value)
        return PMC_E_INVALID_ARG;
    long rc = value->read_index(this, implied, count);
    if (rc != PMC_OK)
        return rc;
    std::size_t consumed = (implied && count != PMS_ALL) ? count : value->get_index_length(implied);
    if (consumed == 0 || text_.empty())
        return PMC_OK;
    return erase(0, consumed);
}

long CPmsOid::erase(std::size_t start, std::size_t count)
{
    std::size_t total = get_count();
    if (text_.empty() || start >= total)
        return PMC_E_INVALID_ARG;
    if (count == 0)
        return PMC_OK;
    std::size_t removed = count < total - start ? count : total - start;
    std::size_t from = offset_of(start);
    if (start + removed >= total) {
        // The cut reaches the end: the text ends before it, with the dot in front.
        if (start == 0)
            text_.clear();
        else
            text_.erase(from - 1);
    } else {
        text_.erase(from, offset_of(start + removed) - from);
    }
    count_ = total - removed;
    return PMC_OK;
}

IPmsValue* CPmsOid::get_value(long type, long* err, bool implied) const
{
    IPmsValue* value = pms_create_value(type, err);
    if (!value)
        return nullptr;
    long rc = read_value(value, implied);
    if (rc != PMC_OK) {
        value->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    return value;
}

long CPmsOid::read_value(IPmsValue* value, bool implied) const
{
    return value ? value->read_index(this, implied, PMS_ALL) : PMC_E_INVALID_ARG;
}

long CPmsOid::set_value(const IPmsValue* value, bool implied)
{
    return value ? value->write_index(this, implied) : PMC_E_INVALID_ARG;
}

// ---- factories ----

IPmsOid* pms_create_oid(long* err)
{
    CPmsOid* oid = new (std::nothrow) CPmsOid;
    pms_set_error(err, oid ? PMC_OK : PMC_E_NO_MEMORY);
    return oid;
}

IPmsOid* pms_create_oid_from_string(const char* text, long* err)
{
    if (!CPmsOid::is_valid_text(text)) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return nullptr;
    }
    CPmsOid* oid = new (std::nothrow) CPmsOid;
    if (!oid) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    long rc = oid->set_text(text);
    if (rc != PMC_OK) {
        oid->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    pms_set_error(err, PMC_OK);
    return oid;
}
