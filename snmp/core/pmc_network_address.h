// IPmcNetworkAddress: the peer or local address that targets, sockets and answers carry.
#pragma once

// Defines the abstract interface for a transport address made up of text, protocol and port, which
// can be set together or in part, compared and cloned. CPmcByteString needs no definition here
// because it is used through pointers.
class CPmcByteString;

class IPmcNetworkAddress {
public:
    // Transport of an address.
    enum EProtocol : int { PROTOCOL_NONE = 0, PROTOCOL_UDP = 1, PROTOCOL_IPX = 2, PROTOCOL_RESERVED = 3, PROTOCOL_UDP6 = 4 };

    virtual void release() = 0;
    virtual int set_address(const char* text) = 0;
    virtual int set(const char* text, int protocol, unsigned short port) = 0;
    virtual CPmcByteString* get_text_object() const = 0;
    virtual int get(CPmcByteString** text, int* protocol, unsigned short* port) const = 0;
    virtual int set_protocol(int protocol) = 0;
    virtual int set_port(unsigned short port) = 0;
    virtual int get_protocol() const = 0;
    virtual unsigned short get_port() const = 0;
    virtual bool equals(const IPmcNetworkAddress* other) const = 0;
    virtual int clone(IPmcNetworkAddress** out) const = 0;
    virtual bool is_valid() const = 0;
    virtual int normalize() = 0;

protected:
    // Protected, so code holding an interface pointer cannot delete it and has to call release.
    virtual ~IPmcNetworkAddress() = default;
};
