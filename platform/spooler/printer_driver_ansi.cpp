// AddPrinterDriverA over the wide call: levels 2 and 3, texts from the ANSI code page, the
// dependent files as a double-zero list.
#include <string>
#include <vector>

#include "platform/spooler/drivers_forms.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/last_error.h"

namespace {

// The ANSI list "a\0b\0\0" in wide form, with its final zero.
bool wide_list(LPCSTR list, std::u16string& out)
{
    out.clear();
    // The step is the item's length and its zero: "a\0bc\0\0" is read at 0 and 2 and ends at 5.
    for (LPCSTR at = list; at != nullptr && *at != 0; at += std::char_traits<char>::length(at) + 1) {
        std::u16string item;
        if (!win32::ansi_to_wide(at, std::char_traits<char>::length(at), item))
            return false;
        out += item + u'\0';
    }
    // A null list comes here too and becomes a lone zero, which the wide call reads as no names.
    out += u'\0';
    return true;
}

}  // namespace

extern "C" BOOL AddPrinterDriverA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo)
{
    if (Level != 2 && Level != 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (pDriverInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The level-3 record begins with the level-2 one.
    const auto* info = reinterpret_cast<const DRIVER_INFO_3A*>(pDriverInfo);
    const win32::WideArgument server(pName), name(info->pName), environment(info->pEnvironment),
        driver(info->pDriverPath), data(info->pDataFile), config(info->pConfigFile);
    // These fields lie beyond the end of a level-2 record, so they are read only at level 3.
    const win32::WideArgument help(Level == 3 ? info->pHelpFile : nullptr),
        monitor(Level == 3 ? info->pMonitorName : nullptr), datatype(Level == 3 ? info->pDefaultDataType : nullptr);
    std::u16string dependents;
    // The same holds for the list: at level 2 the test stops before it touches pDependentFiles.
    const bool listed = Level != 3 || wide_list(info->pDependentFiles, dependents);
    if (!server.ok() || !name.ok() || !environment.ok() || !driver.ok() || !data.ok() || !config.ok() || !help.ok() ||
        !monitor.ok() || !datatype.ok() || !listed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The wide record's fields are not const, but AddPrinterDriverW reads them through a pointer
    // to const. The pointers come from the WideArgument locals, which must live until that call
    // returns.
    auto text = [](const win32::WideArgument& a) { return const_cast<LPWSTR>(a.get()); };
    DRIVER_INFO_3W wide{info->cVersion, text(name),     text(environment), text(driver),
                        text(data),     text(config),   text(help),        Level == 3 ? dependents.data() : nullptr,
                        text(monitor),  text(datatype)};
    // The last error set by the wide call is left for the caller.
    return AddPrinterDriverW(text(server), Level, reinterpret_cast<LPBYTE>(&wide));
}
