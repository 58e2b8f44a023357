// Bitmaps drawn from the library's resources with one palette shared by all its windows
// (magenta marks where a picture is transparent), the printer picture with the overlays that
// point at the fault, the toner gauges and the paper source.
#include <cstring>
#include <mutex>
#include <vector>

#include "status_window/psw_context.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/wsprintf.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr WORD kPictureBackground = 10200;
constexpr WORD kPicturePrinter = 10001;
constexpr WORD kGaugeUnknown = 10191;
// Bit 31 stands for a value that selects no particular group. It is itself a key in kGroups, so
// the fallback is found by the bit test as well as by exact comparison.
constexpr DWORD kNoGroup = 0x80000000;
constexpr WORD kTrayMultipurpose = 2001;
constexpr DWORD kTextTrayName = 1503;
constexpr DWORD kTextTrayNone = 1572;
constexpr int kControlTrayLabel = 253;
constexpr int kControlTrayIcon = 410;
constexpr int kControlTrayState = 420;
constexpr int kControlFirstGauge = 203;

// Gauges by row (black, cyan, magenta, yellow): the full one, then one a tenth less, to empty.
static const WORD kGaugeFull[4] = {10111, 10131, 10151, 10171};

// clang-format off
#define AT(id, x, y) {id, 0, x, y, {1, 1, 0}, {}}
// Entries are drawn in this order over the picture PaintPrinterPicture has begun. This list draws
// the background 10200 again and then the printer 10001 at 32, 32 instead of 10, 21, with 10221
// drawn before it and so behind it.
static const OverlayEntry kCoverOpen[] = {AT(10200, 0, 0), AT(10221, 8, 83), AT(10001, 32, 32), AT(10205, 8, 53)};
static const OverlayEntry kJamRear[] = {AT(10256, 69, 96)};
static const OverlayEntry kJamInside[] = {AT(10200, 0, 0), AT(10221, 8, 83), AT(10257, 34, 12), AT(10001, 32, 32)};
static const OverlayEntry kJamUnknown[] = {AT(10254, 154, 7)};
static const OverlayEntry kTonerMissing[] = {AT(10231, 178, 15), AT(10201, 142, 23)};
static const OverlayEntry kTonerMissingDrum[] = {AT(10234, 178, 15), AT(10201, 142, 23)};
static const OverlayEntry kTonerChange[] = {AT(10231, 178, 15), AT(10203, 142, 23)};
static const OverlayEntry kTonerChangeDrum[] = {AT(10234, 178, 15), AT(10203, 142, 23)};
static const OverlayEntry kPaperSize[] = {AT(10252, 136, 53), AT(10203, 145, 85)};
static const OverlayEntry kNoPaper[] = {AT(10252, 127, 73), AT(10202, 119, 93)};
#undef AT

// The overlay groups of the states whose picture depends on a value: the group's key and entries.
struct OverlayGroup {
    WORD code;
    // For codes 8 and 12 this is a bit mask tested against the value; for the other codes it must
    // equal the value.
    DWORD key;
    const OverlayEntry* entries;
    int count;
};
#define GROUP(code, key, list) {code, key, list, static_cast<int>(sizeof list / sizeof list[0])}
static const OverlayGroup kGroups[] = {
    GROUP(8, 0x1, kCoverOpen), GROUP(8, kNoGroup, kCoverOpen),
    GROUP(12, 0x80, kJamRear), GROUP(12, 0x7F, kJamInside), GROUP(12, kNoGroup, kJamUnknown),
    GROUP(9, 1, kTonerMissing), GROUP(9, 8, kTonerMissingDrum),
    GROUP(10, 1, kTonerChange), GROUP(10, 8, kTonerChangeDrum),
    GROUP(13, 1, kTonerChange), GROUP(13, 8, kTonerChangeDrum),
    GROUP(27, 1, kTonerChange), GROUP(27, 8, kTonerChangeDrum),
    GROUP(28, 1, kTonerChange), GROUP(28, 8, kTonerChangeDrum),
    GROUP(14, kTrayMultipurpose, kPaperSize), GROUP(14, kNoGroup, kPaperSize),
    GROUP(15, kTrayMultipurpose, kPaperSize), GROUP(15, kNoGroup, kPaperSize),
    GROUP(19, kTrayMultipurpose, kNoPaper), GROUP(19, kNoGroup, kNoPaper),
};
#undef GROUP

