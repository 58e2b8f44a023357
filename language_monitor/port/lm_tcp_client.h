// The raw TCP channel to a network printer's print service (port 9100): device requests and
// their replies on Standard TCP/IP ports.
#pragma once

#include "platform/net/winsock.h"
#include "platform/win32/types.h"

constexpr unsigned short LM_TCP_PRINT_PORT = 9100;
constexpr DWORD LM_TCP_RECEIVE_TIMEOUT_MS = 10000;
constexpr DWORD LM_TCP_KEEP_ALIVE_DEFAULT = 5;
constexpr DWORD LM_TCP_KEEP_ALIVE_MAX = 1000;
constexpr int LM_TCP_PATIENT_CYCLES = 5;
constexpr int LM_TCP_RECEIVE_TRIES = 3;
constexpr DWORD LM_TCP_RETRY_WAIT_MS = 1000;
// The PJL no-op framed by universal exits that keeps the printer's channel open.
constexpr char LM_TCP_KEEP_ALIVE[] = "\33%-12345X@PJL\r\n\33%-12345X";
constexpr DWORD LM_TCP_KEEP_ALIVE_LENGTH = sizeof(LM_TCP_KEEP_ALIVE) - 1;

constexpr int LM_TCP_BLOCKING = 1;
constexpr int LM_TCP_NON_BLOCKING = 0;

// One exchange with the printer; lives on the caller's thread.
struct TcpRawClient {
    TcpRawClient();
    virtual ~TcpRawClient();  // closes the socket
    TcpRawClient(const TcpRawClient&) = delete;
    TcpRawClient& operator=(const TcpRawClient&) = delete;

    winsock::addrinfo* addresses;
    winsock::SOCKET socket;
    int lastError;          // the last socket error; WSAEWOULDBLOCK is never kept
    int mode;               // LM_TCP_BLOCKING or LM_TCP_NON_BLOCKING
    DWORD keepAlivePeriod;  // "ConnectTime": receive cycles between keep-alives
    DWORD cycles;           // receive cycles done
    int patient;            // keep receiving for up to LM_TCP_PATIENT_CYCLES cycles
    unsigned short port;    // "TcpPort", default 9100
    DWORD receiveTimeoutMs; // "TcpReceiveTimeout" of the blocking mode, default 10000
    bool socketsStarted;
};

// The keep-alive period for a "ConnectTime" value: 0 gives 5, above 1000 gives 1000.
DWORD LmTcpKeepAlivePeriod(DWORD connectTime);

// All results: 1 success, 0 failure (the client's lastError tells more).
// A blocking exchange on a fresh patient client: one send, then up to three receives one
// second apart until bytes arrived or a receive failed. `received` counts the bytes kept
// even when the exchange failed (a printer that never closes ends by the receive time-out).
int TcpExchange(const char* host, const BYTE* request, DWORD length, BYTE* reply, DWORD replySize, DWORD* received);
// A non-blocking client, connected when a host is given (0 without one).
int TcpOpen(TcpRawClient** client, const char* host, int patient);
// A non-blocking client connected to the printer of a Standard TCP/IP port; NULL when the port
// has no address or the connection failed.
TcpRawClient* TcpOpenPort(LPCWSTR portName, int patient);
int TcpSend(TcpRawClient* client, const BYTE* bytes, DWORD length);
// Up to three receives one second apart until bytes arrived or a receive failed.
int TcpReceive(TcpRawClient* client, BYTE* buffer, DWORD size, DWORD* received);
void TcpClose(TcpRawClient* client);
