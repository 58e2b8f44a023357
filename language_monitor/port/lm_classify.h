// Port kinds from port names and the spooler's port list.
#pragma once

#include "platform/win32/types.h"

// "USB" in any case followed by decimal digits worth 1 to 128, at least 6 characters.
bool IsUsbPortName(LPCWSTR name);
// "COM" in any case with more than 3 characters whose fourth is a digit 1 to 9.
bool IsSerialPortName(LPCWSTR name);
// A Standard TCP/IP port: listed by the spooler with a monitor name beginning "TCPMON.DLL"
// (from Windows 6 on), else a subkey of the Standard TCP/IP port monitor's "Ports" key.
bool IsStandardTcpPort(LPCWSTR name);
// The kind bits of a port: USB 0x7, Standard TCP/IP 0x105, serial 0x11, remote queue 0x41,
// any other 0x21.
DWORD ClassifyPort(LPCWSTR name);
