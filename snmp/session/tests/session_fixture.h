// Helpers of the session tests: request building and an in-process scripted responder.
#pragma once

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"
#include "snmp/transport/pmc_network_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace session_test {

// Lets unique_ptr end an object through its own release() instead of delete. std::unique_ptr skips
// the call for a null pointer, so the check here matters only if the functor is called directly.
template <class T>
struct Releaser {
    void operator()(T* p) const
    {
        if (p) p->release();
    }
};
// A framework object ended by its release operation.
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// Pairs each OID with a value of the NULL type, because a request carries names only and the
// answer fills in the values. An empty list gives a PDU without varbinds. The caller owns the
// result and has to release it, which the tests do by wrapping it in Owned.
inline IPmsPdu* make_pdu(long type, const std::vector<std::string>& oids)
{
    long error = 0;
    IPmsPdu* pdu = pms_create_pdu(&error);
    pdu->set_type(type);
    for (const std::string& text : oids) {
        IPmsOid* oid = pms_create_oid_from_string(text.c_str(), &error);
        IPmsValue* value = pms_create_value(PMS_TYPE_NULL, &error);
        pdu->add_varbind(oid, value);
    }
    return pdu;
}

inline CPmsCommunityTarget* make_target(const char* address, unsigned short port, const char* community, long version,
                                        long timeout_ms, long retries, std::size_t max_size = 1400)
{
    long error = 0;
    CPmsCommunityTarget* target = pms_create_community_target(&error);
    target->set_version(version);
    target->set_timeout(timeout_ms);
    target->set_retries(retries);
    target->set_max_size(max_size);
    target->set_community(community);
    int code = 0;
    IPmcNetworkAddress* peer = pmc_create_network_address_from_text(address, port, &code);
    target->set_address(peer);
    // Gives up only the reference created here. From now on the address is reached through the
    // target, which the caller must release.
    peer->release();
    return target;
}

// A null varbind, OID or text gives an empty string, so a missing answer shows up as a failed
// comparison and not as a crash.
inline std::string oid_text(const IPmsVarBind* vb)
{
    const IPmsOid* oid = vb ? vb->get_oid() : nullptr;
    return oid && oid->text() ? oid->text() : "";
}

inline std::string value_text(const IPmsVarBind* vb)
{
    long error = 0;
    CPmcByteString* text = vb && vb->get_value() ? vb->get_value()->to_text(&error) : nullptr;
    // The characters belong to the text object, so they are copied into the string before that
    // object is released below.
    std::string s = text && text->c_str() ? text->c_str() : "";
    if (text) text->release();
    return s;
}

// One datagram the responder sends back to a request.
struct Reply {
    // The string serves as a byte container: sendto() takes its size(), so zero bytes inside the
    // datagram survive.
    std::string bytes;           // sent as they are
    // The second socket has its own port, so the requester sees an answer from a port it did not
    // ask.
    bool from_other_port = false;  // sent from a second socket of the responder
};

// What the responder saw of each request: its id, OIDs, type, error index (a GETBULK's
// max-repetitions) and the port it came from.
struct Seen {
    long request_id;
    std::vector<std::string> oids;
    long type = -1;
    std::size_t error_index = 0;
    // In host byte order, already converted from the socket address.
    unsigned short source_port = 0;
};

// A UDP responder on 127.0.0.1 that decodes each request with the framework codec and
// answers what its script says.
class Responder {
public:
    using Script = std::function<std::vector<Reply>(IPmsPdu* request, CPmsCommunityTarget* target, int index)>;

