// The output preview: eight layers, each the entry of a fixed table that small numbers derived
// from the paper, its orientation and the output settings select.
//
// The tables hold the printer (0), the sheet on the output tray (1), the large-paper extension
// (2), the large sheet's fold (3), the sheet's binding mark (4), the shifted stack (5), the
// staples (6) and the punched holes (7). Their pictures are the resource module's; every entry
// lies inside the 160 x 100 pixels of the output control.
#include <array>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

constexpr BYTE kSource = 3;
constexpr WORD kUnknownPaper = 0x7FFF;

// The paper family and whether it is a large paper, by paper size.
struct PaperFamily {
    LONG paper;
    WORD f;
    WORD g;
};
const PaperFamily kPaperFamilies[] = {
    {1, 2, 0}, {3, 2, 1}, {8, 0, 1}, {9, 0, 0}, {12, 1, 1}, {13, 1, 0},
    {257, 3, 1}, {282, 3, 1}, {258, 3, 0}, {283, 3, 0},
};

constexpr OutputEntry entry(DWORD id, BYTE x, BYTE y)
{
    return OutputEntry{id, x, y, id != 0 ? kSource : BYTE{0}, 0};
}

// Table 0 by i0 = (2k + g) * 2 + o: the printer, drawn from the front or the side.
constexpr OutputEntry kPrinterTable[8] = {
    entry(7597, 32, 31), entry(7598, 40, 19), entry(7599, 32, 31), entry(7600, 40, 19),
    entry(7601, 32, 31), entry(7602, 40, 19), entry(7599, 32, 31), entry(7600, 40, 19),
};
// Table 2 by i0: the extension that holds a large sheet.
constexpr OutputEntry kExtensionTable[8] = {
    entry(0, 0, 0), entry(0, 0, 0), entry(7683, 27, 26), entry(7684, 35, 14),
    entry(0, 0, 0), entry(0, 0, 0), entry(7685, 27, 26), entry(7686, 35, 14),
};
// Table 5 by i2: the shifted stack of a large sheet fed the long way.
constexpr OutputEntry kShiftTable[1] = {entry(7719, 52, 39)};

// Tables 1, 3 and 4 by i1 = b + 4t + 8s + 16g + 32f + 128k.
struct SheetIndex {
    int b, t, s, g, f, k;
};
constexpr SheetIndex split(int i)
{
    return SheetIndex{i & 3, (i >> 2) & 1, (i >> 3) & 1, (i >> 4) & 1, (i >> 5) & 3, (i >> 7) & 1};
}

// The sheet: its own picture per family, size, turn and feed, marked when bound; with the
// shifted output (k) one picture per size, turn and feed.
constexpr std::array<OutputEntry, 256> make_sheet_table()
{
    std::array<OutputEntry, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const SheetIndex n = split(i);
        const DWORD mark = n.b != 0 ? 1 : 0;
        const DWORD id = n.k == 0 ? 7603 + 16 * n.f + 8 * n.g + 4 * n.s + 2 * n.t + mark
                                  : 7667 + 8 * n.g + 4 * n.s + 2 * n.t + mark;
        table[i] = n.t == 0 ? entry(id, static_cast<BYTE>(80 + 4 * n.k), 44)
                            : entry(id, static_cast<BYTE>(75 + 4 * n.k), 57);
    }
    return table;
}
// The fold of a large sheet, by its turn, feed and binding edge.
constexpr std::array<OutputEntry, 256> make_fold_table()
{
    std::array<OutputEntry, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const SheetIndex n = split(i);
        if (n.g == 1)
            table[i] = n.t == 0 ? entry(7687 + 4 * (2 * n.s + n.t) + n.b, 68, 26)
                                : entry(7687 + 4 * (2 * n.s + n.t) + n.b, 63, 20);
    }
    return table;
}
// The binding mark, by the feed, the binding edge and the shifted output.
constexpr std::array<OutputEntry, 256> make_mark_table()
{
    std::array<OutputEntry, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const SheetIndex n = split(i);
        table[i] = entry(7703 + 8 * n.k + 4 * n.t + n.b, static_cast<BYTE>(35 + 4 * n.k), 53);
    }
    return table;
}
constexpr std::array<OutputEntry, 256> kSheetTable = make_sheet_table();
constexpr std::array<OutputEntry, 256> kFoldTable = make_fold_table();
constexpr std::array<OutputEntry, 256> kMarkTable = make_mark_table();

// Table 6 by i3 = (2g + o) * 3 + p: staples; table 7 by i4 = (2g + o) * 4 + q: holes.
constexpr OutputEntry kStapleTable[12] = {
    entry(0, 0, 0), entry(7505, 29, 28), entry(7506, 29, 28),   // small paper, front
    entry(0, 0, 0), entry(7504, 44, 16), entry(7506, 44, 16),   // small paper, side
    entry(0, 0, 0), entry(7505, 25, 24), entry(7506, 25, 24),   // large paper, front
    entry(0, 0, 0), entry(7504, 40, 12), entry(7506, 40, 12),   // large paper, side
};
constexpr OutputEntry kHoleTable[16] = {
    entry(0, 0, 0), entry(7518, 30, 53), entry(7519, 30, 53), entry(7520, 30, 53),
    entry(0, 0, 0), entry(7521, 44, 40), entry(7522, 44, 40), entry(7523, 44, 40),
    entry(0, 0, 0), entry(7524, 26, 49), entry(7525, 26, 49), entry(7526, 26, 49),
    entry(0, 0, 0), entry(7527, 40, 36), entry(7527, 40, 36), entry(7527, 40, 36),
};

