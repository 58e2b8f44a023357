// CPmsOid: comparing, building and taking apart object identifiers, held as sub-identifiers
// (text made on demand) or, for text that is not their plain form, as that text.
#include "snmp/core/pms_oid_value.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_result.h"

namespace {

// One more than the number of dots, whatever stands between them: 1.3.6 gives 3, and 1..3 also
// gives 3. sub_ids() depends on this when it sizes its array for a raw text.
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
    // When one text ends first, the next character of the other decides. 1.3 is a prefix of 1.3.6
    // because a dot follows, but of 1.36 it is not, and the result there is PMS_OID_BEFORE.
    if (!a[i])
        return b[i] == '.' ? PMS_OID_PREFIX_OF_OTHER : PMS_OID_BEFORE;
    if (!b[i])
        return a[i] == '.' ? PMS_OID_UNDER_OTHER : PMS_OID_AFTER;
    // The order is that of the characters, not of the numbers: 1.10 comes before 1.9.
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? PMS_OID_BEFORE : PMS_OID_AFTER;
}

// The decimal digits of value at out; returns the end.
char* put_decimal(char* out, std::uint32_t value)
{
    // Ten digits hold the largest value, 4294967295. They are produced lowest first and copied out
    // in reverse, and the do loop makes sure that 0 still yields one digit.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// The dotted text of the sub-identifiers into out; false when memory runs out.
bool format_ids(const std::uint32_t* ids, std::size_t count, CPmcString* out)
{
    if (count == 0) {
        out->clear();
        return true;
    }
    char small[256];
    // A sub-identifier needs at most 10 digits and a dot, hence 11 bytes each. Up to 23 of them
    // (253 bytes) fit the stack buffer; 24 need 264 bytes and go to the heap.
    char* buffer = 11 * count <= sizeof small ? small : new (std::nothrow) char[11 * count];
    if (!buffer)
        return false;
    char* end = buffer;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            *end++ = '.';
        end = put_decimal(end, ids[i]);
    }
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    out->assign(buffer, length);
    if (buffer != small)
        delete[] buffer;
    // A string that could not get its memory ends up shorter than asked for, so the length tells
    // whether the assignment worked.
    return out->length() == length;
}

// Counts the sub-identifiers of text that is their plain form (valid syntax, every number
// below 2^32), or gives false; with ids, also stores them (room for the count known).
bool plain_ids(const char* text, std::size_t length, std::size_t* count, std::uint32_t* ids)
{
    *count = 0;
    if (length == 0)
        return true;
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        std::uint64_t value = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            // Testing after each digit keeps value below 2^32 before the next multiplication, so
            // the 64-bit sum cannot overflow however long the number is.
            if (value > UINT32_MAX)
                return false;
            ++i;
        }
        // An empty component or a leading zero is not the plain form: 1.03 would come back from
        // the numbers as 1.3, and the original text would be lost.
        if (i == start || (i - start > 1 && text[start] == '0'))
            return false;
        if (ids)
            ids[*count] = static_cast<std::uint32_t>(value);
        ++*count;
        if (i == length)
            return true;
        if (text[i] != '.')
            return false;
        ++i;
        // A dot must be followed by another number, so 1.3. is refused.
        if (i == length)
            return false;
    }
}

// The number of a component that starts at p: its digits up to the next dot, modulo 2^32.
std::uint32_t component_value(const char* p)
{
    // An empty component gives 0, and the unsigned arithmetic wraps, so 4294967297 gives 1.
    // sub_ids() reads the digits of a raw text the same way.
    std::uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return value;
}

}  // namespace

// ---- the sub-identifier array ----

CPmsOid::IdArray::~IdArray()
{
    // data_ points at inline_ until the array outgrows it; after that it is a heap array that has
    // to be deleted.
    if (data_ != inline_)
        delete[] data_;
}

// Makes room for n ids and keeps the present ones. The new capacity is the larger of n and twice
// the old one: from 16, a request for 17 gives 32 and one for 40 gives 40. On failure the array is
// unchanged.
bool CPmsOid::IdArray::reserve(std::size_t n)
{
    if (n <= capacity_)
        return true;
    std::size_t capacity = capacity_ * 2 > n ? capacity_ * 2 : n;
    std::uint32_t* grown = new (std::nothrow) std::uint32_t[capacity];
    if (!grown)
        return false;
    std::memcpy(grown, data_, size_ * sizeof *data_);
    if (data_ != inline_)
        delete[] data_;
    data_ = grown;
    capacity_ = capacity;
    return true;
}

