// The trace's shared state, kept under one lock by the trace files.
#pragma once

#include <mutex>

#include "driver_core/base/trace.h"

struct TraceState {
    std::recursive_mutex lock;  // the writers nest: a dump holds it around its lines
    DWORD flags = 0;
    bool loaded = false;
    LogItemList items{};
    WCHAR path[MAX_PATH] = {};
    HANDLE file = nullptr;
    LONG nesting = 0;
};

TraceState& trace_state();
