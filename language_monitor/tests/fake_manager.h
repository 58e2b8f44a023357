// A status manager of one printer for the monitor's tests: keeps and records what it is sent.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_binding.h"
#include "language_monitor/status/lm_job_records.h"

struct FakeManager {
    std::vector<std::pair<std::string, std::string>> sent;
    std::map<std::string, std::string> values;
    int answer = 0;

    DWORD word(const std::string& name) const
    {
        DWORD value = 0;
        auto found = values.find(name);
        if (found != values.end() && found->second.size() >= 4) std::memcpy(&value, found->second.data(), 4);
        return value;
    }
};

inline int fake_manager_update(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size)
{
    auto* m = static_cast<FakeManager*>(manager);
    m->sent.emplace_back(name, std::string(reinterpret_cast<const char*>(data), size));
    if (m->answer == 0) m->values[name] = m->sent.back().second;
    return m->answer;
}

inline int fake_manager_get(HANDLE manager, LPCSTR name, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    auto* m = static_cast<FakeManager*>(manager);
    auto found = m->values.find(name);
    const std::string value = found != m->values.end() ? found->second : std::string(4, '\0');
    *needed = static_cast<DWORD>(value.size());
    if (buffer == nullptr || size < value.size()) return -33;
    std::memcpy(buffer, value.data(), value.size());
    return 0;
}

inline LmPrinterBinding fake_binding(FakeManager& manager, ULONGLONG models)
{
    LmPrinterBinding binding{};
    binding.manager = &manager;
    binding.updatePrinterStatus = fake_manager_update;
    binding.getPrinterStatus = fake_manager_get;
    binding.modelMask = models;
    binding.printerHandle = &manager;  // stands for an opened printer
    return binding;
}

// The same binding on the module heap, with the printer opened: once it is in a port's list
// the monitor owns it, so that a binding sync or the port's close may free it.
inline LmPrinterBinding* owned_fake_binding(FakeManager& manager, ULONGLONG models, LPCWSTR printer)
{
    auto* binding = static_cast<LmPrinterBinding*>(LmAlloc(sizeof(LmPrinterBinding)));
    if (binding == nullptr) return nullptr;
    *binding = fake_binding(manager, models);
    binding->printerHandle = nullptr;
    binding->printerName = LmDuplicateWide(printer);
    OpenBindingPrinter(binding);
    return binding;
}
