// Record layouts of the preset kinds and the enumeration of public ids by kind.
#include "settings_items/record_layouts.h"

#include "settings_items/dma_id_map.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_table.h"

namespace {

// Describes the fixed records of four preset kinds as field tables and lists the public ids that
// belong to a kind. A row holds func_id, value type, byte offset and byte size, and a row of zeros
// ends a table, so loops need no count. kLayouts ties a kind to its table, record size and key
// row. The enumeration walks either one such table or the whole item table and hands the items to
// add_pair, whose bad flag separates an unusable type from a full buffer.
const RecordField kWatermarkFields[] = {
    {297, VALUE_WTEXT, 0, 66},   {299, VALUE_WTEXT, 66, 130}, {301, VALUE_UINT32, 196, 4},
    {300, VALUE_BYTE, 200, 2},   {1287, VALUE_BOOL, 204, 4},  {302, VALUE_BYTE, 208, 2},
    {303, VALUE_UINT16, 210, 2}, {1288, VALUE_BOOL, 212, 4},  {304, VALUE_LOGFONT, 216, 92},
    {0, 0, 0, 0},
};

// The offsets run without gaps: 582 + 62 = 644 and 644 + 62 = 706, the record size in kLayouts. A
// changed size moves the later offsets and that total.
const RecordField kTextFields[] = {
    {1819, VALUE_WTEXT, 0, 82},    {1820, VALUE_WTEXT, 82, 82},  {1821, VALUE_WTEXT, 164, 418},
    {1822, VALUE_WTEXT, 582, 62},  {1823, VALUE_WTEXT, 644, 62}, {0, 0, 0, 0},
};

// The margins are listed in their portrait order; dma_RotateMarginRect places them.
const RecordField kMarginFields[] = {
    {1824, VALUE_UINT16, 0, 2}, {1827, VALUE_INT32, 4, 4},  {1828, VALUE_INT32, 8, 4},
    {1825, VALUE_INT32, 12, 4}, {1826, VALUE_INT32, 16, 4}, {0, 0, 0, 0},
};

// No padding here either: the last field ends at 700 + 42 = 742.
const RecordField kFaxFields[] = {
    {1794, VALUE_UINT16, 0, 2},   {1795, VALUE_WTEXT, 2, 258},   {1796, VALUE_UINT16, 260, 2},
    {1797, VALUE_WTEXT, 262, 82}, {1798, VALUE_WTEXT, 344, 166}, {1810, VALUE_UINT16, 510, 2},
    {1811, VALUE_UINT16, 512, 2}, {1812, VALUE_UINT16, 514, 2},  {1813, VALUE_WTEXT, 516, 18},
    {1814, VALUE_UINT16, 534, 2}, {1815, VALUE_UINT16, 536, 2},  {1816, VALUE_WTEXT, 538, 120},
    {1817, VALUE_WTEXT, 658, 42}, {1818, VALUE_WTEXT, 700, 42},  {0, 0, 0, 0},
};

// The key is the first row of its table, so reordering a table also changes its key.
const RecordLayout kLayouts[] = {
    {DMA_KIND_WATERMARK, 308, kWatermarkFields, &kWatermarkFields[0]},
    {DMA_KIND_TEXT, 706, kTextFields, &kTextFields[0]},
    {DMA_KIND_MARGIN, 20, kMarginFields, &kMarginFields[0]},
    {DMA_KIND_FAX, 742, kFaxFields, nullptr},
};

constexpr uint32_t kTextFlag = 1;
constexpr uint32_t kFontFlag = 2;

// Appends one {DMAID, flags} pair; false when the capacity is reached.
bool add_pair(WORD func_id, WORD value_type, uint32_t* pairs, uint16_t capacity, uint16_t* written, bool* bad) {
    WORD dmaid = dma_FuncIDToDMAID(func_id);
    // An item without a public id is skipped and counts as success, so the enumeration goes on.
    if (dmaid == 0) return true;
    if (dma_GetStoredSize(value_type) < 0) {
        *bad = true;
        return false;
    }
    // With null pairs the call just counts, and the capacity plays no part.
    if (pairs != nullptr) {
        if (*written == capacity) return false;
        uint32_t* pair = pairs + 2 * *written;
        pair[0] = dmaid;
        // Just the two type bits are rewritten; the other 30 keep what the caller's buffer held.
        pair[1] &= ~(kTextFlag | kFontFlag);
        if (value_type == VALUE_WTEXT) pair[1] |= kTextFlag;
        if (value_type == VALUE_LOGFONT) pair[1] |= kFontFlag;
    }
    ++*written;
    return true;
}

}  // namespace

const RecordLayout* dma_GetRecordLayout(int32_t kind) {
    for (const RecordLayout& layout : kLayouts)
        if (layout.kind == kind) return &layout;
    return nullptr;
}

// The result points into the handle, so it lives no longer than the handle, which must not be null
// here.
const DmaPresetList* dma_GetPresetList(const DmaHandle* handle, int32_t kind) {
    switch (kind) {
    case DMA_KIND_WATERMARK: return &handle->watermark_entries;
    case DMA_KIND_TEXT: return &handle->text_entries;
    case DMA_KIND_MARGIN: return &handle->margin_entries;
    case DMA_KIND_FAX: return &handle->fax_entries;
    default: return nullptr;
    }
}

// Kind 1 lists every item in table order, kinds 2 to 5 the rows of their layout. The
// capacity in `count` may be filled exactly; one more id than it holds gives -5.
DMA_API int32_t DMA_EnumDMAID_ByTargetInfo(const DmaHandle* handle, int32_t kind, uint16_t* count,
                                           uint32_t* pairs) {
    if (handle == nullptr || count == nullptr) return DMA_ERR_FAILED;
    const RecordLayout* layout = dma_GetRecordLayout(kind);
    // Kind 1 has no layout either, so it has to be let through by name.
    if (kind != DMA_KIND_ALL_ITEMS && layout == nullptr) return DMA_ERR_UNKNOWN_KIND;
    uint16_t capacity = *count;
    uint16_t written = 0;
    bool bad = false;
    if (kind == DMA_KIND_ALL_ITEMS) {
        // Two end marks apply: a range with null items ends the table, an item with func_id 0 ends
        // its range.
        for (const SettingRange* range = SettingItemTable; range->items != nullptr; ++range)
            for (const SettingItem* item = range->items; item->func_id != 0; ++item)
                if (!add_pair(static_cast<WORD>(item->func_id), item->value_type, pairs, capacity, &written, &bad))
                    return bad ? DMA_ERR_FAILED : DMA_ERR_BUFFER;
    } else {
        for (const RecordField* f = layout->fields; f->func_id != 0; ++f)
            if (!add_pair(f->func_id, f->value_type, pairs, capacity, &written, &bad))
                return bad ? DMA_ERR_FAILED : DMA_ERR_BUFFER;
    }
    *count = written;
    // A counting call stores the number of ids and still answers DMA_ERR_BUFFER. The early error
    // returns above leave *count as it was, though pairs may already be partly filled.
    return pairs != nullptr ? DMA_OK : DMA_ERR_BUFFER;
}
