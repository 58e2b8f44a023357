// SNMP targets: the common part, the community form and the SNMPv3 user (USM) form.
#pragma once

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_string.h"
#include "snmp/core/pms_target.h"

// Holds the settings for talking to one SNMP peer: address, version, timeout, retries, size limit
// and local port in a shared base, with a community string in one form and user, protocol and pass
// phrase settings in the other. The base keeps its fields private, so a form's assign copies them
// through assign_common and then its own settings. Forms recognise each other through
// query_interface, which gives null for the wrong form, while accept leads a visitor to the method
// for the real type. Targets come from the create functions and end with release(), since the
// destructors are not public.
class CPmsSnmpTarget : public IPmsSnmpTarget {
public:
    void set_version(long version) override { version_ = static_cast<int>(version); }
    void set_timeout(long milliseconds) override { timeout_ = static_cast<int>(milliseconds); }
    void set_retries(long retries) override { retries_ = static_cast<int>(retries); }
    void set_max_size(std::size_t bytes) override { max_size_ = bytes; }
    void set_local_port(unsigned short port) override { local_port_ = port; }
    long get_version() const override { return version_; }
    long get_timeout() const override { return timeout_; }
    long get_retries() const override { return retries_; }
    std::size_t get_max_size() const override { return max_size_; }
    unsigned short get_local_port() const override { return local_port_; }
    long set_address(const IPmcNetworkAddress* address) override;
    IPmcNetworkAddress* get_address() const override { return address_; }

protected:
    ~CPmsSnmpTarget() override;
    // Copies the common part of other: the address first, then the numbers.
    long assign_common(const IPmsSnmpTarget* other);

private:
    int version_ = -1;
    int timeout_ = -1;
    int retries_ = 0;
    // Starts at 0, a limit under which the encoder fits no varbind, so it must be set before a
    // message is encoded.
    std::size_t max_size_ = 0;
    // An owned clone, or null. get_address() lends this pointer; it goes stale when another
    // address is set or the target is released.
    IPmcNetworkAddress* address_ = nullptr;
    unsigned short local_port_ = 0;
};

// The form whose only own setting is a community string, which may be absent.
class CPmsCommunityTarget final : public CPmsSnmpTarget {
public:
    long accept(IPmsSnmpTargetVisitor* visitor) override;
    void release() override;
    void clear() override;
    IPmsSnmpTarget* clone(long* err) const override;
    long assign(const IPmsSnmpTarget* other) override;
    bool equals(const IPmsSnmpTarget* other) const override;
    long get_kind() const override { return PMS_TARGET_COMMUNITY; }
    void query_interface(long kind, void** out) const override;

    virtual long set_community(const char* text);
    virtual const char* get_community() const { return community_; }

private:
    ~CPmsCommunityTarget() override;
    // Allocated with new[] and zero-terminated, or null when unset. get_community() returns it
    // directly, so that pointer is good only until the text is replaced or cleared.
    char* community_ = nullptr;
};

// The user-based form. Its text getters return pointers into the string members, so a caller that
// needs the text after the next change must copy it.
class CPmsUsmTarget final : public CPmsSnmpTarget {
public:
    // Counted in bytes without the terminator; it matches the limit of 32 octets that USM sets for
    // user names.
    static constexpr std::size_t MAX_SECURITY_NAME = 32;

    long accept(IPmsSnmpTargetVisitor* visitor) override;
    void release() override;
    void clear() override {}
    IPmsSnmpTarget* clone(long* err) const override;
    long assign(const IPmsSnmpTarget* other) override;
    bool equals(const IPmsSnmpTarget* other) const override;
    long get_kind() const override { return PMS_TARGET_USM; }
    void query_interface(long kind, void** out) const override;

    virtual const char* get_security_name() const { return security_name_.c_str(); }
    virtual long get_security_level() const { return security_level_; }
    virtual long get_auth_protocol() const { return auth_protocol_; }
    virtual long get_priv_protocol() const { return priv_protocol_; }
    virtual const char* get_auth_pass_phrase() const { return auth_pass_phrase_.c_str(); }
    virtual const char* get_priv_pass_phrase() const { return priv_pass_phrase_.c_str(); }
    virtual const char* get_context_name() const { return context_name_.c_str(); }
    // Hands out the member itself, hence not const: changes made through the pointer change this
    // target. The caller must not release it.
    virtual CPmcByteString* get_engine_id() { return &engine_id_; }
    virtual long set_security_name(const char* text);
    virtual long set_security_level(long level);
    virtual long set_auth_protocol(long protocol);
    virtual long set_priv_protocol(long protocol);
    virtual long set_auth_pass_phrase(const char* text);
    virtual long set_priv_pass_phrase(const char* text);
    virtual long set_context_name(const char* text);
    virtual long set_engine_id(const unsigned char* data, std::size_t length);

private:
    ~CPmsUsmTarget() override;

    CPmcString security_name_;
    int security_level_ = 0;
    int auth_protocol_ = 0;
    int priv_protocol_ = 0;
    CPmcString auth_pass_phrase_;
    CPmcString priv_pass_phrase_;
    CPmcString context_name_;
    CPmcByteString engine_id_;
};

// Kind 0 only (a community target); every other kind gives -2.
IPmsSnmpTarget* pms_create_target(long kind, long* err);
CPmsCommunityTarget* pms_create_community_target(long* err);
CPmsUsmTarget* pms_create_usm_target(long* err);
