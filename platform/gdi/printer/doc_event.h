// The document events GDI raises to a printer's user-interface module (its export
// "DrvDocumentEvent") around every printer DC and every document on it.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/devmode.h"

// Events, with what `input` points to and what `output` points to (a DEVMODEW* to fill in):
constexpr int DOCUMENTEVENT_CREATEDCPRE = 1;   // in: DOCEVENT_CREATEDCPRE; out: a DEVMODEW* for the DC, or null
constexpr int DOCUMENTEVENT_CREATEDCPOST = 2;  // in: the DEVMODEW* handed out at CREATEDCPRE
constexpr int DOCUMENTEVENT_RESETDCPRE = 3;    // in: the application's DEVMODEW*; out: a DEVMODEW*, or null
constexpr int DOCUMENTEVENT_RESETDCPOST = 4;   // in: the DEVMODEW* handed out at RESETDCPRE
constexpr int DOCUMENTEVENT_STARTDOC = 5;      // in: the application's DOCINFOW*
constexpr int DOCUMENTEVENT_STARTPAGE = 6;
constexpr int DOCUMENTEVENT_ENDPAGE = 7;
constexpr int DOCUMENTEVENT_ENDDOC = 8;
constexpr int DOCUMENTEVENT_ABORTDOC = 9;
constexpr int DOCUMENTEVENT_DELETEDC = 10;
constexpr int DOCUMENTEVENT_ESCAPE = 11;        // in: DOCEVENT_ESCAPE; out: the caller's output buffer
constexpr int DOCUMENTEVENT_ENDDOCPOST = 12;
constexpr int DOCUMENTEVENT_STARTDOCPOST = 13;  // in: the DWORD job id

// Answers of an event.
constexpr int DOCUMENTEVENT_SUCCESS = 1;
constexpr int DOCUMENTEVENT_UNSUPPORTED = 0;
constexpr int DOCUMENTEVENT_FAILURE = -1;

struct DOCEVENT_CREATEDCPRE {
    LPWSTR pszDriver;
    LPWSTR pszDevice;
    DEVMODEW* pdm;
    BOOL bIC;
};
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 32);

struct DOCEVENT_ESCAPE {
    int iEscape;
    int cjInput;
    PVOID pvInData;
};
static_assert(sizeof(DOCEVENT_ESCAPE) == 16);

using PFN_DrvDocumentEvent = int (*)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                     PVOID pvOut);