bool CPmsOid::IdArray::assign(const std::uint32_t* ids, std::size_t n)
{
    // The ids are the front of this very array, so shortening it is enough.
    if (ids == data_ && n <= size_) {
        size_ = n;
        return true;
    }
    if (!reserve(n))
        return false;
    // Ids from elsewhere are copied in the loop. A range inside this array may overlap its target
    // and needs memmove; such a range fits the capacity, so reserve() has not moved it.
    if (ids < data_ || ids >= data_ + capacity_) {
        for (std::size_t i = 0; i < n; ++i)  // short: a loop beats a call
            data_[i] = ids[i];
    } else if (n) {
        std::memmove(data_, ids, n * sizeof *data_);
    }
    size_ = n;
    return true;
}

bool CPmsOid::IdArray::append(const std::uint32_t* ids, std::size_t n)
{
    if (n == 0)
        return true;
    if (size_ + n > capacity_) {
        // The ids may be our own: copy them before the array moves.
        IdArray copy;
        // reserve() frees the old array, and when an OID is appended to itself the ids lie in that
        // array. Both allocations succeed before anything is added, so a failure leaves the
        // contents as they were.
        if (!copy.assign(ids, n) || !reserve(size_ + n))
            return false;
        std::memcpy(data_ + size_, copy.data(), n * sizeof *data_);
    } else {
        std::memmove(data_ + size_, ids, n * sizeof *data_);
    }
    size_ += n;
    return true;
}

// Removes up to n ids from start and closes the gap: 1.3.6.1.4 with start 1 and n 2 becomes 1.1.4.
// A start past the end changes nothing.
void CPmsOid::IdArray::erase(std::size_t start, std::size_t n)
{
    if (start >= size_)
        return;
    // Comparing with the remainder avoids the sum start + n, which would overflow for PMS_ALL.
    if (n > size_ - start)
        n = size_ - start;
    std::memmove(data_ + start, data_ + start + n, (size_ - start - n) * sizeof *data_);
    size_ -= n;
}

// ---- representation ----

CPmsValue* CPmsOid::make_empty() const { return new (std::nothrow) CPmsOid; }

// Checks the syntax but sets no limit on the numbers, unlike plain_ids(): 1.4294967296 is valid
// here, yet store_text() keeps it as raw text. Null and empty text count as the valid empty OID.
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

// Chooses the representation. Plain text becomes numbers in ids_; other text, such as 1.03 or 1.x,
// is kept unchanged in text_ with raw_ set. Bad syntax is therefore no error here.
long CPmsOid::store_text(const char* text, std::size_t length)
{
    std::size_t count = 0;
    // The first pass counts and proves the text plain without touching ids_. The second pass,
    // after reserve(), stores the numbers.
    if (std::memchr(text, 0, length) == nullptr && plain_ids(text, length, &count, nullptr)) {
        if (!ids_.reserve(count))
            return PMC_E_NO_MEMORY;
        plain_ids(text, length, &count, ids_.data());
        ids_.set_size(count);
        raw_ = false;
        ids_changed();
        return PMC_OK;
    }
    text_.assign(text, length);
    // Without the full text there is nothing meaningful to keep, so the OID becomes empty before
    // the error is returned.
    if (text_.length() != length) {
        clear();
        return PMC_E_NO_MEMORY;
    }
    raw_ = true;
    raw_ids_made_ = false;
    // Components are counted when get_count() first needs them.
    count_ = NOT_COUNTED;
    return PMC_OK;
}

// Turns the number form into the raw form, so that text which is not plain can be appended. The
// count is known from the ids and is carried over. The text must be complete before raw_ is set,
// because from then on text_ is the value itself.
long CPmsOid::hold_as_text()
{
    if (raw_)
        return PMC_OK;
    if (!text_made_ && !format_ids(ids_.data(), ids_.size(), &text_))
        return PMC_E_NO_MEMORY;
    count_ = ids_.size();
    raw_ = true;
    raw_ids_made_ = false;
    return PMC_OK;
}

