// The network side of a printer port: Windows Sockets held started, the address behind a
// Standard TCP/IP port, its family, and a host name turned into a numeric address.
#pragma once

#include "platform/mfc/afx_string.h"

// While an instance lives, Windows Sockets 2.0 is started.
class CWinsockInit {
public:
    CWinsockInit();
    CWinsockInit(const CWinsockInit&) = delete;
    CWinsockInit& operator=(const CWinsockInit&) = delete;
    virtual ~CWinsockInit();
};

// 1: a Standard TCP/IP port, its configured address in `address`; 0: another port (or one the
// spooler does not list: empty), `address` the port name; -1: no port list (address empty).
int GetTcpPortAddress(LPCWSTR port_name, CString* address);
// 4 or 6 for a Standard TCP/IP port with a numeric address of that family (the address in
// `address`); -1 when its address is a host name or empty; 0 for another port (the port
// name in `address`) or an address that cannot be read.
int GetPortAddressFamily(LPCWSTR port_name, CString* address);
// A numeric address for a host name, or for a port whose address is one: up to 7 attempts,
// each after the first taking the address of the port of the current text's name. FALSE
// leaves `address` as it was.
BOOL ResolvePortHostAddress(const CString& name_or_port, CString* address);

// The kind of the port (kPortUsb, kPortStandardTcpIp, kPortOther) as the spooler lists it:
// 1 for a monitor name beginning with "TCPMON.DLL", else 0 for a name beginning with "USB",
// else 2; `unlisted` (and FALSE from `listed`) when no port has that exact name.
int PortKindOf(LPCWSTR port_name, int unlisted, bool* listed = nullptr);