// The supplies states each code looks for: its own, and what else counts as a hit.
struct SuppliesTarget {
    WORD code;
    BYTE state;
    // Zero marks an unused place. These extra states count for the four supplies bytes, not for
    // the periodic change bytes.
    BYTE also[3];
};
static const SuppliesTarget kSuppliesTargets[] = {
    {9, 1, {}}, {10, 7, {4, 11}}, {13, 2, {8, 10, 14}}, {27, 3, {}}, {28, 10, {10}},
};
// clang-format on

// The paper state of the tray: its text and icon (-1: none).
struct TrayState {
    DWORD text;
    int icon;
};
// The tests leave 26 to 100 and 254 for the last line. A state of 20 gives text 1568 with icon 2,
// and 60 gives kTextOk with icon 0.
TrayState tray_state(BYTE state)
{
    if (state == 0)
        return {1569, -1};
    if (state <= 25)
        return {1568, 2};
    if (state == 253)
        return {1571, 2};
    if ((state >= 101 && state <= 252) || state == 255)
        return {kTextUnknown, 3};
    return {kTextOk, 0};
}

// The palette all windows of the library draw their bitmaps with on a palette display. It lives
// in the library's own storage: a host may unload the library.
struct SharedPalette {
    // Held while the palette is made, selected or deleted, so that a release cannot come between
    // the null check and the selection.
    std::mutex lock;
    HPALETTE palette = nullptr;
};
SharedPalette g_shared_palette;
SharedPalette& shared_palette()
{
    return g_shared_palette;
}

// A bitmap resource as CreateDIBitmap takes it.
struct Dib {
    // Both pointers lead into the module's resource, so nothing is freed, and they hold as long as
    // the library stays loaded.
    const BITMAPINFOHEADER* header = nullptr;
    const void* bits = nullptr;
    // Zero above 8 bits per pixel, which use_shared_palette takes to mean that no palette is
    // needed.
    DWORD colours = 0;
};

bool load_dib(WORD id, Dib* out)
{
    HMODULE module = StatusWindowModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (found == nullptr)
        return false;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    BITMAPINFOHEADER header{};
    if (bytes == nullptr || size < sizeof header)
        return false;
    std::memcpy(&header, bytes, sizeof header);
    if (header.biSize < sizeof header || header.biSize > size || header.biWidth <= 0 || header.biHeight == 0)
        return false;
    // A biClrUsed of zero means a full table: 16 colours at 4 bits, 256 at 8 bits.
    out->colours = header.biBitCount <= 8 ? (header.biClrUsed != 0 ? header.biClrUsed : 1u << header.biBitCount) : 0;
    const std::size_t table_end = header.biSize + static_cast<std::size_t>(out->colours) * sizeof(RGBQUAD);
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, and (240 + 31) /
    // 32 = 8 units make 32 bytes.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    // The table end is compared first, because size - table_end is unsigned and would wrap around
    // if the table ran past the resource. Compressed bitmaps are refused, as the stride does not
    // describe them.
    if (table_end > size || header.biCompression != BI_RGB ||
        stride * static_cast<std::size_t>(height) > size - table_end)
        return false;
    out->header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    out->bits = bytes + table_end;
    return true;
}