// In the number form text_ is a cache, filled here on the first call after a change. If memory
// runs out text_made_ stays false and the next call tries again. In the raw form text_ is already
// the value.
const char* CPmsOid::text() const
{
    if (!raw_ && !text_made_)
        text_made_ = format_ids(ids_.data(), ids_.size(), &text_);
    return text_.c_str();
}

const std::uint32_t* CPmsOid::sub_ids(std::size_t* count) const
{
    // While raw_ is set, ids_ is a cache of the numbers read from the text; append_component() and
    // erase_text() mark it as out of date.
    if (raw_ && !raw_ids_made_) {
        // Every component read modulo 2^32, whatever the text holds.
        const std::size_t n = get_count();
        if (!ids_.reserve(n)) {
            *count = 0;
            return nullptr;
        }
        std::size_t k = 0;
        std::uint32_t value = 0;
        // A component ends at a dot or at the end of the text, so k reaches the number of dots
        // plus one, which is the n reserved above. 1..4294967297 gives 1, 0 and 1. The test of n
        // skips an empty text, which has no components.
        for (const char* p = text_.c_str(); n != 0; ++p) {
            if (*p == '.' || *p == 0) {
                ids_.data()[k++] = value;
                value = 0;
                if (*p == 0)
                    break;
            } else {
                value = value * 10u + static_cast<std::uint32_t>(*p - '0');
            }
        }
        ids_.set_size(k);
        raw_ids_made_ = true;
    }
    *count = ids_.size();
    return ids_.size() ? ids_.data() : nullptr;
}

long CPmsOid::set_sub_ids(const std::uint32_t* ids, std::size_t count)
{
    if (!ids_.assign(ids, count))
        return PMC_E_NO_MEMORY;
    raw_ = false;
    ids_changed();
    return PMC_OK;
}

// The first count sub-identifiers as text, from ids_, so it is meant for the number form. A count
// beyond the end, PMS_ALL included, gives the whole OID.
bool CPmsOid::front_text(std::size_t count, CPmcString* out) const
{
    return format_ids(ids_.data(), count < ids_.size() ? count : ids_.size(), out);
}

// ---- text algorithms of a raw OID ----

std::size_t CPmsOid::offset_of(std::size_t k) const
{
    // Finds the character where component k begins by passing k dots: in 1.3.6, component 2 begins
    // at 4. With too few dots the result is the end of the text.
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
    // For 1.3.6 and count 2, component 2 begins at 4, so the front 1.3 is 3 characters long.
    return offset_of(count) - 1;  // up to, not including, the dot
}

// Adds text behind a dot, or without one when the OID is empty. On success count_ is left to the
// caller, who knows how many components were added. The text must not lie in text_, which may move
// while it grows.
long CPmsOid::append_component(const char* text, std::size_t length)
{
    std::size_t expected = text_.length() + length + (text_.empty() ? 0 : 1);
    if (!text_.empty())
        text_.append('.');
    text_.append(text, length);
    raw_ids_made_ = false;
    if (text_.length() != expected) {
        count_ = 0;  // the string emptied itself
        return PMC_E_NO_MEMORY;
    }
    return PMC_OK;
}

// Expects start below the count and count above 0, as erase() ensures; otherwise total - start
// would wrap. The total and the offsets are taken before the text changes.
long CPmsOid::erase_text(std::size_t start, std::size_t count)
{
    std::size_t total = get_count();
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
    raw_ids_made_ = false;
    return PMC_OK;
}

// ---- value side ----

long CPmsOid::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_oid(this) : PMC_E_INVALID_ARG;
}

IPmsValue* CPmsOid::clone(long* err) const { return clone_oid(err); }

// Copies the value in the form it has. Raw text goes through store_text(), so text that has become
// plain through erasing is held as numbers in the copy. On failure the unfinished copy is released
// and null returned.
IPmsOid* CPmsOid::clone_oid(long* err) const
{
    CPmsOid* copy = new (std::nothrow) CPmsOid;
    if (!copy) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    long rc = PMC_OK;
    if (raw_) {
        rc = copy->store_text(text_.c_str(), text_.length());
    } else if (!copy->ids_.assign(ids_.data(), ids_.size())) {
        rc = PMC_E_NO_MEMORY;
    } else {
        copy->ids_changed();
    }
    if (rc != PMC_OK) {
        copy->release();
        pms_set_error(err, rc);
        return nullptr;
    }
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
    // Another CPmsOid in number form can be copied without making its text. Other sources go
    // through their dotted text, which set_text() parses again.
    const CPmsOid* own = dynamic_cast<const CPmsOid*>(oid);
    if (own && !own->raw_)
        return set_sub_ids(own->ids_.data(), own->ids_.size());
    return set_text(oid->text());
}

