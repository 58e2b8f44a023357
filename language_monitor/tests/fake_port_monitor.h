// A scriptable port monitor for the language monitor's tests: the device answers writes,
// reads and device-id requests as the test says, and every call is recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/spooler/monitor.h"

struct FakeRead {
    std::string bytes;
    BOOL result = TRUE;
    DWORD error = 0;
};

struct FakeDevice {
    // Writes: bytes taken per call in order (then `take_default`, -1 meaning all), result
    // and error of every write.
    std::deque<long> takes;
    long take_default = -1;
    BOOL write_result = TRUE;
    DWORD write_error = 0;
    std::deque<FakeRead> reads;  // an empty queue reads nothing
    std::string device_id = "MFG:SIMULATED;MDL:Colour Laser;";
    BOOL start_doc_result = TRUE;
    BOOL open_result = TRUE;

    std::string written;  // what the device took
    std::vector<std::string> calls;  // "open", "start:<doc>", "end", "write", "read", "getdata:<id>", "timeouts", "close"
    std::vector<COMMTIMEOUTS> timeouts;
    int count(const std::string& call) const;
};

// The one fake device of the test process, reset by fake_reset.
FakeDevice& fake_device();
void fake_reset();
MONITOR2* fake_port_monitor();