// On a palette display: the shared palette, made from the first bitmap's colour table, is
// selected and realised; the old one is handed back to be put back. False: nothing to draw.
bool use_shared_palette(HDC dc, const Dib& dib, HPALETTE* previous)
{
    *previous = nullptr;
    if (!(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) || dib.colours == 0)
        return true;
    SharedPalette& shared = shared_palette();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.palette == nullptr) {
        std::vector<BYTE> storage(sizeof(LOGPALETTE) + dib.colours * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
        log->palVersion = 0x300;
        log->palNumEntries = static_cast<WORD>(dib.colours);
        // The table stores blue, green, red and PALETTEENTRY takes red, green, blue, hence the
        // offsets 2, 1, 0. Later bitmaps use this same palette, whatever their own tables hold.
        const auto* table = reinterpret_cast<const BYTE*>(dib.header) + dib.header->biSize;
        for (DWORD i = 0; i < dib.colours; ++i)
            log->palPalEntry[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
        shared.palette = CreatePalette(log);
        if (shared.palette == nullptr)
            return false;
    }
    *previous = SelectPalette(dc, shared.palette, TRUE);
    // This has to happen before the callers run CreateDIBitmap, which converts the colours through
    // the palette selected in dc.
    RealizePalette(dc);
    return true;
}

void put_back_palette(HDC dc, HPALETTE previous)
{
    if (previous != nullptr)
        SelectPalette(dc, previous, TRUE);
}

LONG dib_height(const Dib& dib)
{
    return dib.header->biHeight < 0 ? -dib.header->biHeight : dib.header->biHeight;
}

void draw_entries(HDC dc, const OverlayEntry* entries, int count)
{
    for (int i = 0; i < count; ++i)
        DrawTransparentBitmap(dc, entries[i].bitmap, entries[i].x, entries[i].y);
}

// Without exact, one common bit is enough, so a value could match several groups; bits_selector
// rules that out beforehand.
void draw_groups(HDC dc, WORD code, DWORD value, bool exact)
{
    for (const OverlayGroup& g : kGroups)
        if (g.code == code && (exact ? g.key == value : (g.key & value) != 0))
            draw_entries(dc, g.entries, g.count);
}

// The group of a bit set ("ErrCoverOpen", "ErrPaperJam"): exactly one key hit, else the
// unknown group.
DWORD bits_selector(StatusWindowContext* context, int item, WORD code)
{
    DWORD value = kNoGroup;
    if (ReadStatusItem(context, item) == 0) {
        value = ItemDword(context, item);
        if (value == 0 || value == 0xFFFFFFFF)
            value = kNoGroup;
    }
    // For code 12 a value of 0x03 meets only the key 0x7F and is returned, which draws kJamInside.
    // A value of 0x81 meets both 0x80 and 0x7F, so two hits give kNoGroup and kJamUnknown is
    // drawn.
    int hits = 0;
    for (const OverlayGroup& g : kGroups)
        if (g.code == code && (g.key & value) != 0)
            ++hits;
    return hits == 1 ? value : kNoGroup;
}

// A missing or too short value reads as 0, which callers cannot tell from a stored 0.
BYTE value_byte(const StatusWindowContext* context, int item, int at)
{
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, item, &size);
    return bytes != nullptr && static_cast<std::size_t>(at) < size ? bytes[at] : 0;
}

DWORD supplies_selector(StatusWindowContext* context, const SuppliesTarget& target)
{
    // A failed read counts as zero bytes.
    const bool supplies = ReadStatusItem(context, kItemErrSupplies) == 0;
    const bool periodic = ReadStatusItem(context, kItemErrPeriodicChange) == 0;
    // No state in kSuppliesTargets is 0, so the zero of a failed read cannot match.
    const auto periodic_is = [&](int at, BYTE g) {
        return (periodic ? value_byte(context, kItemErrPeriodicChange, at) : 0) == g;
    };
    const BYTE g = target.state;
    bool hit = false;
    for (int i = 0; i < 4; ++i) {
        const BYTE s = supplies ? value_byte(context, kItemErrSupplies, i) : 0;
        hit = hit || s == g;
        for (BYTE also : target.also)
            hit = hit || (also != 0 && s == also);
    }
    // A supplies hit without a periodic one gives 1, and both together give 8. Without a supplies
    // hit, a single periodic byte gives 2, 3 or 4 by its place, and none or several give 8. For
    // code 10, supplies bytes 0, 4, 0, 0 hit through the extra state 4; with no periodic match the
    // result is 1, which draws kTonerChange.
    const bool z = periodic_is(0, g), o = periodic_is(1, g), m = periodic_is(2, g);
    if (hit)
        return !z && !o && !m ? 1 : 8;
    if (z)
        return o || m ? 8 : 2;
    if (o)
        return m ? 8 : 3;
    return m ? 4 : 8;
}

}  // namespace