void CPmsOid::clear()
{
    text_.clear();
    // The empty text is already the right text for an empty OID, so text() has nothing to format.
    text_made_ = true;
    ids_.clear();
    raw_ = false;
    raw_ids_made_ = false;
    count_ = 0;
}

long CPmsOid::get_type() const { return PMS_TYPE_OID; }

bool CPmsOid::equals(const IPmsValue* other) const
{
    if (!same_type(other))
        return false;
    const IPmsOid* oid = const_cast<IPmsValue*>(other)->get_oid();
    if (!oid)
        return false;
    const CPmsOid* own = dynamic_cast<const CPmsOid*>(oid);
    // Two OIDs in number form are compared without making text. If one is raw the texts decide, so
    // a raw 1.03 differs from 1.3 although the numbers agree.
    if (own && !own->raw_ && !raw_)
        return own->ids_.size() == ids_.size() &&
               std::memcmp(own->ids_.data(), ids_.data(), ids_.size() * sizeof(std::uint32_t)) == 0;
    return std::strcmp(oid->text(), text()) == 0;
}

IPmsOid* CPmsOid::get_oid() { return this; }

void CPmsOid::query_interface(unsigned long id, void** out)
{
    // Both ids hand out an IPmsOid pointer, so the caller must cast the void pointer back to
    // IPmsOid even when asking by class id.
    if (out && (id == PMS_IID_OID || id == PMS_IID_CLASS + PMS_TYPE_OID))
        *out = static_cast<IPmsOid*>(this);
    else
        CPmsValue::query_interface(id, out);
}

// The number form has valid text by construction; raw text has to be checked.
bool CPmsOid::is_valid() const { return !raw_ || is_valid_text(text_.c_str()); }

// The first sub-identifier stands for the number. An empty OID gives 0 without an error, unlike
// get_element().
unsigned long CPmsOid::get_unsigned(long* err) const
{
    pms_set_error(err, PMC_OK);
    if (!raw_)
        return ids_.size() ? ids_.data()[0] : 0;
    return component_value(text_.c_str());
}

long CPmsOid::write_text(CPmcByteString* out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    // text() has to run before the length is read, because it may be what fills text_.
    const char* dotted = text();
    return out->set(dotted, text_.length());
}

const unsigned char* CPmsOid::get_octets(std::size_t* length, long* err) const
{
    if (!length) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return nullptr;
    }
    const char* dotted = text();
    *length = text_.length();
    pms_set_error(err, PMC_OK);
    // The octets are the characters of the dotted text. They belong to this OID, so the pointer
    // holds until the OID changes.
    return reinterpret_cast<const unsigned char*>(dotted);
}

long CPmsOid::set_unsigned(unsigned long value)
{
    const std::uint32_t id = static_cast<std::uint32_t>(value & 0xFFFFFFFFul);
    return set_sub_ids(&id, 1);
}

// No syntax check here: callers that need one ask is_valid.
long CPmsOid::set_text(const char* text)
{
    return store_text(text ? text : "", text ? std::strlen(text) : 0);
}

long CPmsOid::set_text(const CPmcByteString* text)
{
    return text ? set_text(text->c_str()) : PMC_E_INVALID_ARG;
}

long CPmsOid::set_octets(const unsigned char* data, std::size_t length)
{
    if (!data)
        return PMC_E_INVALID_ARG;
    return store_text(reinterpret_cast<const char*>(data), length);
}

long CPmsOid::set_octets(const CPmcByteString* data)
{
    if (!data)
        return PMC_E_INVALID_ARG;
    // A byte string without a buffer means the empty OID here, while a null object is refused
    // above.
    if (!data->c_str()) {
        clear();
        return PMC_OK;
    }
    return set_octets(reinterpret_cast<const unsigned char*>(data->c_str()), data->get_length());
}

std::size_t CPmsOid::get_count() const
{
    if (!raw_)
        return ids_.size();
    // The count of a raw text is kept after the first walk; changes to the text either update it
    // or reset it to NOT_COUNTED.
    if (count_ == NOT_COUNTED)
        count_ = count_of_text(text_.c_str());
    return count_;
}