    // Both sockets are bound and the port is known before the thread starts. A test can therefore
    // send as soon as the constructor returns, and a datagram that arrives before the first poll
    // waits in the socket's queue.
    explicit Responder(Script script) : script_(std::move(script))
    {
        main_ = bound_socket();
        other_ = bound_socket();
        sockaddr_in self{};
        socklen_t length = sizeof self;
        ::getsockname(main_, reinterpret_cast<sockaddr*>(&self), &length);
        // The sockets are bound to port 0, which lets the system pick a free one. getsockname() is
        // how the chosen number is learned.
        port_ = ntohs(self.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~Responder()
    {
        // The flag must be set before the join, or run() would loop for ever. The sockets are
        // closed only after the join, so the thread cannot poll or send on a closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(main_);
        ::close(other_);
    }

    unsigned short port() const { return port_; }
    // Returns a copy made under the lock, because run() may append meanwhile. A request is
    // recorded before its script runs, so a test that already holds the answer also finds the
    // request here.
    std::vector<Seen> seen()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }

    // An answer to the request: a response PDU with the request's varbinds, values as given.
    static std::string answer(IPmsPdu* request, CPmsCommunityTarget* target, long request_id, long error_status = 0,
                              std::size_t error_index = 0)
    {
        long error = 0;
        IPmsPdu* reply = request->clone(&error);
        reply->set_type(PMS_PDU_RESPONSE);
        // The id is a separate argument so that a script can answer with an id other than the one
        // requested.
        reply->set_request_id(request_id);
        reply->set_error_status(error_status);
        reply->set_error_index(error_index);
        IPmsVarBindList* list = reply->get_varbind_list();
        for (std::size_t k = 0; list && k < list->get_count(); ++k) {
            IPmsVarBind* vb = list->at(k);
            // The value is derived from the name, which ties each answer to its varbind:
            // 1.3.6.1.2.1.1.5.0 gets the text "v1.3.6.1.2.1.1.5.0".
            IPmsValue* value = pms_create_value_from_string(("v" + oid_text(vb)).c_str(), PMS_TYPE_OCTET_STRING, &error);
            vb->set_value(value);
        }
        // This changes the target passed in, and the new limit stays on it. run() creates a fresh
        // target for each datagram, so the next request is not affected.
        target->set_max_size(65000);
        std::string bytes = encode(reply, target);
        reply->release();
        return bytes;
    }

    static std::string encode(IPmsPdu* pdu, IPmsSnmpTarget* target)
    {
        int error = 0;
        CPmcByteBuffer* buffer = pms_create_byte_buffer(&error);
        std::size_t count = 0;
        std::string bytes;
        // Zero means success. After a failure the result stays an empty string.
        if (pmc_get_component_registry()->encode(pdu, target, buffer, &count) == 0)
            bytes.assign(reinterpret_cast<const char*>(buffer->get_data_pointer()), buffer->get_size());
        buffer->release();
        return bytes;
    }

private:
    static int bound_socket()
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
        return fd;
    }

    void run()
    {
        int index = 0;
        while (!stop_) {
            pollfd p{main_, POLLIN, 0};
            // The 20 ms limit bounds how long an idle thread takes to notice stop_. A time-out or
            // a poll error goes back to the loop condition.
            if (::poll(&p, 1, 20) != 1) continue;
            unsigned char buffer[65536];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(main_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got <= 0) continue;
            int error = 0;
            long lerror = 0;
            CPmcByteBuffer* datagram = pms_create_byte_buffer(&error);
            // Room has to be reserved first, since the copy below writes straight into the
            // buffer's memory.
            datagram->reserve(static_cast<std::size_t>(got));
            std::memcpy(datagram->get_base(), buffer, static_cast<std::size_t>(got));
            datagram->set_data_offset(0);
            IPmsPdu* request = pms_create_pdu(&lerror);
            CPmsCommunityTarget* target = pms_create_community_target(&lerror);
            // A datagram that does not decode is neither recorded nor answered, and it does not
            // advance the index given to the script.
            if (pmc_get_component_registry()->decode(datagram, request, target, 0) == 0) {
                Seen s{request->get_request_id(), {}, request->get_type(), request->get_error_index(),
                       ntohs(from.sin_port)};
                const IPmsVarBindList* list = request->get_varbind_list();
                for (std::size_t k = 0; list && k < list->get_count(); ++k) s.oids.push_back(oid_text(list->at(k)));
                {
                    // The lock covers the append alone. The script runs without it, so a script
                    // may call seen() without a deadlock.
                    std::lock_guard<std::mutex> hold(lock_);
                    seen_.push_back(s);
                }
                // An empty vector means silence, and several replies go out in the order given.
                // The index counts decoded requests from 0, so a script can treat a retry
                // differently from the first attempt.
                for (const Reply& r : script_(request, target, index++))
                    ::sendto(r.from_other_port ? other_ : main_, r.bytes.data(), r.bytes.size(), 0,
                             reinterpret_cast<sockaddr*>(&from), length);
            }
            request->release();
            target->release();
            datagram->release();
        }
    }

    Script script_;
    int main_ = -1, other_ = -1;
    unsigned short port_ = 0;
    // Written by the destroying thread and read by run(), hence atomic.
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<Seen> seen_;
    std::thread thread_;
};

}  // namespace session_test
