// Fuzzes the model-data reader: loading, the header, the info block and the records of one
// kind from one position on, in the short or the full form, with what callers ask of them.
//
// The last four bytes give the length of a base file at the end of the input (0: none) and
// choose the kind, the form and the first record; the rest is the model-data file. Asking
// for every record of every kind in both forms costs milliseconds per input on a whole
// model; four records of one kind keep a run near a tenth of a millisecond.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver_core/model/ddd_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr WORD kFirstKind = 3;
constexpr WORD kLastKind = 23;
constexpr WORD kRecordsPerRun = 4;

// What the settings core asks of a record once it has one.
void use_record(DddImage* primary, DddImage* base, WORD kind, int mode, DddRecord* record)
{
    WORD word = 0;
    ddd_GetVersionedField(record, &word);
    if (kind == 7 || kind == 8)
        ddd_LoadTableData(primary, &reinterpret_cast<DddRuleRecord*>(record)->term);
    if (kind == 3 || kind == 4) {
        DddRecord* child = nullptr;
        WORD child_kind = 0;
        if (ddd_GetListChild(mode, 1, primary, base, record, 0, &child, &child_kind) == DDD_OK)
            ddd_FreeRecordByKind(&child, -1);
        WCHAR* text = nullptr;
        if (ddd_GetSettingItemText(primary, base, kind, record->id, 1, &text) == DDD_OK)
            std::free(text);
    }
    if (kind == 9) {
        SHORT a = 0, b = 0;
        BYTE* bitmap = nullptr;
        DWORD bitmap_size = 0;
        if (ddd_GetConditionalPicture(primary, base, record, &a, &b, &bitmap, &bitmap_size) == DDD_OK)
            std::free(bitmap);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The driver names its model data by a Windows path, which lies below the state directory.
    static const std::string dir = fuzz_drive_c_folder("fuzz_ddd_reader", "driver");
    static const std::u16string path = u"c:\\driver\\DVC5200.DDD";
    const FuzzInput input(data, size, 4);
    const std::size_t base_size = std::min<std::size_t>(input.choice >> 16, input.bytes.size());
    fuzz_write_file(dir + "/DVC5200.DDD", input.bytes.substr(0, input.bytes.size() - base_size));
    fuzz_write_file(dir + "/DVCBASE.DDD", input.bytes.substr(input.bytes.size() - base_size));

    DddImage primary{}, base{};
    if (ddd_LoadModel(path.c_str(), &primary, &base) != DDD_OK)
        return 0;
    DddHeaderRecord* header = nullptr;
    if (ddd_ReadHeader(&primary, &header) == DDD_OK) {
        DddRecord* record = &header->head;
        ddd_FreeRecordByKind(&record, DDD_KIND_HEADER);
    }
    // Finding the last item of the info block steps over every one before it.
    ddd_FindInfoItem(&primary, DDD_INFO_ITEM_COUNT - 1);

    const WORD kind = static_cast<WORD>(kFirstKind + ((input.choice >> 8) & 0xFF) % (kLastKind - kFirstKind + 1));
    const int mode = (input.choice & 1) != 0 ? DDD_FULL : DDD_SHORT;
    const WORD count = ddd_GetRecordCount(&primary, kind);
    const WORD first = count == 0 ? 1 : static_cast<WORD>(1 + ((input.choice & 0xFF) >> 1) % count);
    for (WORD position = first; position < first + kRecordsPerRun && position <= count; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(mode, &primary, &base, kind, position, &record) != DDD_OK)
            continue;
        use_record(&primary, &base, kind, mode, record);
        ddd_FreeRecordByKind(&record, -1);
    }
    ddd_FreeImages(&primary, &base);
    return 0;
}