// The extra element is the leading count that append_index() writes when the index is not implied.
std::size_t CPmsOid::get_index_length(bool implied) const { return implied ? get_count() : get_count() + 1; }

// An empty OID and an index past the end give different error codes. In the raw form each call
// walks the text from its beginning to find the component.
unsigned long CPmsOid::get_element(std::size_t index, long* err) const
{
    if (get_count() == 0) {
        pms_set_error(err, PMC_E_NOT_READY);
        return PMS_NO_NUMBER;
    }
    if (index >= get_count()) {
        pms_set_error(err, PMC_E_NO_VALUE);
        return PMS_NO_NUMBER;
    }
    pms_set_error(err, PMC_OK);
    return raw_ ? component_value(text_.c_str() + offset_of(index)) : ids_.data()[index];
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

// Reads what append_index() writes: 3.1.3.6.9 gives 1.3.6 and ignores the 9. When implied, count
// tells how many elements to take. The old value is cleared first, and on a later error the
// elements read so far remain.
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
        // Refuses an announced count larger than the source before the loop starts. A source that
        // still ends early is caught by the error of get_element().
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
        // -1 lies outside the relation codes 0 to 4, so a caller without err can still tell a
        // failure.
        return -1;
    }
    pms_set_error(err, PMC_OK);
    return relate(this->text(), text);
}

long CPmsOid::compare(const IPmsOid* other, long* err) const
{
    // The cast picks the text overload for null, so both overloads report a missing argument in
    // the same way.
    return other ? compare(other->text(), err) : compare(static_cast<const char*>(nullptr), err);
}

long CPmsOid::remove_prefix(const char* prefix)
{
    if (!prefix)
        return PMC_E_INVALID_ARG;
    long relation = relate(text(), prefix);
    if (relation != PMS_OID_EQUAL && relation != PMS_OID_UNDER_OTHER)
        return PMC_E_INVALID_ARG;
    return erase(0, count_of_text(prefix));
}

long CPmsOid::remove_prefix(const IPmsOid* prefix)
{
    if (!prefix)
        return PMC_E_INVALID_ARG;
    long relation = relate(text(), prefix->text());
    if (relation != PMS_OID_EQUAL && relation != PMS_OID_UNDER_OTHER)
        return PMC_E_INVALID_ARG;
    // The count is taken before erase() runs, so an OID can serve as its own prefix and ends up
    // empty.
    return erase(0, const_cast<IPmsOid*>(prefix)->get_count());
}

// Adds one or more components. Plain text goes straight into the number form; other text, or an
// OID that is already raw, takes the text path, where 1.3 and x give 1.3.x. The syntax is not
// checked.
long CPmsOid::append_text(const char* text)
{
    if (!text || !*text)
        return PMC_OK;
    const std::size_t length = std::strlen(text);
    std::size_t count = 0;
    if (!raw_ && plain_ids(text, length, &count, nullptr)) {
        const std::size_t before = ids_.size();
        if (!ids_.reserve(before + count))
            return PMC_E_NO_MEMORY;
        // The address is formed after reserve(), which may have moved the array.
        plain_ids(text, length, &count, ids_.data() + before);
        ids_.set_size(before + count);
        ids_changed();
        return PMC_OK;
    }
    long rc = hold_as_text();
    if (rc == PMC_OK)
        rc = append_component(text, length);
    // The added text may hold several components, so the count has to be taken anew.
    count_ = NOT_COUNTED;
    return rc;
}

long CPmsOid::append_sub_id(unsigned long value)
{
    // A sub-identifier has 32 bits, so higher bits are dropped where unsigned long is wider.
    const std::uint32_t id = static_cast<std::uint32_t>(value & 0xFFFFFFFFul);
    if (!raw_) {
        if (!ids_.append(&id, 1))
            return PMC_E_NO_MEMORY;
        ids_changed();
        return PMC_OK;
    }
    // Read before the text grows, because a count taken afterwards would already include the new
    // component.
    std::size_t before = get_count();
    char digits[16];
    long rc = append_component(digits, static_cast<std::size_t>(put_decimal(digits, id) - digits));
    if (rc == PMC_OK)
        count_ = before + 1;
    return rc;
}

