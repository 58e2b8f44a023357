// The SNMPv1/v2c request session: time-outs and retries, request-id check, splitting, broadcasts.
#include "snmp/session/request_session.h"

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"
#include "snmp/transport/datagram_socket.h"
#include "snmp/transport/pmc_network_address.h"

#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The largest UDP datagram: an answer may be far longer than any request.
constexpr unsigned receive_buffer_size = 65535;
constexpr long error_status_too_big = 1;

// Messages are dropped when there is no log category, so callers needn't check for one.
template <typename... Args>
void log_snmp(int level, const char* format, Args... args)
{
    if (IPmcLogCategory* log = pmc_snmp_log()) log->log(level, format, args...);
}

// Milliseconds cut to 32 bits, which wrap after about 49 days. Unsigned subtraction still gives
// the right span across the wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
std::uint32_t tick_count()
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::uint32_t first_request_id()
{
    std::uint32_t seed = 0;
    // If the random generator fails, the clock supplies the start value, so there is always an id
    // to begin with.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1)
        seed = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Keep clear of the sign bit so that ids stay positive for a long run.
    return seed & 0x3fffffffu;
}

// Gives an empty string instead of null, because the result goes to %s and strncmp.
const char* text_of(const IPmcNetworkAddress* address)
{
    const char* text = pmc_address_text(address);
    return text ? text : "";
}

// A received datagram wrapped into a byte buffer of exactly its length.
CPmcByteBuffer* wrap_datagram(const unsigned char* data, int length)
{
    // The caller owns the returned buffer and gives it back with release(); null means that it
    // couldn't be created or enlarged.
    int error = 0;
    CPmcByteBuffer* buffer = pms_create_byte_buffer(&error);
    if (!buffer) return nullptr;
    if (!buffer->reserve(static_cast<std::size_t>(length))) {
        buffer->release();
        return nullptr;
    }
    std::memcpy(buffer->get_base(), data, static_cast<std::size_t>(length));
    buffer->set_data_offset(0);
    return buffer;
}

// These objects are handed back through release() rather than delete, hence the deleters for
// unique_ptr.
struct BufferDeleter {
    void operator()(CPmcByteBuffer* b) const
    {
        if (b) b->release();
    }
};
struct AddressDeleter {
    void operator()(IPmcNetworkAddress* a) const
    {
        if (a) a->release();
    }
};
using Buffer = std::unique_ptr<CPmcByteBuffer, BufferDeleter>;
using Address = std::unique_ptr<IPmcNetworkAddress, AddressDeleter>;

// The request with a fresh id, encoded into a new buffer: 0 or the encoder's code; on -211 the
// number of varbinds that fitted is in *fitted.
int encode_request(IPmsPdu* pdu, IPmsSnmpTarget* target, Buffer* out, std::size_t* fitted)
{
    // The id is stored in the caller's PDU as well as in the encoded bytes;
    // check_received_raw_packet later compares answers with it.
    pdu->set_request_id(pmc_next_request_id());
    int error = 0;
    out->reset(pms_create_byte_buffer(&error));
    if (!*out) return PMC_E_NO_MEMORY;
    *fitted = 0;
    return pmc_get_component_registry()->encode(pdu, target, out->get(), fitted);
}

struct PacketDeleter {
    void operator()(IPmsSnmpPacket* p) const
    {
        if (p) p->release();
    }
};

// An answer speaks the version and the community it was asked in.
bool same_version_and_community(const IPmsSnmpTarget* answer, const IPmsSnmpTarget* request)
{
    if (!answer || answer->get_version() != request->get_version()) return false;
    void* answered = nullptr;
    void* asked = nullptr;
    answer->query_interface(PMS_TARGET_IID_COMMUNITY, &answered);
    request->query_interface(PMS_TARGET_IID_COMMUNITY, &asked);
    // When either side has no community interface there is nothing to compare: two such targets
    // match, and one alone doesn't.
    if (!answered || !asked) return answered == asked;
    const char* a = static_cast<CPmsCommunityTarget*>(answered)->get_community();
    const char* b = static_cast<CPmsCommunityTarget*>(asked)->get_community();
    // A missing community counts as an empty one.
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

std::size_t varbind_count(const IPmsPdu* pdu)
{
    const IPmsVarBindList* list = pdu->get_varbind_list();
    return list ? list->get_count() : 0;
}

}  // namespace

