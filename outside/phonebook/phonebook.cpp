// The fax phone-book library substitute: records its calls and reads the folder the driver left
// in the key's default value.
#include "outside/phonebook/phonebook.h"

#include <mutex>

#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

// Looks up the caller's key under HKEY_CURRENT_USER, turns the presence of a folder into the
// return code and appends the call to a process-wide list. phonebook_TakeCalls moves that list
// out. Both exports share it under one mutex, and the registry is read before the lock is taken.
#define PHONEBOOK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
std::vector<PhonebookCall> g_calls;

std::u16string default_value(const WCHAR* key_name)
{
    HKEY key = nullptr;
    if (key_name == nullptr || RegOpenKeyExW(HKEY_CURRENT_USER, key_name, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR folder[1024] = {};
    // Offers one character less than the buffer holds, so the zeroed last element still ends the
    // text when the stored value has no terminator.
    DWORD type = 0, size = sizeof(folder) - sizeof(WCHAR);
    const LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::u16string(folder) : std::u16string();
}

}  // namespace

PHONEBOOK_EXPORT int uiPhonebook(HWND window, const WCHAR* key)
{
    PhonebookCall call{window, key != nullptr ? key : u"", default_value(key)};
    const int answer = call.folder.empty() ? 1 : 0;
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.push_back(std::move(call));
    return answer;
}

PHONEBOOK_EXPORT void phonebook_TakeCalls(std::vector<PhonebookCall>* out)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (out != nullptr)
        *out = std::move(g_calls);
    g_calls.clear();
}
