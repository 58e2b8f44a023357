// The eight library functions over the simulated device: every call is recorded with its
// arguments and its answer.
#include "outside/device_access/device_access.h"

#include <cstring>

#include "outside/device_access/device_state.h"

// Answers the device-access calls from one shared State, each call holding its lock throughout. A
// connection must be opened, given a mode and selected before a value can be read; the value calls
// then read the simulated device, not the attributes stored on the connection. Every path ends in
// finish(), so refused calls are recorded as well as successful ones.
#define TQZKMV_EXPORT extern "C" __attribute__((visibility("default")))

using namespace device_access;

namespace {

// How much is read at the caller's pointer: two bytes for word, one for byte, and for text
// everything up to and including the terminator.
enum class ValueForm { word, byte, text };

// The attributes a caller may set, with the form of the value each points at.
struct SettableAttribute {
    const char* name;
    ValueForm form;
};

static const SettableAttribute kSettable[] = {
    {TQZKMV_ATTR_LANG_ID, ValueForm::word},         {TQZKMV_ATTR_MODE, ValueForm::word},
    {TQZKMV_ATTR_EWS_TRY_ADDRESS, ValueForm::text}, {TQZKMV_ATTR_SNMP_VERSION, ValueForm::byte},
    {TQZKMV_ATTR_COMMUNITY_NAME, ValueForm::text},
};

// Compares the characters, not the pointers. A name outside the table gives null, so the read-only
// network address cannot be set.
const SettableAttribute* settable(const char* name)
{
    if (name == nullptr) return nullptr;
    for (const SettableAttribute& a : kSettable)
        if (std::strcmp(a.name, name) == 0) return &a;
    return nullptr;
}

// The handle is only looked up, never dereferenced, so null or a closed handle gives null. The
// result points into shared state: use it only while s.lock is held.
Connection* connection_of(State& s, HANDLE device)
{
    auto it = s.connections.find(reinterpret_cast<UINT_PTR>(device));
    return it == s.connections.end() ? nullptr : &it->second;
}

// Last step of every call. The record is copied into the log here, so anything filled in
// afterwards would not appear in it.
DWORD finish(State& s, TqzkmvCall& call, DWORD result)
{
    call.result = static_cast<LONG>(result);
    record(s, call);
    return result;
}

// The value calls: the selected device's value of the attribute, of the kind asked for.
bool value_for(State& s, HANDLE device, const char* function, const char* attribute, WORD index, WORD kind,
               TqzkmvCall& call, Answer& answer)
{
    // Filled before any check, so that a refusal still shows the function, attribute and index
    // asked for.
    call = new_call(function, device, {attribute});
    call.number = index;
    const Connection* connection = connection_of(s, device);
    if (attribute == nullptr || connection == nullptr || !connection->selected || switched_off(s, function, attribute))
        return false;
    // The kind must match exactly, with no conversion: InputTrayIndex is an integer, so
    // TQZKMV_GetValueUInteger is refused for it.
    return device_value(s, attribute, index, answer) && answer.kind == kind;
}

template <typename Cell>
DWORD number_value(HANDLE device, const char* function, const char* attribute, WORD index, WORD kind, Cell* value)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    TqzkmvCall call;
    Answer answer;
    if (!value_for(s, device, function, attribute, index, kind, call, answer) || value == nullptr)
        return finish(s, call, TQZKMV_REFUSED);
    // A boolean is reduced to 0 or 1, so a stored 5 answers 1; other kinds keep their number.
    const Cell cell = kind == TQZKMV_KIND_BOOLEAN ? static_cast<Cell>(answer.number != 0) : static_cast<Cell>(answer.number);
    *value = cell;
    call.value_size = sizeof cell;
    std::memcpy(call.value, &cell, sizeof cell);
    return finish(s, call, TQZKMV_OK);
}

}  // namespace

TQZKMV_EXPORT HANDLE TQZKMV_OpenDevice(const char* first_file, const char* data_file, DWORD flags)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    TqzkmvCall call = new_call("TQZKMV_OpenDevice", nullptr, {first_file, data_file});
    call.number = flags;
    if (switched_off(s, "TQZKMV_OpenDevice", nullptr)) {
        finish(s, call, 0);
        return nullptr;
    }
    // The counter goes on through tqzkmv_test_reset, so a handle from before a reset does not
    // match a connection opened after it.
    const UINT_PTR handle = s.next_handle++;
    s.connections[handle] = Connection{};
    call.device = handle;
    finish(s, call, 1);
    return reinterpret_cast<HANDLE>(handle);
}