void DrawBitmap(HDC dc, WORD id, int x, int y)
{
    Dib dib;
    HPALETTE previous = nullptr;
    // use_shared_palette comes last because it is the step that changes dc, so an early return has
    // nothing to put back.
    if (dc == nullptr || !load_dib(id, &dib) || !use_shared_palette(dc, dib, &previous))
        return;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.header);
    HBITMAP bitmap = CreateDIBitmap(dc, dib.header, CBM_INIT, dib.bits, info, DIB_RGB_COLORS);
    HDC memory = bitmap != nullptr ? CreateCompatibleDC(dc) : nullptr;
    if (memory != nullptr) {
        // The bitmap is selected out again before DeleteObject, since a bitmap still selected into
        // a device context cannot be deleted.
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(dc, x, y, dib.header->biWidth, dib_height(dib), memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    put_back_palette(dc, previous);
}

void DrawTransparentBitmap(HDC dc, WORD id, int x, int y)
{
    Dib dib;
    HPALETTE previous = nullptr;
    if (dc == nullptr || !load_dib(id, &dib) || !use_shared_palette(dc, dib, &previous))
        return;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.header);
    const int width = dib.header->biWidth, height = dib_height(dib);
    HBITMAP colour = CreateDIBitmap(dc, dib.header, CBM_INIT, dib.bits, info, DIB_RGB_COLORS);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HDC colour_dc = CreateCompatibleDC(dc), mask_dc = CreateCompatibleDC(dc);
    if (colour != nullptr && mask != nullptr && colour_dc != nullptr && mask_dc != nullptr) {
        HGDIOBJ old_colour = SelectObject(colour_dc, colour);
        HGDIOBJ old_mask = SelectObject(mask_dc, mask);
        // The mask: white where the picture is transparent.
        SetBkColor(colour_dc, kTransparent);
        // Copying colour to a one-bit bitmap turns pixels of the source's background colour white
        // and all others black, so the background must be magenta at this point.
        BitBlt(mask_dc, 0, 0, width, height, colour_dc, 0, 0, SRCCOPY);
        // The picture with black there, the target with black elsewhere, then both together.
        SetBkColor(colour_dc, RGB(0, 0, 0));
        SetTextColor(colour_dc, RGB(255, 255, 255));
        // Going from one bit to colour, white takes the background colour and black the text
        // colour. The transparent pixels are therefore ANDed with black and cleared, the others
        // with white and kept.
        BitBlt(colour_dc, 0, 0, width, height, mask_dc, 0, 0, SRCAND);
        const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
        const COLORREF ink = SetTextColor(dc, RGB(0, 0, 0));
        // With white background and black text the mask keeps the target where the picture is
        // transparent and blackens it elsewhere. The OR then adds the picture: a transparent pixel
        // is target OR 0, an opaque one 0 OR picture.
        BitBlt(dc, x, y, width, height, mask_dc, 0, 0, SRCAND);
        BitBlt(dc, x, y, width, height, colour_dc, 0, 0, SRCPAINT);
        SetBkColor(dc, background);
        SetTextColor(dc, ink);
        SelectObject(colour_dc, old_colour);
        SelectObject(mask_dc, old_mask);
    }
    if (colour_dc != nullptr)
        DeleteDC(colour_dc);
    if (mask_dc != nullptr)
        DeleteDC(mask_dc);
    if (colour != nullptr)
        DeleteObject(colour);
    if (mask != nullptr)
        DeleteObject(mask);
    put_back_palette(dc, previous);
}

void ReleaseSharedPalette()
{
    SharedPalette& shared = shared_palette();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.palette != nullptr)
        DeleteObject(shared.palette);
    // With the handle cleared, the next drawing that needs a palette makes a new one.
    shared.palette = nullptr;
}

