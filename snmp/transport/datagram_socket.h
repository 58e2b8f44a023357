// DataGramSocket: one bound datagram socket per request, over UDP/IPv4, UDP/IPv6 or IPX.
#pragma once

#include "platform/net/winsock.h"
#include "snmp/core/pmc_network_address.h"

class DataGramSocket {
public:
    virtual void release();
    // Sends one datagram: 0, -2 (bad argument or destination), -205 (send failed or cut short).
    virtual int send(const void* data, unsigned length, IPmcNetworkAddress* to);
    // Waits at most timeout_ms (-1: no limit) for one datagram of at most `size` bytes:
    // 0 with *from (the caller releases it), -203 on time-out, -204 when waiting or
    // receiving failed. A datagram longer than the buffer is dropped and the wait goes on.
    virtual int receive(void* buffer, unsigned size, int timeout_ms, int* received, IPmcNetworkAddress** from);
    // The socket's own bound address, owned by the socket.
    virtual IPmcNetworkAddress* get_address();
    virtual int set_broadcast(bool on);
    virtual int set_multicast(const char* group);
    virtual ~DataGramSocket();
    virtual int startup() = 0;
    virtual int set_any_address(IPmcNetworkAddress* address) = 0;
    virtual bool to_address(const winsock::sockaddr* from, IPmcNetworkAddress* address) = 0;
    virtual bool to_sockaddr(winsock::sockaddr* to, const IPmcNetworkAddress* address) = 0;
    virtual int create_socket() = 0;

    // Starts the socket library, opens the socket and binds the local address.
    int create_and_bind();
    // Takes ownership of the local address the factory made.
    void adopt_local_address(IPmcNetworkAddress* address) { local_ = address; }

protected:
    DataGramSocket() = default;

    winsock::SOCKET socket_ = winsock::INVALID_SOCKET;
    IPmcNetworkAddress* local_ = nullptr;
    bool started_ = false;
};

class CPmcUdpSocket final : public DataGramSocket {
public:
    int startup() override;
    int set_any_address(IPmcNetworkAddress* address) override;
    bool to_address(const winsock::sockaddr* from, IPmcNetworkAddress* address) override;
    bool to_sockaddr(winsock::sockaddr* to, const IPmcNetworkAddress* address) override;
    int create_socket() override;
};

class CPmcUdp6Socket final : public DataGramSocket {
public:
    int startup() override;
    int set_broadcast(bool on) override;
    int set_any_address(IPmcNetworkAddress* address) override;
    bool to_address(const winsock::sockaddr* from, IPmcNetworkAddress* address) override;
    bool to_sockaddr(winsock::sockaddr* to, const IPmcNetworkAddress* address) override;
    int create_socket() override;
};

class CPmcIpxSocket final : public DataGramSocket {
public:
    int startup() override;
    int set_any_address(IPmcNetworkAddress* address) override;
    bool to_address(const winsock::sockaddr* from, IPmcNetworkAddress* address) override;
    bool to_sockaddr(winsock::sockaddr* to, const IPmcNetworkAddress* address) override;
    int create_socket() override;
};

// A socket of that protocol (1, 2, 4) bound to the port (0: any). *out is null on failure.
int pmc_create_datagram_socket(int protocol, unsigned short port, DataGramSocket** out);
int pmc_create_datagram_socket(int protocol, DataGramSocket** out);

// An IPv6 text ("ff02::1") as 16 bytes, high byte of each group first: 0 or -2.
int pmc_ipv6_text_to_bytes(const char* text, unsigned char (&out)[16]);
// The select wait of a time-out in milliseconds.
winsock::timeval pmc_timeout_to_timeval(int timeout_ms);