TQZKMV_EXPORT DWORD TQZKMV_SetAttribute(HANDLE device, const char* attribute, const void* value)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    TqzkmvCall call = new_call("TQZKMV_SetAttribute", device, {attribute});
    Connection* connection = connection_of(s, device);
    const SettableAttribute* known = settable(attribute);
    if (connection == nullptr || known == nullptr || value == nullptr ||
        switched_off(s, "TQZKMV_SetAttribute", attribute))
        return finish(s, call, TQZKMV_REFUSED);
    const auto* bytes = static_cast<const BYTE*>(value);
    std::size_t size = known->form == ValueForm::word ? sizeof(WORD) : known->form == ValueForm::byte ? 1 : 0;
    if (known->form == ValueForm::text) {
        // A text must end within the longest the library keeps.
        size = strnlen(static_cast<const char*>(value), TQZKMV_TEXT_BYTES) + 1;
        // strnlen stops at 264, so a text without a terminator gives 265 and is refused. The
        // longest accepted has 263 characters, which with its terminator just fills call.value.
        if (size > TQZKMV_TEXT_BYTES) return finish(s, call, TQZKMV_REFUSED);
    }
    std::memcpy(call.value, bytes, size);
    call.value_size = static_cast<DWORD>(size);
    // A mode other than 1 or 2 is refused before the connection changes, so an earlier mode stays
    // in force; the record still shows the refused bytes.
    if (known->form == ValueForm::word && std::strcmp(attribute, TQZKMV_ATTR_MODE) == 0) {
        WORD mode = 0;
        std::memcpy(&mode, bytes, sizeof mode);
        if (mode != TQZKMV_MODE_QUERY && mode != TQZKMV_MODE_BY_ADDRESS) return finish(s, call, TQZKMV_REFUSED);
        connection->mode = mode;
    }
    connection->attributes[attribute] = std::vector<BYTE>(bytes, bytes + size);
    return finish(s, call, TQZKMV_OK);
}

TQZKMV_EXPORT DWORD TQZKMV_SelectDevice(HANDLE device, HWND window, const char* port, const char* model,
                                        const char* info)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    TqzkmvCall call = new_call("TQZKMV_SelectDevice", device, {port, model, info});
    call.window = reinterpret_cast<UINT_PTR>(window);
    Connection* connection = connection_of(s, device);
    if (connection == nullptr || connection->mode == 0 || switched_off(s, "TQZKMV_SelectDevice", nullptr))
        return finish(s, call, TQZKMV_REFUSED);
    // The test answers in place of the user or the search.
    connection->selected = s.selection == TQZKMV_OK;
    // Any answer but 0 has also cleared an earlier selection, so the value calls refuse until a
    // later selection succeeds.
    return finish(s, call, s.selection);
}

TQZKMV_EXPORT DWORD TQZKMV_GetValueBoolean(HANDLE device, const char* attribute, WORD index, DWORD* value)
{
    return number_value(device, "TQZKMV_GetValueBoolean", attribute, index, TQZKMV_KIND_BOOLEAN, value);
}

TQZKMV_EXPORT DWORD TQZKMV_GetValueInteger(HANDLE device, const char* attribute, WORD index, LONG* value)
{
    return number_value(device, "TQZKMV_GetValueInteger", attribute, index, TQZKMV_KIND_INTEGER, value);
}

TQZKMV_EXPORT DWORD TQZKMV_GetValueUInteger(HANDLE device, const char* attribute, WORD index, DWORD* value)
{
    return number_value(device, "TQZKMV_GetValueUInteger", attribute, index, TQZKMV_KIND_UNSIGNED, value);
}

TQZKMV_EXPORT DWORD TQZKMV_GetValueString(HANDLE device, const char* attribute, WORD index, char* buffer)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    TqzkmvCall call;
    Answer answer;
    if (!value_for(s, device, "TQZKMV_GetValueString", attribute, index, TQZKMV_KIND_TEXT, call, answer) ||
        buffer == nullptr)
        return finish(s, call, TQZKMV_REFUSED);
    BYTE written[TQZKMV_STRING_BUFFER_BYTES];
    std::size_t size = 0;
    if (s.unterminated) {
        // The whole buffer, the text and then filler, without a terminator.
        std::memset(written, '#', sizeof written);
        std::memcpy(written, answer.text.data(), std::min(answer.text.size(), sizeof written));
        size = sizeof written;
    } else {
        // Cuts the text to 263 characters to leave room for the terminator: a 300-character text
        // writes 264 bytes, "A4" writes 3 and leaves the rest of the caller's buffer alone.
        const std::size_t length = std::min<std::size_t>(answer.text.size(), TQZKMV_STRING_BUFFER_BYTES - 1);
        std::memcpy(written, answer.text.data(), length);
        written[length] = 0;
        size = length + 1;
    }
    std::memcpy(buffer, written, size);
    std::memcpy(call.value, written, size);
    call.value_size = static_cast<DWORD>(size);
    return finish(s, call, TQZKMV_OK);
}

TQZKMV_EXPORT DWORD TQZKMV_CloseDevice(HANDLE device)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    TqzkmvCall call = new_call("TQZKMV_CloseDevice", device, {});
    // Erasing doubles as the validity check: a second close of the same handle finds nothing and
    // is refused.
    const bool open = s.connections.erase(reinterpret_cast<UINT_PTR>(device)) != 0;
    return finish(s, call, open ? TQZKMV_OK : TQZKMV_REFUSED);
}