// The rows that identify the tables.
static_assert(kSheetTable[0].bitmap_id == 7603 && kSheetTable[0].x == 80 && kSheetTable[0].y == 44);
static_assert(kSheetTable[4].bitmap_id == 7605 && kSheetTable[4].x == 75 && kSheetTable[4].y == 57);
static_assert(kFoldTable[16].bitmap_id == 7687 && kFoldTable[16].x == 68 && kFoldTable[16].y == 26);
static_assert(kMarkTable[0].bitmap_id == 7703 && kMarkTable[0].x == 35 && kMarkTable[0].y == 53);
static_assert(kStapleTable[1].bitmap_id == 7505 && kHoleTable[1].bitmap_id == 7518);

struct Table {
    const OutputEntry* entries;
    WORD count;
    int index;  // which of the five indices selects the entry
};
const Table kTables[8] = {
    {kPrinterTable, 8, 0},       {kSheetTable.data(), 256, 1}, {kExtensionTable, 8, 0},
    {kFoldTable.data(), 256, 1}, {kMarkTable.data(), 256, 1},  {kShiftTable, 1, 2},
    {kStapleTable, 12, 3},       {kHoleTable, 16, 4},
};

bool read_all(const void* devmode, const void* settings, LONG (&v)[8])
{
    static const WORD kIds[8] = {FUNC_DM_ORIENTATION, FUNC_OUTPUT_FEED,  FUNC_DM_PAPER_SIZE, FUNC_STAPLE_POSITION,
                                 FUNC_PUNCH_HOLES,    FUNC_BINDING_EDGE, FUNC_OUTPUT_SHIFT,  FUNC_PUNCH_EDGE};
    for (int n = 0; n < 8; ++n)
        if (!dm_ReadNumber(kIds[n], devmode, settings, &v[n]))
            return false;
    return true;
}

}  // namespace

OutputState MapOutputState(LONG orientation, LONG feed, LONG paper, LONG staple, LONG punch, LONG edge, LONG shift,
                           LONG punch_edge)
{
    OutputState s{kUnknownPaper, 1, 0, 0, 0, 0, 0, 0, 0};
    for (const PaperFamily& family : kPaperFamilies)
        if (family.paper == paper) {
            s.f = family.f;
            s.g = family.g;
        }
    const WORD portrait = orientation == 1 ? 1 : 0;
    if (s.g == 1) {
        s.o = portrait;
        s.t = static_cast<WORD>(1 - portrait);
        s.s = feed != 1 ? 1 : 0;
    } else {
        s.s = s.o = static_cast<WORD>(1 - portrait);
        s.t = feed != 1 ? 1 : 0;
    }
    s.b = edge >= 1 && edge <= 3 ? static_cast<WORD>(edge) : 0;
    s.k = shift != 0 ? 1 : 0;
    s.p = staple == 1 || staple == 2 ? static_cast<WORD>(staple) : 0;
    if (punch != 0)
        s.q = punch_edge == 0 ? 1 : punch_edge == 2 ? 2 : punch_edge == 1 ? 3 : 0;
    return s;
}

OutputIndices ComputeOutputIndices(const OutputState& s)
{
    OutputIndices n{};
    n.i[0] = static_cast<WORD>((2 * s.k + s.g) * 2 + s.o);
    n.i[1] = s.f == kUnknownPaper ? kNoOutputLayer
                                  : static_cast<WORD>(((((4 * s.k + s.f) * 2 + s.g) * 2 + s.s) * 2 + s.t) * 4 + s.b);
    n.i[2] = s.k == 1 && s.g == 1 && s.t == 1 ? 0 : kNoOutputLayer;
    n.i[3] = static_cast<WORD>((2 * s.g + s.o) * 3 + s.p);
    n.i[4] = static_cast<WORD>((2 * s.g + s.o) * 4 + s.q);
    return n;
}

const OutputEntry* OutputTableEntry(int table, WORD index)
{
    if (table < 0 || table >= 8 || index >= kTables[table].count)
        return nullptr;
    return &kTables[table].entries[index];
}

WORD OutputPreviewLoader(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    if (layers == nullptr)
        return PICTURE_BAD_ARGUMENT;
    *layers = nullptr;
    SheetRecord* record = GetPageData(page);
    HWND control = GetDlgItem(page, ctrl_id);
    if (record == nullptr || control == nullptr)
        return PICTURE_BAD_ARGUMENT;
    LONG v[8] = {};
    if (!read_all(record->current.devmode, record->current.settings, v))
        return PICTURE_NO_SETTING;
    const OutputIndices n = ComputeOutputIndices(MapOutputState(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    int room = 0;
    WORD answer = PICTURE_OK;
    for (const Table& table : kTables) {
        const WORD index = n.i[table.index];
        const OutputEntry* e = index != kNoOutputLayer && index < table.count ? &table.entries[index] : nullptr;
        if (e == nullptr || e->bitmap_id == 0)
            continue;
        HBITMAP bitmap = nullptr;
        const WORD loaded = LoadResourceBitmap(module, control, static_cast<int>(e->bitmap_id), palette, &bitmap);
        if (loaded != PICTURE_OK) {
            answer = PICTURE_NO_RESOURCE;  // left out; the others are still drawn
            continue;
        }
        if (AddPreviewLayer(layers, &room, bitmap, e->x, e->y) != PICTURE_OK) {
            FreeGdiObjectArray(*layers);
            *layers = nullptr;
            return PICTURE_NO_MEMORY;
        }
    }
    return answer;
}
