// The printing preferences of an application's document as the driver's sheet keeps them: the
// settings of the DEVMODE's extension (a picture stamp's file and scale among them) do not
// travel in the application's DEVMODE but in the driver's own document-property file, a "TQF"
// file in the user's temporary directory that the DEVMODE names, read back at the document's
// start.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/file_io.h"
#include "settings_items/item_types.h"

namespace render_testing {

constexpr WORD kRoadDocPropFile = 374;  // the DEVMODE's document-property file

// Keeps the model's default extension with `edit` applied (to a full image whose first part is
// `devmode`, the application's DEVMODE) in a new file that `devmode` then names; false when a
// step fails.
template <typename Edit>
bool road_keep_preferences(const std::u16string& queue, std::vector<BYTE>* devmode, Edit edit)
{
    std::vector<BYTE> image(kDevmodeBufferSize, 0);
    std::memcpy(image.data(), devmode->data(), std::min(devmode->size(), kDevmodeAreaSize));
    BYTE* extension = image.data() + kDevmodeAreaSize;
    std::u16string name = queue;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return false;
    DddContext* model = ddd_OpenContext(printer);
    const bool defaults = model && GetDefaultExtension(model, extension);
    if (model)
        ddd_CloseContext(model);
    ClosePrinter(printer);
    if (!defaults || !edit(image.data()))
        return false;
    WCHAR temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, temp) == 0)
        return false;
    const std::u16string file = std::u16string(temp) + u"TQF5A.tmp";
    HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (made == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(made);
    return WriteDocPropData(nullptr, nullptr, file.c_str(), 0, nullptr, 0, extension, nullptr, 0) &&
           dm_WriteText(kRoadDocPropFile, devmode->data(), nullptr, file.c_str());
}

}  // namespace render_testing
