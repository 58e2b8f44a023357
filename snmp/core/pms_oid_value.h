// CPmsOid: the object identifier value. An OID whose text is the plain decimal form of its
// numbers is held as its sub-identifiers, and its text is made when asked for; any other text
// (leading zeros, numbers of 2^32 and more, text that is no OID at all) is held as it was given,
// because it must come back unchanged.
#pragma once

#include <cstdint>

#include "snmp/core/pmc_string.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value_base.h"

class CPmsOid final : public CPmsValue, public IPmsOid {
public:
    CPmsOid() = default;

    // IPmsValue side
    long accept(IPmsValueVisitor* visitor) override;
    IPmsValue* clone(long* err) const override;
    long assign(const IPmsValue* other) override;
    void clear() override;
    long get_type() const override;
    bool equals(const IPmsValue* other) const override;
    IPmsOid* get_oid() override;
    void query_interface(unsigned long id, void** out) override;
    bool is_valid() const override;
    unsigned long get_unsigned(long* err) const override;
    long write_text(CPmcByteString* out) const override;
    const unsigned char* get_octets(std::size_t* length, long* err) const override;
    long set_unsigned(unsigned long value) override;
    long set_text(const char* text) override;
    long set_text(const CPmcByteString* text) override;
    long set_octets(const unsigned char* data, std::size_t length) override;
    long set_octets(const CPmcByteString* data) override;
    std::size_t get_count() const override;
    std::size_t get_index_length(bool implied) const override;
    unsigned long get_element(std::size_t index, long* err) const override;
    long append_index(IPmsOid* oid, bool implied) const override;
    long write_index(IPmsOid* oid, bool implied) const override;
    long read_index(const IPmsOid* oid, bool implied, std::size_t count) override;

    // IPmsOid side
    IPmsOid* clone_oid(long* err) const override;
    long compare(const char* text, long* err) const override;
    long compare(const IPmsOid* other, long* err) const override;
    long remove_prefix(const char* prefix) override;
    long remove_prefix(const IPmsOid* prefix) override;
    long append_text(const char* text) override;
    long append_sub_id(unsigned long value) override;
    long append_oid(const IPmsOid* other) override;
    long append_value_text(const char* text, long type, bool implied) override;
    long append_value(const IPmsValue* value, bool implied) override;
    IPmsOid* take_front(std::size_t count, long* err) override;
    long take_front_into(IPmsValue* target, std::size_t count) override;
    unsigned long take_sub_id(long* err) override;
    CPmcByteString* take_front_text(std::size_t count, long* err) override;
    long take_front_text_into(CPmcByteString* out, std::size_t count) override;
    IPmsValue* take_value(long type, long* err, bool implied, std::size_t count) override;
    long take_value_into(IPmsValue* value, bool implied, std::size_t count) override;
    long erase(std::size_t start, std::size_t count) override;
    IPmsValue* get_value(long type, long* err, bool implied) const override;
    long read_value(IPmsValue* value, bool implied) const override;
    long set_value(const IPmsValue* value, bool implied) override;
    const char* text() const override;
    const std::uint32_t* sub_ids(std::size_t* count) const override;
    long set_sub_ids(const std::uint32_t* ids, std::size_t count) override;

    // The syntax check of is_valid, for any text.
    static bool is_valid_text(const char* text);

protected:
    ~CPmsOid() override = default;
    CPmsValue* make_empty() const override;

private:
    static constexpr std::size_t NOT_COUNTED = static_cast<std::size_t>(-1);

    // A growable array of sub-identifiers with room for the usual ones inside the object.
    class IdArray {
    public:
        IdArray() = default;
        ~IdArray();
        IdArray(const IdArray&) = delete;
        IdArray& operator=(const IdArray&) = delete;
        const std::uint32_t* data() const { return data_; }
        std::uint32_t* data() { return data_; }
        std::size_t size() const { return size_; }
        // Room for n sub-identifiers (the content kept); false when memory runs out.
        bool reserve(std::size_t n);
        bool assign(const std::uint32_t* ids, std::size_t n);
        bool append(const std::uint32_t* ids, std::size_t n);
        void erase(std::size_t start, std::size_t n);
        void clear() { size_ = 0; }
        void set_size(std::size_t n) { size_ = n; }

    private:
        static constexpr std::size_t INLINE = 16;
        std::uint32_t* data_ = inline_;
        std::size_t size_ = 0;
        std::size_t capacity_ = INLINE;
        std::uint32_t inline_[INLINE];
    };

    // ---- held as text (raw_): the text algorithms ----
    // Offset where sub-identifier k starts (the text length when k is the count).
    std::size_t offset_of(std::size_t k) const;
    // Length of the text of the first count sub-identifiers.
    std::size_t front_length(std::size_t count) const;
    // Appends a dot (unless empty) and the text; -3 when memory ran out.
    long append_component(const char* text, std::size_t length);
    long erase_text(std::size_t start, std::size_t count);

    // ---- representation changes ----
    // Holds the text as given, or its sub-identifiers when it is their plain form; -3.
    long store_text(const char* text, std::size_t length);
    // From sub-identifiers to the text as given (before a text operation on a held OID); -3.
    long hold_as_text();
    // The text of the first count sub-identifiers of a held OID into out; false for memory.
    bool front_text(std::size_t count, CPmcString* out) const;
    // A change of the sub-identifiers: the made text is stale.
    void ids_changed() { text_made_ = false; }

    bool raw_ = false;
    // The sub-identifiers when held (!raw_); a raw OID's reading of its text when raw_ids_made_.
    mutable IdArray ids_;
    mutable bool raw_ids_made_ = false;
    // A raw OID's text, or the text made of the sub-identifiers when text_made_.
    mutable CPmcString text_;
    mutable bool text_made_ = true;
    // A raw OID's cached count, or NOT_COUNTED.
    mutable std::size_t count_ = 0;
};
