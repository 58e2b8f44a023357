// IPmsSnmpTarget: where a request goes and how it is secured, and its visitor.
#pragma once

#include <cstddef>

// Declares the abstract interface through which a request's target is configured, copied, compared
// and read, along with the numbers its calls exchange. Code holding only the interface reaches the
// concrete kind through accept and a visitor, through get_kind, or through query_interface.
class CPmsCommunityTarget;
class CPmsUsmTarget;
class IPmcNetworkAddress;

// Target kinds of get_kind, and the query_interface kinds.
constexpr long PMS_TARGET_COMMUNITY = 0;
constexpr long PMS_TARGET_USM = 1;
// A separate numbering from the kinds above: 1 is PMS_TARGET_USM as a kind but PMS_TARGET_IID_BASE
// here, so a get_kind result must not be passed to query_interface.
constexpr long PMS_TARGET_IID_TARGET = 0;
constexpr long PMS_TARGET_IID_BASE = 1;
constexpr long PMS_TARGET_IID_COMMUNITY = 3;  // 2 answers the same
constexpr long PMS_TARGET_IID_USM = 5;        // 4 answers the same

// Version numbers of a target.
constexpr long PMS_SNMP_V1 = 0;
constexpr long PMS_SNMP_V2C = 1;
// Not the number in the message itself, where SNMPv3 is 3.
constexpr long PMS_SNMP_V3 = 2;

class IPmsSnmpTargetVisitor {
public:
    virtual long visit_community_target(CPmsCommunityTarget* target) = 0;
    virtual long visit_usm_target(CPmsUsmTarget* target) = 0;

protected:
    ~IPmsSnmpTargetVisitor() = default;
};

class IPmsSnmpTarget {
public:
    virtual long accept(IPmsSnmpTargetVisitor* visitor) = 0;
    virtual void release() = 0;
    virtual void clear() = 0;
    virtual IPmsSnmpTarget* clone(long* err) const = 0;
    virtual long assign(const IPmsSnmpTarget* other) = 0;
    virtual bool equals(const IPmsSnmpTarget* other) const = 0;
    virtual long get_kind() const = 0;
    virtual void query_interface(long kind, void** out) const = 0;
    virtual void set_version(long version) = 0;
    virtual void set_timeout(long milliseconds) = 0;
    virtual void set_retries(long retries) = 0;
    virtual void set_max_size(std::size_t bytes) = 0;
    virtual void set_local_port(unsigned short port) = 0;
    virtual long get_version() const = 0;
    virtual long get_timeout() const = 0;
    virtual long get_retries() const = 0;
    virtual std::size_t get_max_size() const = 0;
    virtual unsigned short get_local_port() const = 0;
    virtual long set_address(const IPmcNetworkAddress* address) = 0;
    virtual IPmcNetworkAddress* get_address() const = 0;

protected:
    // Protected, so holders of the interface end a target with release, not delete.
    virtual ~IPmsSnmpTarget() = default;
};
