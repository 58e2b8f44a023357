// The network address object of every target, socket and answer.
#include "snmp/transport/pmc_network_address.h"

#include "platform/net/winsock.h"
#include "snmp/core/pmc_result.h"
#include "snmp/transport/pmc_network_service.h"

#include <cstring>
#include <new>
#include <string>

// Keeps an address as text, protocol and port, and translates between protocols and socket
// families. set_address() asks the network service which protocol a text belongs to and refuses a
// conflict with the one already set, whereas set() takes the caller's word for it. Both, like
// cloning and normalizing, store the text through store_text(). The text object is made on first
// need, so a null one means that no address was given. Objects come from the factory functions or
// clone() and end with release(), which deletes them.
int pmc_family_of_protocol(int protocol)
{
    switch (protocol) {
    case IPmcNetworkAddress::PROTOCOL_UDP: return winsock::AF_INET;
    case IPmcNetworkAddress::PROTOCOL_IPX: return winsock::AF_IPX;
    case IPmcNetworkAddress::PROTOCOL_UDP6: return winsock::AF_INET6;
    default: return winsock::AF_UNSPEC;
    }
}

// The reverse of the mapping above. An unknown family becomes PROTOCOL_NONE, which set_address()
// takes as not yet decided.
int pmc_protocol_of_family(int family)
{
    switch (family) {
    case winsock::AF_INET: return IPmcNetworkAddress::PROTOCOL_UDP;
    case winsock::AF_IPX: return IPmcNetworkAddress::PROTOCOL_IPX;
    case winsock::AF_INET6: return IPmcNetworkAddress::PROTOCOL_UDP6;
    default: return IPmcNetworkAddress::PROTOCOL_NONE;
    }
}

CPmcNetworkAddress::~CPmcNetworkAddress()
{
    if (text_) text_->release();
}

void CPmcNetworkAddress::release() { delete this; }

// Keeps the text with A to F in small letters, so that IPv6 and IPX texts compare plainly.
int CPmcNetworkAddress::store_text(const char* text)
{
    // Working on a copy lets a caller pass this object's own text. The pointer must not be null,
    // which the callers rule out beforehand.
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!text_) {
        long error = 0;
        text_ = pmc_create_byte_string(&error);
        if (!text_) return PMC_E_NO_MEMORY;
    }
    return static_cast<int>(text_->set(lowered.c_str()));
}

// All checks come before the text is stored, so a refused text leaves the former address as it
// was.
int CPmcNetworkAddress::set_address(const char* text)
{
    if (!text) return PMC_E_INVALID_ARG;
    IPmcNetworkService* service = nullptr;
    int result = pmc_get_network_service(&service);
    if (result != PMC_OK) return result;
    int protocol = PROTOCOL_NONE;
    result = service->get_protocol(text, &protocol);
    if (result != PMC_OK) return result;
    // A protocol once set is binding: an object set to UDP refuses an IPv6 text. With
    // PROTOCOL_NONE the first accepted text decides, as the assignment below records.
    if (protocol_ != PROTOCOL_NONE && protocol != protocol_) return PMC_E_INVALID_ARG;
    result = store_text(text);
    if (result != PMC_OK) return result;
    if (protocol_ == PROTOCOL_NONE) protocol_ = protocol;
    return PMC_OK;
}

// Does not ask the service whether text and protocol fit. PROTOCOL_NONE and port 0 mean "keep the
// present value", so going back to either takes set_protocol() or set_port().
int CPmcNetworkAddress::set(const char* text, int protocol, unsigned short port)
{
    if (!text) return PMC_E_INVALID_ARG;
    const int result = store_text(text);
    if (result != PMC_OK) return result;
    if (protocol != PROTOCOL_NONE) protocol_ = protocol;
    if (port != 0) port_ = port;
    return PMC_OK;
}

// Hands out the object's own text, not a copy, so the caller must not release it.
CPmcByteString* CPmcNetworkAddress::get_text_object() const { return text_; }

// The caller gets a text object of its own to release, even when no address was set. protocol and
// port may be null when they are not wanted.
int CPmcNetworkAddress::get(CPmcByteString** text, int* protocol, unsigned short* port) const
{
    if (!text) return PMC_E_INVALID_ARG;
    *text = nullptr;
    if (text_) {
        long error = 0;
        if (text_->clone(text) != PMC_OK || !*text) return PMC_E_NO_MEMORY;
        (void)error;
    } else {
        long error = 0;
        *text = pmc_create_byte_string(&error);
        if (!*text) return PMC_E_NO_MEMORY;
    }
    if (protocol) *protocol = protocol_;
    if (port) *port = port_;
    return PMC_OK;
}

