// The SNMP plug-in: the client objects' entry points, nothing else (see dorvkzis.map).
#include "platform/win32/module.h"
#include "snmp/client/pmc_client_api.h"

namespace {

template <typename Function>
FARPROC proc(Function function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

}  // namespace

// The two factories also under the decorated names the language monitor looks up first;
// an ELF symbol cannot hold them, so they are listed where GetProcAddress finds them.
extern "C" __attribute__((visibility("default"))) const win32::BuiltinExport win32_module_exports[] = {
    {"?pms_create_pdu_list@@YAPEAV?$IPmcPtrList@VIPmsPdu@@@@PEAJ@Z", proc(&pmc_export_create_pdu_list)},
    {"?pmc_create_get_data@@YAPEAVIPmcGetData@@PEAJ@Z", proc(&pmc_create_get_data)},
    {nullptr, nullptr},
};
