// What tests set and read in the device-access library: the simulated device (its address,
// community, SNMP version, input trays and option values), the answer of its device
// selection, failure switches, and the record of every call.
#pragma once

#include <dlfcn.h>

#include <string>
#include <type_traits>
#include <vector>

#include "outside/device_access/device_access.h"

constexpr DWORD TQZKMV_TEXT_BYTES = 264;  // every text of the records, terminator included
constexpr DWORD TQZKMV_MOST_TRAYS = 16;

// Value kinds of an option attribute.
constexpr WORD TQZKMV_KIND_BOOLEAN = 1;
constexpr WORD TQZKMV_KIND_INTEGER = 4;
constexpr WORD TQZKMV_KIND_UNSIGNED = 5;
constexpr WORD TQZKMV_KIND_TEXT = 6;

struct TqzkmvDevice {
    char address[TQZKMV_TEXT_BYTES];    // "_TQZKMV_NetworkAddress"
    char community[TQZKMV_TEXT_BYTES];  // "_TQZKMV_CommunityName"
    LONG snmp_version;                  // "_TQZKMV_SNMPVersion" (integer)
};
static_assert(sizeof(TqzkmvDevice) == 532);

// One input tray; the tray attributes are read with its 0-based position as the index.
struct TqzkmvTray {
    LONG number;            // "InputTrayIndex"
    LONG media_direction;   // "InputTrayMediaDirection"
    LONG feed_dimension;    // "InputTrayMediaDimFeedDirChosen"
    LONG cross_dimension;   // "InputTrayMediaDimXFeedDirChosen"
    LONG capacity_sheets;   // "InputTrayMaxCapacityInSheets"
    char media_type[64];    // "InputTrayMediaType"
    char model_name[64];    // "InputTrayModelName"
};
static_assert(sizeof(TqzkmvTray) == 148);

// One call as the library received it.
struct TqzkmvCall {
    char function[32];                   // "TQZKMV_SetAttribute"
    DWORD64 device;                      // the handle passed, or the one TQZKMV_OpenDevice gave
    DWORD64 window;                      // TQZKMV_SelectDevice's window
    char texts[3][TQZKMV_TEXT_BYTES];    // OpenDevice: its two files; SelectDevice: port, model,
                                         // info; the attribute calls: [0] the attribute name
    DWORD number;                        // OpenDevice's flags; the index of the value calls
    DWORD value_size;                    // bytes in value
    BYTE value[TQZKMV_TEXT_BYTES];       // SetAttribute: the bytes read at its value (a text
                                         // with its terminator); GetValue*: the bytes answered
    LONG result;                         // OpenDevice: 1 when it gave a handle
};
static_assert(sizeof(TqzkmvCall) == 1120);

extern "C" {
// Forgets the device, its trays and values, the switches, the connections and the calls.
void tqzkmv_test_reset(void);
void tqzkmv_test_set_device(const TqzkmvDevice* device);
// `count` trays; "NumberOfInputTray" answers `count`, which may be negative (no trays).
void tqzkmv_test_set_trays(const TqzkmvTray* trays, LONG count);
// An option attribute by name and index (kind TQZKMV_KIND_*; `text` for the text kind).
void tqzkmv_test_set_value(const char* attribute, WORD index, WORD kind, LONG number, const char* text);
// What TQZKMV_SelectDevice answers (0: the device is selected; the default).
void tqzkmv_test_set_selection(DWORD answer);
// The function (by its full name) refuses from now on, for `attribute` alone when one is
// named; a null function clears every switch.
void tqzkmv_test_fail(const char* function, const char* attribute);
// Texts fill the whole string buffer without a terminator, as a faulty library would.
void tqzkmv_test_unterminated_texts(BOOL on);
DWORD tqzkmv_test_call_count(void);
// The call at `index` (0 the oldest); FALSE past the last.
BOOL tqzkmv_test_call(DWORD index, TqzkmvCall* call);
// Connections open now.
DWORD tqzkmv_test_open_connections(void);
}

namespace device_access_testing {

// The library's test functions, bound through dlopen; the library then stays loaded.
struct Library {
    void* module = nullptr;
    decltype(&tqzkmv_test_reset) reset = nullptr;
    decltype(&tqzkmv_test_set_device) set_device = nullptr;
    decltype(&tqzkmv_test_set_trays) set_trays = nullptr;
    decltype(&tqzkmv_test_set_value) set_value = nullptr;
    decltype(&tqzkmv_test_set_selection) set_selection = nullptr;
    decltype(&tqzkmv_test_fail) fail = nullptr;
    decltype(&tqzkmv_test_unterminated_texts) unterminated_texts = nullptr;
    decltype(&tqzkmv_test_call_count) call_count = nullptr;
    decltype(&tqzkmv_test_call) call = nullptr;
    decltype(&tqzkmv_test_open_connections) open_connections = nullptr;

    // The calls received, oldest first.
    std::vector<TqzkmvCall> calls() const
    {
        std::vector<TqzkmvCall> out(call_count());
        for (DWORD i = 0; i < out.size(); ++i) call(i, &out[i]);
        return out;
    }
};

// Binds the library at `path` (a POSIX path); false when it or a function is missing.
inline bool bind(const std::string& path, Library& library)
{
    library.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.module == nullptr) return false;
    auto take = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library.module, name));
        return function != nullptr;
    };
    return take(library.reset, "tqzkmv_test_reset") && take(library.set_device, "tqzkmv_test_set_device") &&
           take(library.set_trays, "tqzkmv_test_set_trays") && take(library.set_value, "tqzkmv_test_set_value") &&
           take(library.set_selection, "tqzkmv_test_set_selection") && take(library.fail, "tqzkmv_test_fail") &&
           take(library.unterminated_texts, "tqzkmv_test_unterminated_texts") &&
           take(library.call_count, "tqzkmv_test_call_count") && take(library.call, "tqzkmv_test_call") &&
           take(library.open_connections, "tqzkmv_test_open_connections");
}

}  // namespace device_access_testing
