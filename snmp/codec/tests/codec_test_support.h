// Helpers of the codec tests: owning handles and a small network address stand-in.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_network_address.h"
#include "snmp/core/pmc_result.h"

// Lets tests hold objects that are freed by release() rather than delete, and gives them an
// address to pass where one is required. Owned<T> is a unique_ptr whose deleter calls release() on
// a non-null pointer, so a test that returns early still gives its object back. TestAddress keeps
// text and port in plain members, and its release() deletes the object.
struct Releaser {
    template <class T>
    void operator()(T* p) const
    {
        if (p)
            p->release();
    }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

// Holds a text, protocol and port; enough for targets to copy and compare.
class TestAddress final : public IPmcNetworkAddress {
public:
    explicit TestAddress(const char* text, unsigned short port = 161) : text_(text), port_(port) {}
    void release() override { delete this; }
    int set_address(const char* text) override { return text ? (text_ = text, 0) : -2; }
    int set(const char* text, int, unsigned short port) override { return text ? (text_ = text, port_ = port, 0) : -2; }
    CPmcByteString* get_text_object() const override { return nullptr; }
    int get(CPmcByteString**, int*, unsigned short*) const override { return -5; }
    int set_protocol(int) override { return 0; }
    int set_port(unsigned short port) override { return port_ = port, 0; }
    int get_protocol() const override { return PROTOCOL_UDP; }
    unsigned short get_port() const override { return port_; }
    bool equals(const IPmcNetworkAddress* other) const override
    {
        // A null argument or another address class makes the cast yield null, so both compare
        // unequal instead of crashing.
        auto* o = dynamic_cast<const TestAddress*>(other);
        return o && o->text_ == text_ && o->port_ == port_;
    }
    int clone(IPmcNetworkAddress** out) const override
    {
        if (!out)
            return -2;
        *out = new TestAddress(text_.c_str(), port_);
        return 0;
    }
    bool is_valid() const override { return true; }
    int normalize() override { return 0; }
    const std::string& text() const { return text_; }

private:
    // Private, so a TestAddress lives on the heap and ends through release().
    ~TestAddress() override = default;
    std::string text_;
    unsigned short port_;
};
