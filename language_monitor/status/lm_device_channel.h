// The device channel as the monitor uses it: writes that wait for the device's room, sends
// that keep what the device did not take, the read loops of its replies and the device poll.
// The caller holds the port lock.
#pragma once

#include "language_monitor/port/lm_port_channel.h"

constexpr DWORD LM_SEND_ATTEMPTS = 50;
constexpr DWORD LM_SEND_RETRY_MS = 1000;
constexpr DWORD LM_READ_GROWTH = 4096;
// Reads in a row that the USB failure rule may count as full before a read loop stops.
constexpr DWORD LM_USB_FAILED_READS_LIMIT = 16;

// WriteToPort as the monitor's writers use it: on no room a pause, a device poll and one more
// try (TRUE with nothing taken when the device still has no room); on a cancelled USB write the
// job's records are finished (FALSE with ERROR_CANCELLED).
BOOL WriteToDevice(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted);
BOOL SendToDevice(LmPortContext* port, const BYTE* bytes, DWORD count, DWORD* accepted, BOOL keepOnFailure);
BOOL ReadDeviceReplies(LmPortContext* port, int parserMode);
BOOL ReadAllFromDevice(LmPortContext* port, BYTE** buffer, DWORD* size, DWORD* filled);

// Reads and checks the device status; 1 when a supported device answered.
int PollDeviceStatus(LmPortContext* port);