// One counter serves all sessions of the process, and the atomic step gives concurrent callers
// different ids. The start is below 2^30, so over a billion ids follow before the sign bit is
// reached; the cast then wraps them within 32 bits.
long pmc_next_request_id()
{
    static std::atomic<std::uint32_t> counter{first_request_id()};
    return static_cast<long>(static_cast<std::int32_t>(counter.fetch_add(1)));
}

// Takes the PDU and target out of the packet for the call and puts them back on every outcome,
// also when one of them is missing, so the packet ends up holding what it held before.
int pms_session_send_packet(IPmsRequestSession* session, IPmsSnmpPacket* packet)
{
    if (!packet) return PMC_E_INVALID_ARG;
    IPmsPdu* pdu = packet->take_pdu();
    IPmsSnmpTarget* target = packet->take_target();
    const int result = pdu && target ? session->send_sync(pdu, target) : PMC_E_INVALID_ARG;
    packet->set_pdu(pdu);
    packet->set_target(target);
    return result;
}

int pms_session_broadcast_packet(IPmsRequestSession* session, IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers)
{
    if (!packet || !answers) return PMC_E_INVALID_ARG;
    IPmsPdu* pdu = packet->take_pdu();
    IPmsSnmpTarget* target = packet->take_target();
    const int result = pdu && target ? session->send_broad_cast_sync(pdu, target, answers) : PMC_E_INVALID_ARG;
    packet->set_pdu(pdu);
    packet->set_target(target);
    return result;
}

PmsSharedSocket::~PmsSharedSocket()
{
    // Sessions only borrow this socket and don't release it, so this object must live as long as
    // they send through it.
    if (socket_) socket_->release();
}

int PmsSharedSocket::socket(int protocol, unsigned short local_port, DataGramSocket** out)
{
    // One socket is kept for one protocol and local port. A request for another pair releases it,
    // which invalidates pointers given out earlier; RequestSession therefore asks again for each
    // send.
    if (socket_ && (protocol_ != protocol || local_port_ != local_port)) {
        socket_->release();
        socket_ = nullptr;
    }
    if (!socket_) {
        const int result = pmc_create_datagram_socket(protocol, local_port, &socket_);
        if (result != PMC_OK) {
            *out = nullptr;
            return result;
        }
        protocol_ = protocol;
        local_port_ = local_port;
    }
    *out = socket_;
    return PMC_OK;
}

RequestSession::~RequestSession()
{
    // A socket from the shared holder isn't this session's to release.
    if (socket_ && socket_owned_) socket_->release();
}

// The session must have been created with new and mustn't be touched after this call.
void RequestSession::release() { delete this; }

// Runs at the start of each send. A session without a shared holder closes its previous socket and
// creates a new one for the target's protocol and port; otherwise the holder decides whether to
// reuse its own.
int RequestSession::open_socket(IPmsSnmpTarget* target)
{
    if (socket_ && socket_owned_) socket_->release();
    // Cleared before anything can fail, so the pointer to a released socket isn't kept.
    socket_ = nullptr;
    const int protocol = target->get_address()->get_protocol();
    socket_owned_ = !shared_;
    if (shared_) return shared_->socket(protocol, target->get_local_port(), &socket_);
    return pmc_create_datagram_socket(protocol, target->get_local_port(), &socket_);
}

unsigned char* RequestSession::receive_buffer()
{
    // Allocated on first use and kept for later requests. The nothrow form gives null on failure,
    // which the callers turn into PMC_E_NO_MEMORY.
    if (!receive_buffer_) receive_buffer_.reset(new (std::nothrow) unsigned char[receive_buffer_size]);
    return receive_buffer_.get();
}

