// The raw TCP client: connecting to the printer's print service, the blocking exchange with
// its receive time-out, and the non-blocking connection with its patient receive and keep-alive.
#include "language_monitor/port/lm_tcp_client.h"

#include <cstring>
#include <new>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_channel.h"
#include "language_monitor/port/lm_settings.h"
#include "platform/win32/clock.h"

using namespace winsock;

namespace {

// WSAEWOULDBLOCK is the normal answer of a non-blocking socket with nothing to do yet, so it does
// not replace an earlier real error.
void note_error(TcpRawClient* client)
{
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) client->lastError = error;
}

// Marking the socket invalid makes a second call harmless: connect_client closes after each failed
// address, and the destructor closes again.
void close_socket(TcpRawClient* client)
{
    if (client->socket == INVALID_SOCKET) return;
    closesocket(client->socket);
    client->socket = INVALID_SOCKET;
}

// The address with the print service's port set; 0 for a family other than IPv4 and IPv6.
int with_port(const addrinfo* entry, unsigned short port, SOCKADDR_STORAGE* out)
{
    // The length check keeps the copy inside `out`; connect_client skips an entry that yields 0.
    if (entry->ai_addr == nullptr || entry->ai_addrlen > sizeof *out) return 0;
    std::memcpy(out, entry->ai_addr, entry->ai_addrlen);
    if (entry->ai_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(out)->sin_port = htons(port);
    else if (entry->ai_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(out)->sin6_port = htons(port);
    else
        return 0;
    return static_cast<int>(entry->ai_addrlen);
}

// A connect under way: waits for it to end, without a limit of its own.
bool finish_connect(TcpRawClient* client)
{
    fd_set writable{};
    fd_set failed{};
    writable.fd_count = failed.fd_count = 1;
    writable.fd_array[0] = failed.fd_array[0] = client->socket;
    // Winsock ignores the first argument. The null time-out makes select wait until the system's
    // own connect attempt succeeds or fails.
    if (select(0, nullptr, &writable, &failed, nullptr) == SOCKET_ERROR) {
        note_error(client);
        return false;
    }
    if (!__WSAFDIsSet(client->socket, &writable) || __WSAFDIsSet(client->socket, &failed)) return false;
    // A refused connection can look writable: its pending error tells.
    int error = 0;
    int length = sizeof error;
    if (getsockopt(client->socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0) {
        if (error != 0) client->lastError = error;
        return false;
    }
    return true;
}

// Runs before connect, since the blocking mode decides how connect itself behaves. The receive
// time-out is set only for blocking sockets; non-blocking ones return at once and are paced by
// receive_cycles.
bool prepare_socket(TcpRawClient* client)
{
    u_long nonBlocking = client->mode == LM_TCP_BLOCKING ? 0 : 1;
    if (client->mode == LM_TCP_BLOCKING) {
        const DWORD timeout = client->receiveTimeoutMs;
        if (setsockopt(client->socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                       sizeof timeout) != 0) {
            note_error(client);
            return false;
        }
    }
    if (ioctlsocket(client->socket, FIONBIO, &nonBlocking) != 0) {
        note_error(client);
        return false;
    }
    return true;
}

// Tries the resolved addresses in order and returns 1 at the first that connects, leaving its
// socket in the client. A client can be connected again: its old address list and socket are
// released first. On 0 no socket is left open, and lastError holds the latest error noted.
int connect_client(TcpRawClient* client, const char* host)
{
    if (client->addresses != nullptr) {
        freeaddrinfo(client->addresses);
        client->addresses = nullptr;
    }
    close_socket(client);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    const int resolved = getaddrinfo(host, nullptr, &hints, &client->addresses);
    if (resolved != 0) {
        client->lastError = resolved;
        // After a failed lookup the list must be null, or the destructor would free a pointer that
        // was never filled in.
        client->addresses = nullptr;
        return 0;
    }
    for (const addrinfo* entry = client->addresses; entry != nullptr; entry = entry->ai_next) {
        SOCKADDR_STORAGE address{};
        const int length = with_port(entry, client->port, &address);
        if (length == 0) continue;
        client->socket = socket(entry->ai_family, SOCK_STREAM, IPPROTO_TCP);
        if (client->socket == INVALID_SOCKET) {
            note_error(client);
            continue;
        }
        if (prepare_socket(client)) {
            if (connect(client->socket, reinterpret_cast<const sockaddr*>(&address), length) == 0) return 1;
            const int error = WSAGetLastError();
            note_error(client);
            // On a non-blocking socket WSAEWOULDBLOCK means the connect has started, not failed;
            // finish_connect waits for its outcome.
            if (client->mode == LM_TCP_NON_BLOCKING && error == WSAEWOULDBLOCK && finish_connect(client)) return 1;
        }
        close_socket(client);
    }
    return 0;
}

// Blocking mode: until the peer closes (1) or a call fails, the time-out included (0); the
// bytes received so far are counted either way. A full buffer ends it as well (1).
int receive_blocking(TcpRawClient* client, BYTE* buffer, DWORD size, DWORD* received)
{
    while (*received < size) {
        const int got = recv(client->socket, reinterpret_cast<char*>(buffer + *received),
                             static_cast<int>(size - *received), 0);
        // As `size - *received` is above 0 here, a count of 0 can only mean that the peer closed
        // its side.
        if (got == 0) return 1;
        if (got < 0) {
            note_error(client);
            return 0;
        }
        *received += static_cast<DWORD>(got);
    }
    return 1;
}

// Non-blocking mode: one cycle, or up to five for a patient client with the keep-alive every
// keepAlivePeriod cycles and a second between cycles. 1 when bytes arrived; `ended` tells that
// a call failed or the peer closed.
int receive_cycles(TcpRawClient* client, BYTE* buffer, DWORD size, DWORD* received, bool* ended)
{
    const int cycles = client->patient ? LM_TCP_PATIENT_CYCLES : 1;
    bool arrived = false;
    *ended = false;
    // A patient client does not stop at the first bytes: if they arrive in cycle 2 it goes on
    // collecting through cycle 5, unless the buffer fills or the connection ends. Bytes already
    // received still give 1 when `ended` is set.
    for (int i = 0; i < cycles && *received < size && !*ended; ++i) {
        const int got = recv(client->socket, reinterpret_cast<char*>(buffer + *received),
                             static_cast<int>(size - *received), 0);
        if (got > 0) {
            *received += static_cast<DWORD>(got);
            arrived = true;
        } else if (got == 0) {
            *ended = true;  // the printer closed the connection: nothing more will come
        } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
            note_error(client);
            *ended = true;
        }
        if (!client->patient) break;
        // `cycles` counts over the client's whole life, not per call. With a period of 3 the
        // keep-alive goes out when the count is 3, 6, 9 and so on, and never in the very first
        // cycle.
        if (client->cycles != 0 && client->cycles % client->keepAlivePeriod == 0 &&
            send(client->socket, LM_TCP_KEEP_ALIVE, static_cast<int>(LM_TCP_KEEP_ALIVE_LENGTH), 0) == SOCKET_ERROR) {
            note_error(client);
            *ended = true;
        }
        Sleep(LM_TCP_RETRY_WAIT_MS);
        ++client->cycles;
    }
    return arrived ? 1 : 0;
}

// The object is built in LmAlloc memory, so it must be ended by TcpClose, which pairs the
// destructor with LmFree; `delete` would not match.
TcpRawClient* new_client(int mode, int patient)
{
    void* memory = LmAlloc(sizeof(TcpRawClient));
    if (memory == nullptr) return nullptr;
    auto* client = new (memory) TcpRawClient;
    client->mode = mode;
    client->patient = patient;
    return client;
}

}  // namespace

// A setting of 0, which is also what a missing one leaves, gives the default, because
// receive_cycles divides by the period. Larger values are capped.
DWORD LmTcpKeepAlivePeriod(DWORD connectTime)
{
    if (connectTime == 0) return LM_TCP_KEEP_ALIVE_DEFAULT;
    return connectTime > LM_TCP_KEEP_ALIVE_MAX ? LM_TCP_KEEP_ALIVE_MAX : connectTime;
}

TcpRawClient::TcpRawClient()
    : addresses(nullptr), socket(INVALID_SOCKET), lastError(0), mode(LM_TCP_BLOCKING),
      keepAlivePeriod(LM_TCP_KEEP_ALIVE_DEFAULT), cycles(0), patient(0), port(LM_TCP_PRINT_PORT),
      receiveTimeoutMs(LM_TCP_RECEIVE_TIMEOUT_MS), socketsStarted(false)
{
    WSADATA data{};
    // Each successful WSAStartup needs its own WSACleanup; the flag lets the destructor call it
    // only for a start that worked.
    socketsStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    DWORD connectTime = 0;
    // The local starts at the default because LmReadSettingDword leaves it alone when the key or
    // value is missing.
    DWORD port = LM_TCP_PRINT_PORT;
    HKEY key = LmOpenSettingsKey();
    LmReadSettingDword(key, "ConnectTime", &connectTime);
    LmReadSettingDword(key, "TcpPort", &port);
    LmReadSettingDword(key, "TcpReceiveTimeout", &receiveTimeoutMs);
    LmCloseSettingsKey(key);
    keepAlivePeriod = LmTcpKeepAlivePeriod(connectTime);
    // The range is checked before narrowing: 65536 would otherwise become port 0.
    if (port != 0 && port <= 0xFFFF) this->port = static_cast<unsigned short>(port);
    // A receive time-out of 0 would mean waiting forever in Winsock, so it falls back to the
    // default.
    if (receiveTimeoutMs == 0) receiveTimeoutMs = LM_TCP_RECEIVE_TIMEOUT_MS;
}

// The socket and address list go first, while Winsock is still started for this client.
TcpRawClient::~TcpRawClient()
{
    close_socket(this);
    if (addresses != nullptr) freeaddrinfo(addresses);
    if (socketsStarted) WSACleanup();
}

// One request and its reply on a connection of its own. The reply is read until the peer closes,
// the buffer fills or a receive fails, so a time-out after 200 bytes returns 0 with `received` at
// 200: callers must look at both.
int TcpExchange(const char* host, const BYTE* request, DWORD length, BYTE* reply, DWORD replySize, DWORD* received)
{
    if (received != nullptr) *received = 0;
    if (host == nullptr || received == nullptr || (reply == nullptr && replySize != 0)) return 0;
    TcpRawClient* client = new_client(LM_TCP_BLOCKING, 1);
    if (client == nullptr) return 0;
    int result = connect_client(client, host);
    if (result == 1 &&
        send(client->socket, reinterpret_cast<const char*>(request), static_cast<int>(length), 0) !=
            static_cast<int>(length)) {
        note_error(client);
        result = 0;
    }
    if (result == 1) {
        for (int i = 0; i < LM_TCP_RECEIVE_TRIES; ++i) {
            Sleep(LM_TCP_RETRY_WAIT_MS);
            result = receive_blocking(client, reply, replySize, received);
            // Another try follows only when the receive ended without error and without a byte.
            if (*received > 0 || result == 0) break;
        }
    }
    TcpClose(client);
    return result;
}

// When connecting fails, `*client` still holds the allocated client, with its lastError, and the
// caller must pass it to TcpClose.
int TcpOpen(TcpRawClient** client, const char* host, int patient)
{
    if (client == nullptr) return 0;
    *client = new_client(LM_TCP_NON_BLOCKING, patient);
    if (*client == nullptr || host == nullptr) return 0;
    return connect_client(*client, host);
}

// Unlike TcpOpen, it leaves nothing to clean up on failure: the client is closed here and null is
// returned.
TcpRawClient* TcpOpenPort(LPCWSTR portName, int patient)
{
    char* address = GetPortAddress(portName);
    TcpRawClient* client = nullptr;
    const bool connected = address != nullptr && TcpOpen(&client, address, patient) == 1;
    LmFree(address);
    if (connected) return client;
    TcpClose(client);
    return nullptr;
}

int TcpSend(TcpRawClient* client, const BYTE* bytes, DWORD length)
{
    if (client == nullptr || client->socket == INVALID_SOCKET) return 0;
    // A short count is a failure too, although part of the bytes may already have gone out.
    if (send(client->socket, reinterpret_cast<const char*>(bytes), static_cast<int>(length), 0) !=
        static_cast<int>(length)) {
        note_error(client);
        return 0;
    }
    return 1;
}

// Repeats receive_cycles until bytes arrive, the connection ends or the tries run out. For a
// patient client each try is itself up to five cycles, so the waits multiply. 0 covers both
// silence and a lost connection.
int TcpReceive(TcpRawClient* client, BYTE* buffer, DWORD size, DWORD* received)
{
    if (received != nullptr) *received = 0;
    if (client == nullptr || client->socket == INVALID_SOCKET || received == nullptr || buffer == nullptr) return 0;
    for (int i = 0; i < LM_TCP_RECEIVE_TRIES; ++i) {
        if (i > 0) Sleep(LM_TCP_RETRY_WAIT_MS);
        bool ended = false;
        if (receive_cycles(client, buffer, size, received, &ended) == 1) return 1;
        if (ended) break;
    }
    return 0;
}

void TcpClose(TcpRawClient* client)
{
    if (client == nullptr) return;
    client->~TcpRawClient();
    LmFree(client);
}
