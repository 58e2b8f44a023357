// CPmsValue: the common base of every value class, answering what a class leaves alone.
#pragma once

#include "snmp/core/pms_value.h"

class CPmsObjectBlock;

class CPmsValue : public virtual IPmsValue {
public:
    long accept(IPmsValueVisitor* visitor) override;
    void release() override;
    IPmsValue* clone(long* err) const override;
    IPmsOid* get_oid() override;
    void query_interface(unsigned long id, void** out) override;
    bool is_valid() const override;
    long get_long(long* err) const override;
    unsigned long get_unsigned(long* err) const override;
    CPmcByteString* to_text(long* err) const override;
    long write_text(CPmcByteString* out) const override;
    const unsigned char* get_octets(std::size_t* length, long* err) const override;
    CPmcByteString* to_octets(long* err) const override;
    long write_octets(CPmcByteString* out) const override;
    unsigned short get_port(long* err) const override;
    unsigned long get_high(long* err) const override;
    unsigned long get_low(long* err) const override;
    long set_long(long value) override;
    long set_unsigned(unsigned long value) override;
    long set_text(const char* text) override;
    long set_text(const CPmcByteString* text) override;
    long set_octets(const unsigned char* data, std::size_t length) override;
    long set_octets(const CPmcByteString* data) override;
    long set_port(unsigned short port) override;
    long set_high(unsigned long value) override;
    long set_low(unsigned long value) override;
    std::size_t get_count() const override;
    std::size_t get_index_length(bool implied) const override;
    unsigned long get_element(std::size_t index, long* err) const override;
    long append_index(IPmsOid* oid, bool implied) const override;
    long write_index(IPmsOid* oid, bool implied) const override;
    long read_index(const IPmsOid* oid, bool implied, std::size_t count) override;

    // Run once by the factory and by clone after construction.
    virtual long initialize();

    // The block the value was made in by pms_create_value_in (null for one of its own): its
    // release then ends it there.
    CPmsObjectBlock* block() const { return block_; }
    void place_in(CPmsObjectBlock* block);
    // Ends the value without dropping its hold when it lives in `block` (its owner then drops
    // for all it ended at once); false, and nothing done, for a value of another block or its own.
    bool end_within(CPmsObjectBlock* block);

protected:
    ~CPmsValue() override = default;
    // A new, uninitialised object of the same class (null when memory runs out).
    virtual CPmsValue* make_empty() const = 0;
    // Both values' types agree (the first check of assign and equals).
    bool same_type(const IPmsValue* other) const { return other && other->get_type() == get_type(); }

    friend IPmsValue* pms_create_value(long type, long* err);

private:
    CPmsObjectBlock* block_ = nullptr;
};

// A value of the type made in the block when it has room, else on its own; as pms_create_value.
IPmsValue* pms_create_value_in(long type, CPmsObjectBlock* block, long* err);
// An empty OID made the same way.
IPmsOid* pms_create_oid_in(CPmsObjectBlock* block, long* err);
// Room a value of the type takes in a block, at most (0 for an unknown type).
std::size_t pms_value_size_in_block(long type);

inline void pms_set_error(long* err, long code)
{
    if (err)
        *err = code;
}

constexpr unsigned long PMS_NO_NUMBER = 0xFFFFFFFFul;
