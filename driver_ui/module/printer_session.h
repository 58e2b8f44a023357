// A printer opened by name together with its model data, both closed at the end of a call.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

struct PrinterSession {
    HANDLE printer = nullptr;
    DddContext* context = nullptr;

    PrinterSession() = default;
    PrinterSession(const PrinterSession&) = delete;
    PrinterSession& operator=(const PrinterSession&) = delete;
    ~PrinterSession();
};

// Opens the printer (access 0: the default) and its model context: false when either cannot
// be opened, with nothing left open.
bool open_printer_session(LPCWSTR printer_name, DWORD access, PrinterSession& session);