int RequestSession::send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    if (!pdu || !target || !target->get_address()) return PMC_E_INVALID_ARG;
    int result = open_socket(target);
    if (result != PMC_OK) return result;
    // A count other than 0 means that the request has to be split, and it takes precedence over
    // the result code.
    std::size_t pieces = 0;
    result = _send_and_receive(pdu, target, &pieces);
    // The pieces of a GETBULK would interleave their repetitions: its client asks for fewer.
    if (pieces != 0 && pdu->get_type() == PMS_PDU_GET_BULK) return PMC_E_TOO_BIG;
    if (pieces != 0) return fragment_process(pdu, target, pieces);
    return result;
}

int RequestSession::send_sync(IPmsSnmpPacket* packet) { return pms_session_send_packet(this, packet); }

int RequestSession::send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers)
{
    return pms_session_broadcast_packet(this, packet, answers);
}

// Sorts a datagram into four outcomes: unreadable, not an answer to this request, an answer saying
// tooBig, or a proper answer. The caller can go on waiting after the first two.
int RequestSession::check_received_raw_packet(IPmsPdu* pdu, IPmsSnmpTarget* target, CPmcByteBuffer* datagram)
{
    // Read into a packet of its own: what does not answer this request must leave the
    // request's PDU and target as they are. Bytes after the message are cut off by the decoder.
    long code = 0;
    std::unique_ptr<IPmsSnmpPacket, PacketDeleter> answer(pms_create_snmp_packet(&code));
    if (!answer) return PMC_E_NO_MEMORY;
    const int kind = static_cast<int>(target->get_kind());
    if (pmc_get_component_registry()->decode_packet(datagram, answer.get(), kind) != PMC_OK) return PMC_E_DECODE;
    const IPmsPdu* got = answer->get_pdu();
    const long request_id = got->get_request_id();
    if (request_id != pdu->get_request_id()) {
        log_snmp(PMC_LOG_DEBUG,
                 "[RequestSession::check_received_raw_packet] request id not match. sended packet[%ud]:received packet[%ud].",
                 static_cast<unsigned>(pdu->get_request_id()), static_cast<unsigned>(request_id));
        return PMC_E_OTHER_REQUEST;
    }
    if (!same_version_and_community(answer->get_target(), target) || got->get_type() != PMS_PDU_RESPONSE) {
        log_snmp(PMC_LOG_DEBUG, "[RequestSession::check_received_raw_packet] packet[%ud] is no response of this request.",
                 static_cast<unsigned>(request_id));
        return PMC_E_OTHER_REQUEST;
    }
    // Other error statuses count as a proper answer; they reach the caller when the datagram is
    // decoded into its PDU.
    return got->get_error_status() == error_status_too_big ? PMC_E_TOO_BIG : PMC_OK;
}