// Does not compare the protocol with the stored text. Setting PROTOCOL_NONE makes set_address()
// accept a text of another protocol again.
int CPmcNetworkAddress::set_protocol(int protocol)
{
    protocol_ = protocol;
    return PMC_OK;
}

int CPmcNetworkAddress::set_port(unsigned short port)
{
    port_ = port;
    return PMC_OK;
}

int CPmcNetworkAddress::get_protocol() const { return protocol_; }

unsigned short CPmcNetworkAddress::get_port() const { return port_; }

const char* CPmcNetworkAddress::get_text() const { return text_ ? text_->c_str() : nullptr; }

// Port 0 in other matches any port, but port 0 in this object does not: this 161 against other 0
// passes, this 0 against other 161 fails. The order of the two therefore matters. Two addresses
// without text are not equal.
bool CPmcNetworkAddress::equals(const IPmcNetworkAddress* other) const
{
    if (!other) return false;
    if (other->get_protocol() != protocol_) return false;
    if (other->get_port() != 0 && other->get_port() != port_) return false;
    const char* mine = get_text();
    const char* theirs = pmc_address_text(other);
    if (!mine || !theirs) return false;
    bool same = false;
    return pmc_is_same_address(mine, theirs, &same) == PMC_OK && same;
}

int CPmcNetworkAddress::clone(IPmcNetworkAddress** out) const
{
    if (!out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    CPmcNetworkAddress* copy = new (std::nothrow) CPmcNetworkAddress();
    if (!copy) return PMC_E_INVALID_ARG;
    // An address without text can be cloned too; the copy then has none either.
    if (const char* text = get_text()) {
        if (copy->store_text(text) != PMC_OK) {
            copy->release();
            return PMC_E_INVALID_ARG;
        }
    }
    // Copied directly, without asking the service, so the copy has the same protocol and port even
    // where they would not pass set_address().
    copy->protocol_ = protocol_;
    copy->port_ = port_;
    *out = copy;
    return PMC_OK;
}

// Judges the text alone: neither the port nor whether the stored protocol agrees with the
// service's finding plays a part.
bool CPmcNetworkAddress::is_valid() const
{
    const char* text = get_text();
    if (!text) return false;
    IPmcNetworkService* service = nullptr;
    if (pmc_get_network_service(&service) != PMC_OK) return false;
    int protocol = PROTOCOL_NONE;
    return service->get_protocol(text, &protocol) == PMC_OK && protocol != PROTOCOL_NONE;
}

// Replaces the text with the service's normal form. When the service fails, the old text stays.
int CPmcNetworkAddress::normalize()
{
    const char* text = get_text();
    if (!text) return PMC_E_INVALID_ARG;
    IPmcNetworkService* service = nullptr;
    int result = pmc_get_network_service(&service);
    if (result != PMC_OK) return result;
    CPmcByteString* normal = nullptr;
    result = service->normalize_address(text, &normal);
    if (result != PMC_OK) return result;
    // The text is copied before the service's string is released, and a string without content is
    // stored as empty text.
    result = store_text(normal->c_str() ? normal->c_str() : "");
    normal->release();
    return result;
}

IPmcNetworkAddress* pmc_create_network_address(int* error)
{
    IPmcNetworkAddress* address = new (std::nothrow) CPmcNetworkAddress();
    if (error) *error = address ? PMC_OK : PMC_E_NO_MEMORY;
    return address;
}

IPmcNetworkAddress* pmc_create_network_address_from_text(const char* text, unsigned short port, int* error)
{
    int result = PMC_OK;
    IPmcNetworkAddress* address = pmc_create_network_address(&result);
    if (!address) {
        if (error) *error = result;
        return nullptr;
    }
    IPmcNetworkService* service = nullptr;
    int protocol = IPmcNetworkAddress::PROTOCOL_NONE;
    // A null text becomes an error code here, so that it shares the clean-up below with the
    // service's failures.
    result = text ? pmc_get_network_service(&service) : PMC_E_INVALID_ARG;
    if (result == PMC_OK) result = service->get_protocol(text, &protocol);
    if (result != PMC_OK) {
        address->release();
        if (error) *error = result;
        return nullptr;
    }
    // The service has already named the protocol, so set() is enough; set_address() would ask a
    // second time and would not take the port.
    result = address->set(text, protocol, port);
    if (error) *error = result;
    return address;
}

// The pointer belongs to the address's text object: it must not be used once the address is
// released or given another text. Null means no address or no text.
const char* pmc_address_text(const IPmcNetworkAddress* address)
{
    if (!address) return nullptr;
    const CPmcByteString* text = address->get_text_object();
    return text ? text->c_str() : nullptr;
}
