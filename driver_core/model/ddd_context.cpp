// Opening and closing a printer's model-data query context, and helper library paths.
#include "driver_core/model/ddd_context.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/model/dme_config.h"
#include "platform/spooler/drivers_forms.h"

// Opens a printer's model-data context and closes it again. Opening goes from the spooler's driver
// information to the data file path, then loads the primary and base images and, where possible,
// the configuration that goes with the model name. A context belongs to its caller until
// ddd_CloseContext, and returned strings are the caller's to free. This first function folds
// reader codes into the query statuses; a code it does not list becomes DDD_STATUS_FAILED.
WORD ddd_StatusOf(WORD reader_code)
{
    switch (reader_code) {
    case DDD_OK: return DDD_STATUS_OK;
    case DDD_ABSENT: return DDD_STATUS_ABSENT;
    case DDD_NO_MEMORY: return DDD_STATUS_NO_MEMORY;
    default: return DDD_STATUS_FAILED;
    }
}

DddContext* ddd_NewContext()
{
    return static_cast<DddContext*>(std::calloc(1, sizeof(DddContext)));
}

// Leaves the two images alone; ddd_CloseContext releases them first.
void ddd_FreeContext(DddContext* context)
{
    if (!context)
        return;
    dme_FreeOverrideSet(context->overrides);
    dme_FreeDme(context->dme);
    dme_FreeFormList(context);
    std::free(context);
}

BOOL ddd_CloseContext(DddContext* context)
{
    if (!context)
        return FALSE;
    // Taken before the images are released. The context is gone either way, so FALSE for a
    // non-null context means only that at least one image was not loaded.
    bool both = context->primary.loaded && context->base.loaded;
    ddd_FreeImages(&context->primary, &context->base);
    ddd_FreeContext(context);
    return both ? TRUE : FALSE;
}

// The printer's DRIVER_INFO_2W in a buffer of the needed size.
static bool ddd_driver_info(HANDLE printer, std::vector<BYTE>* buffer)
{
    DWORD needed = 0;
    // This call only asks for the size and is expected to fail; if needed stays 0, the check below
    // turns that into a failure.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W))
        return false;
    buffer->assign(needed, 0);
    return GetPrinterDriverW(printer, nullptr, 2, buffer->data(), needed, &needed) != FALSE;
}

WCHAR* ddd_GetDriverDataFile(HANDLE printer)
{
    std::vector<BYTE> buffer;
    if (!ddd_driver_info(printer, &buffer))
        return nullptr;
    // pDataFile points into buffer, so the path is copied before the buffer goes.
    return ddd_CopyText(reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pDataFile);
}

DddContext* ddd_OpenContextForFile(const WCHAR* path)
{
    DddContext* context = ddd_NewContext();
    if (!context)
        return nullptr;
    if (ddd_LoadModel(path, &context->primary, &context->base) != DDD_OK) {
        ddd_FreeContext(context);
        return nullptr;
    }
    // The configuration is optional: a file or section that cannot be read leaves none.
    WCHAR* cfg_path = dme_GetCfgPath(context);
    WORD status = 0;
    WCHAR* model_name = ddd_GetModelName(context, &status);
    // Without a model name neither part is loaded, even if the path is known.
    if (cfg_path && model_name) {
        context->overrides = dme_LoadOverrideSet(model_name, cfg_path);
        context->dme = dme_LoadDme(cfg_path, 1);
    }
    std::free(cfg_path);
    std::free(model_name);
    return context;
}

DddContext* ddd_OpenContext(HANDLE printer)
{
    WCHAR* data_file = ddd_GetDriverDataFile(printer);
    if (!data_file)
        return nullptr;
    DddContext* context = ddd_OpenContextForFile(data_file);
    std::free(data_file);
    return context;
}

WCHAR* ddd_GetDLLName(HANDLE printer, WORD file_number)
{
    // The driver directory is the one the driver's files were installed to.
    std::vector<BYTE> buffer;
    if (!ddd_driver_info(printer, &buffer))
        return nullptr;
    std::u16string driver_path = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pDriverPath;
    size_t separator = driver_path.find_last_of(u"\\/");
    if (separator == std::u16string::npos)
        return nullptr;
    std::u16string directory = driver_path.substr(0, separator + 1);
    DddContext* context = ddd_OpenContext(printer);
    if (!context)
        return nullptr;
    WCHAR* name = nullptr;
    WCHAR* answer = nullptr;
    if (ddd_GetFileName(&context->primary, file_number, &name) == DDD_OK && name) {
        std::u16string joined = directory + name;
        answer = ddd_CopyText(joined.c_str());
    }
    std::free(name);
    ddd_CloseContext(context);
    return answer;
}