// Sends one message and waits for its answer. *pieces becomes non-zero in three cases: the encoder
// ran out of room, the message exceeds the target's maximum size, or the agent answered tooBig. It
// does no splitting itself.
int RequestSession::_send_and_receive(IPmsPdu* pdu, IPmsSnmpTarget* target, std::size_t* pieces)
{
    *pieces = 0;
    IPmcNetworkAddress* peer = target->get_address();
    if (!peer || !socket_) return PMC_E_INVALID_ARG;
    CPmcComponentRegistry* registry = pmc_get_component_registry();
    Buffer request;
    std::size_t fitted = 0;
    int result = encode_request(pdu, target, &request, &fitted);
    if (result == PMC_E_PACKET_TOO_LARGE) {
        // The count is divided by what fitted, rounded up: 10 varbinds of which 4 fitted make 3
        // pieces. If all of them fitted and the message was still too large, that would give 1, so
        // 2 is used.
        const std::size_t count = varbind_count(pdu);
        // Not even one varbind fits: splitting cannot help.
        if (fitted == 0 || count == 0) return PMC_E_CANNOT_SPLIT;
        *pieces = count == fitted ? 2 : (count + fitted - 1) / fitted;
        return PMC_E_PACKET_TOO_LARGE;
    }
    if (result != PMC_OK) return result;
    const std::size_t length = request->get_size();
    const std::size_t limit = target->get_max_size();
    // A limit of 0 means no limit. Otherwise 3000 bytes against 1400 ask for 3 pieces. This goes
    // by bytes and not by varbinds, so a piece may still be too large and be split again.
    if (limit != 0 && length > limit) {
        *pieces = (length + limit - 1) / limit;
        return PMC_E_PACKET_TOO_LARGE;
    }

    const long timeout = target->get_timeout();
    const long retries = target->get_retries();
    log_snmp(PMC_LOG_INFO, "_send_and_receive(): timeout= %d, retries=%d", static_cast<int>(timeout),
             static_cast<int>(retries));
    unsigned char* datagram = receive_buffer();
    if (!datagram) return PMC_E_NO_MEMORY;
    result = PMC_E_TIMEOUT;
    int dropped = 0;  // the code of the last datagram that was dropped
    bool done = false;
    // The time-out holds for each attempt: 2 retries mean 3 sends and up to three full waits. With
    // retries at -1 nothing is sent and the result is PMC_E_TIMEOUT.
    for (long attempt = 0; attempt < retries + 1 && !done; ++attempt) {
        log_snmp(PMC_LOG_DEBUG, "_send_and_receive(): try %d, destination=%s", static_cast<int>(attempt), text_of(peer));
        // Each attempt sends the same bytes with the same request id, so a late answer to an
        // earlier attempt is still accepted.
        result = socket_->send(request->get_data_pointer(), static_cast<unsigned>(length), peer);
        if (result != PMC_OK) return result;
        // If an earlier attempt dropped a datagram, its code is reported in place of a bare
        // time-out when nothing better arrives.
        result = dropped ? dropped : PMC_E_TIMEOUT;
        long remaining = timeout;
        std::uint32_t mark = tick_count();
        while (remaining > 0 && !done) {
            int received = 0;
            IPmcNetworkAddress* from = nullptr;
            const int got = socket_->receive(datagram, receive_buffer_size, static_cast<int>(remaining), &received, &from);
            // Takes ownership at once, so the address is released on every way out of this pass.
            Address source(from);
            // A time-out ends only this attempt, while another receive error ends the request.
            if (got == PMC_E_TIMEOUT) {
                log_snmp(PMC_LOG_ERROR, "_send_and_receive(): receive timeout.");
                break;
            }
            if (got != PMC_OK) {
                log_snmp(PMC_LOG_ERROR, "_send_and_receive(): error=%d.", got);
                return got;
            }
            log_snmp(PMC_LOG_DEBUG, "_send_and_receive(): receive from %s", text_of(source.get()));
            // Only the agent we asked may answer: anyone else who learns the request id
            // could otherwise put words in its mouth.
            if (!peer->equals(source.get()) || source->get_port() != peer->get_port()) {
                log_snmp(PMC_LOG_DEBUG, "_send_and_receive(): packet from %s is not from the destination.",
                         text_of(source.get()));
            } else if (Buffer answer{wrap_datagram(datagram, received)}) {
                const int check = check_received_raw_packet(pdu, target, answer.get());
                // A stray or unreadable datagram doesn't end the wait; the real answer may still
                // come in the time left.
                if (check == PMC_E_OTHER_REQUEST || check == PMC_E_DECODE) {
                    dropped = result = check;
                } else if (check == PMC_E_TOO_BIG) {
                    log_snmp(PMC_LOG_DEBUG, "_send_and_receive(): receive packet is too big.");
                    result = PMC_E_TOO_BIG;
                    done = true;
                } else {
                    // Only a datagram that passed the check is decoded into the caller's own PDU
                    // and target, which replaces the request's contents there.
                    const int decoded = registry->decode(answer.get(), pdu, target, static_cast<int>(target->get_kind()));
                    if (decoded == PMC_E_DECODE) {
                        dropped = result = decoded;
                    } else {
                        result = decoded;
                        done = true;
                    }
                }
            } else {
                return PMC_E_NO_MEMORY;
            }
            // The time used is taken off the budget, so stray datagrams can't stretch the wait:
            // with a time-out of 5000 ms, one arriving after 1200 leaves 3800.
            const std::uint32_t now = tick_count();
            remaining -= static_cast<long>(now - mark);
            mark = now;
        }
    }
    // The agent doesn't say how much would have fitted, so the request is halved, and halved again
    // if need be.
    if (result == PMC_E_TOO_BIG) *pieces = 2;
    return result;
}

