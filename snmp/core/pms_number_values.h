// The number and empty value classes: INTEGER, Gauge32, Counter32, TimeTicks, Counter64,
// NULL and the three exception values.
#pragma once

#include <cstdint>

#include "snmp/core/pms_value_base.h"

// Declares small value classes that each hold a number, a pair of halves, a bare type or nothing,
// behind the common CPmsValue interface. Callers move data in and out through the typed setters,
// the text methods or, for the 32-bit numbers, an index form of one sub-identifier. Code that
// needs the concrete class gets it through accept, which calls the matching visitor method, or
// through query_interface. make_empty supplies a new object of the same class and yields null when
// memory runs out.
class CPmsInteger : public CPmsValue {
public:
    long accept(IPmsValueVisitor* visitor) override;
    long assign(const IPmsValue* other) override;
    void clear() override;
    long get_type() const override;
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned long id, void** out) override;
    long get_long(long* err) const override;
    long set_long(long value) override;
    long write_text(CPmcByteString* out) const override;
    long set_text(const char* text) override;
    using CPmsValue::set_text;
    std::size_t get_count() const override;
    std::size_t get_index_length(bool implied) const override;
    long append_index(IPmsOid* oid, bool implied) const override;
    long write_index(IPmsOid* oid, bool implied) const override;
    long read_index(const IPmsOid* oid, bool implied, std::size_t count) override;

protected:
    CPmsValue* make_empty() const override;

private:
    std::int32_t value_ = 0;
};

// Gauge32 and its two descendants differ only in type number, visitor and identifier.
class CPmsGauge32 : public CPmsValue {
public:
    long accept(IPmsValueVisitor* visitor) override;
    long assign(const IPmsValue* other) override;
    void clear() override;
    long get_type() const override;
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned long id, void** out) override;
    unsigned long get_unsigned(long* err) const override;
    long set_unsigned(unsigned long value) override;
    long write_text(CPmcByteString* out) const override;
    // Declaring this override hides the other set_text overloads of CPmsValue, so the
    // using-declaration after it brings them back.
    long set_text(const char* text) override;
    using CPmsValue::set_text;
    std::size_t get_count() const override;
    std::size_t get_index_length(bool implied) const override;
    long append_index(IPmsOid* oid, bool implied) const override;
    long write_index(IPmsOid* oid, bool implied) const override;
    // Only the first sub-identifier is read; implied and count have no effect.
    long read_index(const IPmsOid* oid, bool implied, std::size_t count) override;

protected:
    CPmsValue* make_empty() const override;

private:
    // Private, so the descendants reach the number only through the methods inherited from here.
    std::uint32_t value_ = 0;
};

// Adds no state: number, text and index handling come from CPmsGauge32. The four overrides give it
// an identity of its own, and leaving one out would make it pass for a Gauge32 there.
class CPmsCounter32 : public CPmsGauge32 {
public:
    long accept(IPmsValueVisitor* visitor) override;
    long get_type() const override;
    void query_interface(unsigned long id, void** out) override;

protected:
    CPmsValue* make_empty() const override;
};

// Holds the raw tick count and prints it as a plain number, since write_text is inherited
// unchanged.
class CPmsTimeTicks : public CPmsGauge32 {
public:
    long accept(IPmsValueVisitor* visitor) override;
    long get_type() const override;
    void query_interface(unsigned long id, void** out) override;

protected:
    CPmsValue* make_empty() const override;
};

// Does not override the index methods, unlike the 32-bit classes, so index calls get the behaviour
// of CPmsValue.
class CPmsCounter64 : public CPmsValue {
public:
    long accept(IPmsValueVisitor* visitor) override;
    long assign(const IPmsValue* other) override;
    void clear() override;
    long get_type() const override;
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned long id, void** out) override;
    unsigned long get_unsigned(long* err) const override;
    long set_unsigned(unsigned long value) override;
    unsigned long get_high(long* err) const override;
    unsigned long get_low(long* err) const override;
    long set_high(unsigned long value) override;
    long set_low(unsigned long value) override;
    long write_text(CPmcByteString* out) const override;
    long set_text(const char* text) override;
    using CPmsValue::set_text;
    std::size_t get_count() const override;

protected:
    CPmsValue* make_empty() const override;

private:
    // Two 32-bit halves hold the number, so it passes through unsigned long accessors even where
    // that type has 32 bits. The value is high_ * 2^32 + low_.
    std::uint32_t high_ = 0;
    std::uint32_t low_ = 0;
};

// Has no state, so two of them are equal as soon as their types match.
class CPmsNull : public CPmsValue {
public:
    long accept(IPmsValueVisitor* visitor) override;
    long assign(const IPmsValue* other) override;
    void clear() override;
    long get_type() const override;
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned long id, void** out) override;

protected:
    CPmsValue* make_empty() const override;
};

// One class for noSuchObject (128), noSuchInstance (129) and endOfMibView (130).
class CPmsExceptionValue : public CPmsValue {
public:
    // The number is stored as given, so the caller must pass one of the three types.
    explicit CPmsExceptionValue(long type) : type_(type) {}
    long accept(IPmsValueVisitor* visitor) override;
    long assign(const IPmsValue* other) override;
    void clear() override;
    long get_type() const override;
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned long id, void** out) override;

protected:
    CPmsValue* make_empty() const override;

private:
    // Serves as the whole content of the value; neither assign nor clear changes it.
    long type_;
};
