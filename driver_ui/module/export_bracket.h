// The bracket around the work of every export but the entry point.
#pragma once

#include "platform/win32/types.h"

// Entry: the trace line "IN <<" and the export's name, then one reference on the resource
// module, which holds every text the work may need.
void export_enter(LPCWSTR name);
// Exit: the reference goes, then the trace line of the format with the result ("<name>
// RetValue = %d"). With keep_last_error the thread's last error is what the work left,
// whatever the trace did.
void export_leave(LPCWSTR format, int result, bool keep_last_error = false);