// Moves the varbinds of pdu, in order, into n clones of it. On success the caller owns the list,
// and pdu is left with an empty varbind list for fragment_process to refill.
IPmcPtrList<IPmsPdu>* RequestSession::fragment_pdu(IPmsPdu* pdu, std::size_t n, int* error)
{
    long code = 0;
    IPmcPtrList<IPmsPdu>* pieces = pms_create_pdu_list(&code);
    if (!pieces) {
        *error = PMC_E_NO_MEMORY;
        return nullptr;
    }
    // Taken out before cloning, so the clones start without the varbinds.
    IPmsVarBindList* all = pdu->take_varbind_list();
    const std::size_t count = all ? all->get_count() : 0;
    const std::size_t each = n ? count / n : 0;
    // Fewer varbinds than pieces, such as 2 for 3, would leave a piece empty. The list goes back
    // and the PDU is unchanged.
    if (each == 0) {
        log_snmp(PMC_LOG_ERROR, "[RequestSession::fragment_pdu] can't fragment the packet[%d] any more.",
                 static_cast<int>(pdu->get_request_id()));
        pdu->set_varbind_list(all);
        pieces->release();
        *error = PMC_E_CANNOT_SPLIT;
        return nullptr;
    }
    int result = PMC_OK;
    for (std::size_t k = 0; k < n && result == PMC_OK; ++k) {
        IPmsPdu* piece = pdu->clone(&code);
        IPmsVarBindList* list = piece ? pms_create_varbind_list(&code) : nullptr;
        if (!list) {
            if (piece) piece->release();
            result = PMC_E_NO_MEMORY;
            break;
        }
        // The remainder goes to the first pieces, one varbind each: 10 varbinds in 3 pieces are
        // dealt out as 4, 3 and 3.
        const std::size_t take = each + (k < count % n ? 1 : 0);
        for (std::size_t v = 0; v < take && result == PMC_OK; ++v)
            result = static_cast<int>(list->add_varbind(all->pop_first_varbind()));
        piece->set_varbind_list(list);
        if (result == PMC_OK) result = pieces->add_tail(piece);
        else piece->release();
    }
    pdu->set_varbind_list(all);
    if (result == PMC_OK && all->get_count() != 0) {
        log_snmp(PMC_LOG_ERROR, "[RequestSession::fragment_pdu] vb size of a fragmented packet is zero.");
        result = PMC_E_FAILED;
    }
    if (result != PMC_OK) {
        pieces->release();
        *error = result;
        return nullptr;
    }
    *error = PMC_OK;
    return pieces;
}