void PaintPrinterPicture(StatusWindowContext* context, HDC dc)
{
    DrawTransparentBitmap(dc, kPictureBackground, 0, 0);
    DrawTransparentBitmap(dc, kPicturePrinter, 10, 21);
    const WORD code = context->status_code;
    switch (code) {
    case 8:
        draw_groups(dc, code, bits_selector(context, kItemErrCoverOpen, code), false);
        return;
    case 12:
        draw_groups(dc, code, bits_selector(context, kItemErrPaperJam, code), false);
        return;
    case 9:
    case 10:
    case 13:
    case 27:
    case 28:
        for (const SuppliesTarget& t : kSuppliesTargets)
            if (t.code == code)
                draw_groups(dc, code, supplies_selector(context, t), true);
        return;
    case 14:
    case 15:
    case 19: {
        DWORD tray = kNoGroup;
        if (ReadStatusItem(context, kItemErrNoPaper2) == 0) {
            // The tray is in the low word. A failed read, 0 and 0xFFFF leave kNoGroup, which draws
            // the same entries as tray 2001; another tray matches no key and adds no overlay.
            const DWORD id = ItemDword(context, kItemErrNoPaper2) & 0xFFFF;
            if (id != 0 && id != 0xFFFF)
                tray = id;
        }
        draw_groups(dc, code, tray, true);
        return;
    }
    default: {
        const PSWStatusRow& row = *CurrentStatusRow(context);
        draw_entries(dc, row.overlays, row.overlays != nullptr ? row.overlay_count : 0);
        return;
    }
    }
}

void DrawTonerGauge(StatusWindowContext* context, const DRAWITEMSTRUCT* item)
{
    const int row = static_cast<int>(item->CtlID) - kControlFirstGauge;
    if (row < 0 || row > 3)
        return;
    // The bytes run opposite to the gauges: control 203, row 0, reads byte 3, and control 206, row
    // 3, reads byte 0.
    const BYTE level = value_byte(context, kItemTonerRemain, 3 - row);
    // The division drops the remainder, so 91 to 100 show the full picture. A level of 42 in row 0
    // gives 58 / 10 = 5 and picture 10116, and 0 gives 10121. Above 100 the level counts as
    // unknown.
    const WORD id = level > 100 ? kGaugeUnknown : static_cast<WORD>(kGaugeFull[row] + (100 - level) / 10);
    DrawTransparentBitmap(item->hDC, id, 0, 0);
}

void ShowPaperSource(StatusWindowContext* context)
{
    if (context->consumables_page == nullptr)
        return;
    ReadStatusItem(context, kItemPrinterBinConfig);
    ReadStatusItem(context, kItemCurrentFeeder);
    ReadStatusItem(context, kItemErrNoPaper2);
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, kItemPrinterBinConfig, &size);
    DWORD count = 0;
    if (bytes != nullptr && size >= sizeof count)
        std::memcpy(&count, bytes, sizeof count);
    // The value is a 4-byte count followed by entries of 12 bytes, with the tray's id at offset 0
    // and its paper state at offset 6.
    constexpr std::size_t kEntrySize = 12;
    TrayState state{kTextTrayNone, -1};
    // An entry is read only if it lies wholly inside the value, whatever the count says. With a
    // count of 3 and 28 bytes, two entries fit, and the third would need 40, so the loop ends.
    for (DWORD i = 0; bytes != nullptr && i < count && sizeof count + (i + 1) * kEntrySize <= size; ++i) {
        const BYTE* entry = bytes + sizeof count + i * kEntrySize;
        WORD id = 0;
        std::memcpy(&id, entry, sizeof id);
        if (id == kTrayMultipurpose) {
            state = tray_state(entry[6]);
            break;
        }
    }
    WCHAR name[256], label[300], shown[256];
    LoadTextInLanguage(context->language, kTextTrayName, name, 256);
    wsprintfW(label, u"%s:", name);
    LoadTextInLanguage(context->language, state.text, shown, 256);
    SetDlgItemTextW(context->consumables_page, kControlTrayLabel, label);
    SetDlgItemTextW(context->consumables_page, kControlTrayState, shown);
    // An icon of -1 sends a null handle, which clears an icon left from an earlier state.
    SendDlgItemMessageW(context->consumables_page, kControlTrayIcon, STM_SETICON,
                        reinterpret_cast<WPARAM>(state.icon >= 0 ? context->state_icons[state.icon] : nullptr), 0);
}
