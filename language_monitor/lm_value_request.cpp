// Value-name requests: answered with -1 (the device does not answer) until a handler knows the name.
#include "language_monitor/lm_entry.h"
#include <cstring>

#include "platform/win32/last_error.h"

BOOL LmValueRequest(HANDLE, LPWSTR, LPWSTR, DWORD, LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned)
{
    if (lpOutBuffer == nullptr || cbOutBuffer < sizeof(LONG)) {
        if (lpcbReturned != nullptr) *lpcbReturned = sizeof(LONG);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const LONG answer = -1;
    std::memcpy(lpOutBuffer, &answer, sizeof answer);
    if (lpcbReturned != nullptr) *lpcbReturned = sizeof answer;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