// Sends the pieces in order, one at a time, and joins their answers in pdu only when all
// succeeded. A piece that is still too large is split by recursion. That ends because pieces keep
// shrinking: a single varbind can't be halved and gives PMC_E_CANNOT_SPLIT.
int RequestSession::fragment_process(IPmsPdu* pdu, IPmsSnmpTarget* target, std::size_t n)
{
    int result = PMC_OK;
    IPmcPtrList<IPmsPdu>* pieces = fragment_pdu(pdu, n, &result);
    if (!pieces) return result;
    log_snmp(PMC_LOG_INFO, "[RequestSession::fragment_process] packet[%d] is fragmented to %d.",
             static_cast<int>(pdu->get_request_id()), static_cast<int>(n));
    long code = 0;
    IPmcListPosition* at = pieces->create_position(&code);
    if (!at) {
        pieces->release();
        return PMC_E_NO_MEMORY;
    }
    for (IPmsPdu* piece; (piece = pieces->get_at(at)) != nullptr; pieces->next(at)) {
        std::size_t again = 0;
        result = _send_and_receive(piece, target, &again);
        if (again != 0) result = fragment_process(piece, target, again);
        if (result != PMC_OK) break;
    }
    if (result == PMC_OK) {
        pieces->reset_position(at);
        IPmsPdu* first = pieces->get_at(at);
        // By now the pieces hold their answers, so this turns the caller's request into the type
        // that was received.
        pdu->set_type(first->get_type());
        pdu->set_error_status(0);
        pdu->set_error_index(0);
        std::size_t before = 0;
        for (IPmsPdu* piece; (piece = pieces->get_at(at)) != nullptr && result == PMC_OK; pieces->next(at)) {
            // Read before the loop below, which shrinks the list as it pops.
            const std::size_t size = varbind_count(piece);
            // The first error in order wins. Its index counts within its piece, so the varbinds of
            // the pieces before are added: index 2 in the second piece after one of 4 becomes 6.
            if (piece->get_error_status() != 0 && pdu->get_error_status() == 0) {
                pdu->set_error_status(piece->get_error_status());
                pdu->set_error_index(piece->get_error_index() + before);
            }
            before += size;
            for (std::size_t v = 0; v < size && result == PMC_OK; ++v)
                result = static_cast<int>(pdu->add_varbind(piece->pop_first_varbind()));
        }
    }
    pieces->release_position(at);
    pieces->release();
    return result;
}

// Compares the source with the address of each packet collected so far. With an empty list *is_new
// stays true.
int RequestSession::search_new_packet(IPmsSnmpPacketList* answers, const IPmcNetworkAddress* source, bool* is_new)
{
    if (!answers || !source || !is_new) return PMC_E_INVALID_ARG;
    *is_new = true;
    long code = 0;
    IPmcListPosition* at = answers->create_position(&code);
    if (!at) return PMC_E_NO_MEMORY;
    for (IPmsSnmpPacket* packet; (packet = answers->get_at(at)) != nullptr; answers->next(at)) {
        const IPmsSnmpTarget* target = packet->get_target();
        const IPmcNetworkAddress* known = target ? target->get_address() : nullptr;
        // Packets without a target or address can't match and are passed over.
        if (known && known->equals(source)) {
            *is_new = false;
            break;
        }
    }
    answers->release_position(at);
    return PMC_OK;
}

