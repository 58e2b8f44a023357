// The library's one state: the simulated device the test described, the switches, the open
// connections and the call records, all under one lock.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "outside/device_access/device_access_testing.h"

namespace device_access {

struct OptionValue {
    std::string attribute;
    WORD index = 0;
    WORD kind = 0;
    LONG number = 0;
    std::string text;
};

struct Connection {
    std::map<std::string, std::vector<BYTE>> attributes;  // as set, by name
    WORD mode = 0;                                         // 0 until set
    bool selected = false;
};

struct Switch {
    std::string function;
    std::string attribute;  // empty: every call of the function
};

struct State {
    std::mutex lock;
    TqzkmvDevice device{};
    std::vector<TqzkmvTray> trays;
    LONG tray_count = 0;
    std::vector<OptionValue> options;
    DWORD selection = TQZKMV_OK;
    std::vector<Switch> failing;
    bool unterminated = false;
    std::map<UINT_PTR, Connection> connections;
    UINT_PTR next_handle = 1;
    std::vector<TqzkmvCall> calls;  // the newest kMostCalls
};

constexpr std::size_t kMostCalls = 4096;

// The state; the caller takes its lock.
State& state();

// A value as the device answers it: a number, or a text.
struct Answer {
    WORD kind = 0;
    LONG number = 0;
    std::string text;
};

// The device's value of `attribute` at `index`; false when it has none.
bool device_value(const State& s, const std::string& attribute, WORD index, Answer& answer);

// Whether the test made `function` fail for `attribute`.
bool switched_off(const State& s, const char* function, const char* attribute);

// A record of the call with its function and text arguments; added by record().
TqzkmvCall new_call(const char* function, HANDLE device, std::initializer_list<const char*> texts);
void record(State& s, const TqzkmvCall& call);

}  // namespace device_access
