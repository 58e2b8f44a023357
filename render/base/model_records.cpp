// Model-data record getters of the rendering module: fields the record builders fill, read by
// kind, with the fields of data format 512 and later only where the data has them.
#include "render/base/model_records.h"

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/setting_ids.h"

namespace {

// Reads single fields out of model-data records. The getters check the record's kind before
// casting it to that kind's layout, and those for newer fields also check the data format of the
// image the record came from. ddd_GetTrayPaperFeed goes further: it fetches a tray's record from
// the model itself, searches it and frees it again.
constexpr DWORD kFormatWithDuplexFields = 512;

// Reads through record unchecked, so callers test it for null earlier in the same condition.
bool format_has_duplex_fields(const DddRecord* record)
{
    return record->image != nullptr && record->image->format_version >= kFormatWithDuplexFields;
}

}  // namespace

WORD ddd_GetKind5Code(const DddRecord* record, WORD* out)
{
    if (!record || record->kind != 5 || !out)
        return DDD_GET_REFUSED;
    *out = reinterpret_cast<const DddValueClassRecord*>(record)->value;
    return DDD_GET_DONE;
}

WORD ddd_GetKind5Flag(const DddRecord* record, BYTE* out)
{
    if (!record || (record->kind != 5 && record->kind != 6) || !out || !format_has_duplex_fields(record))
        return DDD_GET_REFUSED;
    *out = static_cast<BYTE>(reinterpret_cast<const DddValueClassRecord*>(record)->byte6);
    return DDD_GET_DONE;
}

SHORT ddd_GetKind10Value(const DddRecord* record)
{
    if (!record || record->kind != 10)
        return 0;
    return static_cast<SHORT>(reinterpret_cast<const DddPaperRecord*>(record)->field6);
}

// Nothing is written on refusal. The pairs are not copied, so they are valid only as long as the
// record is.
WORD ddd_GetKind10Range(const DddRecord* record, BYTE* mode, const DddPair** largest, const DddPair** smallest)
{
    if (!record || record->kind != 10 || !mode || !largest || !smallest || !format_has_duplex_fields(record))
        return DDD_GET_REFUSED;
    const auto* paper = reinterpret_cast<const DddPaperRecord*>(record);
    *mode = static_cast<BYTE>(paper->byte8);
    *largest = &paper->pair_e;
    *smallest = &paper->pair_f;
    return DDD_GET_DONE;
}

DWORD ddd_GetKind11Value(const DddRecord* record)
{
    if (!record || record->kind != 11)
        return 0;
    const auto* font = reinterpret_cast<const DddFontRecord*>(record);
    // A size without a data block counts as 0, so a nonzero answer means there is a block to read.
    return font->payload ? font->payload_size : 0;
}

SHORT ddd_GetTrayPaperFeed(DddContext* model, SHORT tray, SHORT paper_code)
{
    if (!model || tray == 0 || paper_code == 0)
        return 0;
    const WORD value = static_cast<WORD>(tray);
    DddRecord* record = nullptr;
    // On success the record belongs to this function and must reach the ddd_FreeRecordByKind call
    // below, so the search leaves by break instead of return.
    if (ddd_GetSettingValueRecord(DDD_FULL, &model->primary, &model->base, FUNC_SOURCE_CLASSES, &value, nullptr,
                                  &record, nullptr) != DDD_OK)
        return 0;
    SHORT feed = 0;
    SHORT code = 0;
    // Entries are numbered from 1, and the first failing read ends the list. With duplicate codes
    // the first one decides, even if its value cannot be read.
    for (WORD n = 1; ddd_GetValueClassEntry(record, n, &code) == DDD_OK; ++n)
        if (code == paper_code) {
            if (ddd_GetValueClassValue(record, n, &feed) != DDD_OK)
                feed = 0;
            break;
        }
    ddd_FreeRecordByKind(&record, -1);
    return feed;
}