// Sends one request to a broadcast address and collects one packet per answering device. *answers
// is null on every failure past the argument check; on success the caller owns the list, which may
// be empty.
int RequestSession::send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers)
{
    CPmcTraceScope trace(pmc_snmp_log(), "RequestSession::send_broad_cast_sync");
    if (!pdu || !target || !answers || !target->get_address()) return PMC_E_INVALID_ARG;
    *answers = nullptr;
    IPmcNetworkAddress* destination = target->get_address();
    int result = open_socket(target);
    if (result != PMC_OK) return result;
    // Sockets refuse to send to a broadcast address until this is switched on.
    result = socket_->set_broadcast(true);
    if (result != PMC_OK) return result;

    CPmcComponentRegistry* registry = pmc_get_component_registry();
    Buffer request;
    std::size_t fitted = 0;
    // A broadcast isn't split: a request too large for the encoder is returned as an error.
    result = encode_request(pdu, target, &request, &fitted);
    if (result != PMC_OK) return result;
    long code = 0;
    IPmsSnmpPacketList* list = pms_create_snmp_packet_list(&code);
    if (!list) return PMC_E_NO_MEMORY;

    const long timeout = target->get_timeout();
    const long retries = target->get_retries();
    log_snmp(PMC_LOG_INFO, "broad cast: timeout= %d, retries=%d, destination=%s", static_cast<int>(timeout),
             static_cast<int>(retries), text_of(destination));
    const bool ipx = destination->get_protocol() == IPmcNetworkAddress::PROTOCOL_IPX;
    const char* destination_text = text_of(destination);
    unsigned char* datagram = receive_buffer();
    if (!datagram) {
        list->release();
        return PMC_E_NO_MEMORY;
    }
    result = PMC_OK;
    bool stop = false;
    // With retries at -1 nothing is sent, and the caller gets an empty list with PMC_OK.
    for (long attempt = 0; retries != -1 && attempt < retries + 1 && !stop; ++attempt) {
        log_snmp(PMC_LOG_DEBUG, "broad cast: try %d.", static_cast<int>(attempt));
        result = socket_->send(request->get_data_pointer(), static_cast<unsigned>(request->get_size()), destination);
        if (result != PMC_OK) break;
        long remaining = timeout;
        std::uint32_t mark = tick_count();
        // An answer doesn't end the wait, since more devices may follow; each attempt listens for
        // its whole time-out. A device that answers several attempts is kept once, through
        // search_new_packet.
        while (remaining > 0) {
            int received = 0;
            IPmcNetworkAddress* from = nullptr;
            result = socket_->receive(datagram, receive_buffer_size, static_cast<int>(remaining), &received, &from);
            Address source(from);
            if (result == PMC_E_TIMEOUT) break;
            if (result != PMC_OK) {
                // A receive error ends the remaining attempts too, and its code becomes the
                // result.
                stop = true;
                break;
            }
            bool accepted = true;
            // For IPX the first eight characters of the two address texts must agree, unless the
            // destination's are all zeros, which accepts any source.
            if (ipx) {
                const char* source_text = text_of(source.get());
                accepted = std::strncmp(destination_text, "00000000", 8) == 0 ||
                           std::strncmp(destination_text, source_text, 8) == 0;
            }
            Buffer answer{accepted ? wrap_datagram(datagram, received) : nullptr};
            // Only answers to this request count as devices.
            if (answer) {
                const int check = check_received_raw_packet(pdu, target, answer.get());
                // A tooBig answer still shows that a device is there, so it counts.
                accepted = check == PMC_OK || check == PMC_E_TOO_BIG;
            } else {
                accepted = false;
            }
            bool is_new = false;
            if (accepted && search_new_packet(list, source.get(), &is_new) != PMC_OK) {
                log_snmp(PMC_LOG_ERROR, "[RequestSession::send_broad_cast_sync] fail search_new_packet().");
                break;
            }
            if (accepted && is_new) {
                log_snmp(PMC_LOG_DEBUG, "broad cast: receive from new address:%s", text_of(source.get()));
                IPmsSnmpTarget* answer_target = pms_create_target(target->get_kind(), &code);
                IPmsPdu* answer_pdu = pms_create_pdu(&code);
                IPmsSnmpPacket* packet = pms_create_snmp_packet(&code);
                bool kept = false;
                // The target gets the sender's address in place of the broadcast one. That tells
                // the caller which device answered, and search_new_packet compares against it for
                // later datagrams.
                if (answer_target && answer_pdu && packet &&
                    registry->decode(answer.get(), answer_pdu, answer_target, static_cast<int>(target->get_kind())) ==
                        PMC_OK &&
                    answer_target->set_address(source.get()) == PMC_OK) {
                    packet->set_pdu(answer_pdu);
                    packet->set_target(answer_target);
                    // The packet holds both objects now. Clearing the pointers keeps the releases
                    // below from giving them back a second time.
                    answer_pdu = nullptr;
                    answer_target = nullptr;
                    kept = list->add_tail(packet) == PMC_OK;
                }
                if (!kept && packet) packet->release();
                if (answer_pdu) answer_pdu->release();
                if (answer_target) answer_target->release();
            }
            const std::uint32_t now = tick_count();
            remaining -= static_cast<long>(now - mark);
            mark = now;
            result = PMC_OK;
        }
    }
    // A time-out is the usual end of collecting and not an error. Any other code discards the
    // list, even if devices had already answered.
    if (result == PMC_OK || result == PMC_E_TIMEOUT) {
        *answers = list;
        return PMC_OK;
    }
    log_snmp(PMC_LOG_ERROR, "broad cast: error=%d.", result);
    list->release();
    return result;
}
