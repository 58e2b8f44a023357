// Fuzzes the reading of the print-time entry component's answer: any bytes of any size are
// read within the answer's 1024 bytes, each text ending inside them, into the job's entries.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver_ui/module/entry_texts.h"
#include "settings_items/item_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the bytes given, so that a read past them is caught.
    std::unique_ptr<char[]> answer(new char[size ? size : 1]);
    for (size_t i = 0; i < size; ++i) answer[i] = static_cast<char>(data[i]);
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0), settings(kSettingsBlockSize, 0);
    ParseEntryResult(answer.get(), static_cast<DWORD>(size), devmode.data(), settings.data(), nullptr);
    return 0;
}
