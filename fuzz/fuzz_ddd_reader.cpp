// Fuzzes the model-data reader: loading, the info block and every record kind in both modes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "driver_core/model/ddd_reader.h"
#include "platform/win32/wide_string.h"

static std::u16string fuzz_path()
{
    static std::u16string path;
    if (path.empty()) {
        std::string p = "/tmp/fuzz_ddd_reader_" + std::to_string(getpid()) + ".ddd";
        path = win32::utf8_to_wide(p);
    }
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string native = win32::wide_to_utf8(fuzz_path());
    FILE* file = std::fopen(native.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    DddImage primary{}, base{};
    if (ddd_LoadModel(fuzz_path().c_str(), &primary, &base) != DDD_OK)
        return 0;
    for (WORD item = 0; item < DDD_INFO_ITEM_COUNT; ++item)
        ddd_FindInfoItem(&primary, item);
    for (WORD kind = 3; kind <= 23; ++kind) {
        WORD count = ddd_GetRecordCount(&primary, kind);
        if (count > 16)
            count = 16;
        for (WORD position = 1; position <= count; ++position) {
            for (int mode : {DDD_SHORT, DDD_FULL}) {
                DddRecord* record = nullptr;
                if (ddd_GetRecordByIndex(mode, &primary, &base, kind, position, &record) != DDD_OK)
                    continue;
                WORD word = 0;
                ddd_GetVersionedField(record, &word);
                if (kind == 7 || kind == 8)
                    ddd_LoadTableData(&primary, &reinterpret_cast<DddRuleRecord*>(record)->term);
                if (kind == 3 || kind == 4) {
                    DddRecord* child = nullptr;
                    WORD child_kind = 0;
                    if (ddd_GetListChild(mode, 1, &primary, &base, record, 0, &child, &child_kind) == DDD_OK)
                        ddd_FreeRecordByKind(&child, -1);
                    WCHAR* text = nullptr;
                    if (ddd_GetSettingItemText(&primary, &base, kind, record->id, 1, &text) == DDD_OK)
                        std::free(text);
                }
                if (kind == 9) {
                    SHORT a = 0, b = 0;
                    BYTE* bitmap = nullptr;
                    DWORD bitmap_size = 0;
                    if (ddd_GetConditionalPicture(&primary, &base, record, &a, &b, &bitmap, &bitmap_size) == DDD_OK)
                        std::free(bitmap);
                }
                ddd_FreeRecordByKind(&record, -1);
            }
        }
    }
    ddd_FreeImages(&primary, &base);
    return 0;
}