long CPmsOid::append_oid(const IPmsOid* other)
{
    if (!other)
        return PMC_E_INVALID_ARG;
    std::size_t added = const_cast<IPmsOid*>(other)->get_count();
    // Stopping here keeps the text path from adding a dot with nothing behind it.
    if (added == 0)
        return PMC_OK;
    const CPmsOid* own = dynamic_cast<const CPmsOid*>(other);
    // Numbers are appended directly when both sides hold them, and IdArray::append() copes with an
    // OID appended to itself. If one side is raw, the result is held as text.
    if (!raw_ && own && !own->raw_) {
        if (!ids_.append(own->ids_.data(), own->ids_.size()))
            return PMC_E_NO_MEMORY;
        ids_changed();
        return PMC_OK;
    }
    std::size_t before = get_count();
    CPmcString copy(other->text());  // other may be this OID
    long rc = hold_as_text();
    if (rc == PMC_OK)
        rc = append_component(copy.c_str(), copy.length());
    if (rc == PMC_OK)
        count_ = before + added;
    return rc;
}

// Parses text as a value of the given type in a temporary object and appends its index form. The
// temporary is released on success and on failure.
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
    // The value knows its own index form and calls back into append_sub_id() or append_oid() of
    // this OID.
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

// Copies the first count components to target and then removes them from this OID. The removal
// comes last, so if the copy fails this OID still has them.
long CPmsOid::take_front_into(IPmsValue* target, std::size_t count)
{
    if (!target)
        return PMC_E_INVALID_ARG;
    CPmcString front;
    if (raw_) {
        std::size_t length = front_length(count);
        front.assign(text_.c_str(), length);
        if (front.length() != length)
            return PMC_E_NO_MEMORY;
    } else if (!front_text(count, &front)) {
        return PMC_E_NO_MEMORY;
    }
    long rc = target->set_text(front.c_str());
    if (rc != PMC_OK)
        return rc;
    // erase() reports an error for an empty OID, but taking nothing from one is allowed, so that
    // case is skipped.
    if (count && get_count())
        erase(0, count);
    return PMC_OK;
}

// Reads the first number and then removes it; on an empty OID the error comes from get_element()
// and nothing is erased.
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

// Same order as take_front_into(): the text is handed over before the components are erased, so a
// failed set() costs nothing.
long CPmsOid::take_front_text_into(CPmcByteString* out, std::size_t count)
{
    if (!out)
        return PMC_E_INVALID_ARG;
    long rc = PMC_OK;
    if (raw_) {
        rc = out->set(text_.c_str(), front_length(count));
    } else {
        CPmcString front;
        if (!front_text(count, &front))
            return PMC_E_NO_MEMORY;
        rc = out->set(front.c_str(), front.length());
    }
    if (rc != PMC_OK)
        return rc;
    if (count && get_count())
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
    // An implied index with a given count used exactly that many elements. Otherwise the value
    // reports its index length: an octet string of 3 octets with a length in front takes 4.
    std::size_t consumed = (implied && count != PMS_ALL) ? count : value->get_index_length(implied);
    // An implied empty value uses no elements, and erase() would refuse an empty OID, so both
    // cases end here successfully.
    if (consumed == 0 || get_count() == 0)
        return PMC_OK;
    return erase(0, consumed);
}

long CPmsOid::erase(std::size_t start, std::size_t count)
{
    std::size_t total = get_count();
    // The start is checked before the count, so a start past the end is an error even when nothing
    // is to be removed. A count that is too large is cut at the end in both forms.
    if (total == 0 || start >= total)
        return PMC_E_INVALID_ARG;
    if (count == 0)
        return PMC_OK;
    if (raw_)
        return erase_text(start, count);
    ids_.erase(start, count);
    ids_changed();
    return PMC_OK;
}

// Like take_value(), but the OID keeps its elements. The caller owns the returned value and has to
// release it.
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
    // PMS_ALL lets an implied value read to the end of the OID.
    return value ? value->read_index(this, implied, PMS_ALL) : PMC_E_INVALID_ARG;
}

long CPmsOid::set_value(const IPmsValue* value, bool implied)
{
    // Replaces the whole OID, since write_index() clears it before it appends the value.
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
    // set_text() accepts text of whatever syntax, so the check has to happen here, before an
    // object is made.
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
