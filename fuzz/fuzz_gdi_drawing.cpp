// Fuzzes what applications draw on a printer DC of our printer, through GDI into the rendering
// module and its engine: one page of steps, each a byte choosing a call and the bytes it takes.
// Pictures (StretchDIBits, SetDIBitsToDevice, DIB pattern brushes) get a header and colour
// table as the input gives them and bits of the size the header asks for, as an application
// hands them; texts (ExtTextOutW) any characters, options and advances; lines and paths any
// points. The page then ends and the document with it, so the engine renders what it was given.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_render_dc.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"

namespace {

constexpr int kMostSteps = 24;
constexpr std::size_t kMostBits = 16u << 20;  // a larger picture is not asked for
constexpr std::size_t kMostPoints = 512;
constexpr std::size_t kMostChars = 512;

// Each step draws from this one forward-only reader, so the bytes a step takes decide where the
// next one starts. Past the end it gives zeros instead of failing, which lets a step begun on the
// last byte still run to its end.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    std::uint32_t dword() { return word() | (std::uint32_t{word()} << 16); }
    // A coordinate: mostly on or near the page, now and then any 32-bit value.
    int coordinate() { return (byte() & 0x80) ? static_cast<std::int32_t>(dword()) : static_cast<std::int16_t>(word()); }
    // `count` bytes into `out` (zeros past the input's end).
    void bytes(void* out, std::size_t count)
    {
        // An empty vector's data() may be null, and memcpy must not get a null pointer even for
        // zero bytes.
        if (count == 0)
            return;
        // The subtraction cannot wrap, because at never passes size.
        const std::size_t have = std::min(count, size - at);
        std::memcpy(out, data + at, have);
        std::memset(static_cast<std::uint8_t*>(out) + have, 0, count - have);
        at += have;
    }
};

// Shared by StretchDIBits and PatBlt, so PatBlt also gets operations that name a source it does
// not have.
const DWORD kRops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS,
                       NOTSRCCOPY, MERGECOPY, MERGEPAINT, PATPAINT, 0x00B8074A, 0x00E20746};
// Every name must stay shorter than lfFaceName's 32 characters, since text() copies it without a
// terminator.
const char16_t* const kFaces[] = {u"", u"Arial", u"Courier New", u"Times New Roman", u"Symbol", u"Wingdings",
                                  u"DejaVu Sans", u"MS Mincho"};

// A DIB header and its colour table as an application lays them out: the header's fields from
// the input, then as many table entries (or masks) as the header says it has, so that GDI
// reading past them is caught.
std::vector<std::uint8_t> dib_info(Input& in, UINT usage)
{
    // The BITMAPCOREHEADER is the 12-byte one; the others are BITMAPINFOHEADER and its longer
    // successors.
    static const DWORD kSizes[] = {12, 40, 52, 56, 108, 124};
    const DWORD header_size = kSizes[in.byte() % std::size(kSizes)];
    std::vector<std::uint8_t> info(header_size);
    in.bytes(info.data() + 4, header_size - 4);
    // The size field is written by us and not taken from the input, so the header never claims
    // more bytes than the vector holds for it.
    std::memcpy(info.data(), &header_size, 4);
    DWORD bits = 0, used = 0, compression = BI_RGB;
    // The 12-byte header has 16-bit fields with the bit count at offset 10, and no compression or
    // used-colours field, so those keep their defaults.
    if (header_size == 12) {
        WORD count = 0;
        std::memcpy(&count, info.data() + 10, 2);
        bits = count;
    } else {
        WORD count = 0;
        std::memcpy(&count, info.data() + 14, 2);
        bits = count;
        std::memcpy(&compression, info.data() + 16, 4);
        std::memcpy(&used, info.data() + 32, 4);
    }
    // A depth of 4 gives 16 entries and 8 gives 256; deeper pictures need no table.
    const DWORD full = bits <= 8 ? (1u << bits) : 0;
    // The header's own count is taken up to 256, which keeps the table small. With 4 bits a count
    // of 200 gives 200 entries, while 0 or 300 falls back to 16; with 24 bits 300 falls back to
    // none.
    const DWORD entries = used != 0 && used <= std::max<DWORD>(full, 256) ? used : full;
    // Entries are RGBTRIPLE after the 12-byte header, 16-bit palette indices with DIB_PAL_COLORS,
    // and RGBQUAD otherwise.
    const std::size_t entry = header_size == 12 ? 3 : usage == DIB_PAL_COLORS ? 2 : 4;
    // Only the 40-byte header has its three colour masks behind it; the longer ones hold them
    // inside.
    const std::size_t masks = header_size == 40 && compression == BI_BITFIELDS ? 12 : 0;
    const std::size_t table = masks + entries * entry;
    // A 40-byte header with 4 bits, no used count and RGB colours comes to 40 + 16 * 4 = 104
    // bytes.
    info.resize(header_size + table);
    in.bytes(info.data() + header_size, table);
    return info;
}

// The bytes the header's rows take, 0 for a header with none or too many.
std::size_t dib_bytes(const std::vector<std::uint8_t>& info)
{
    // Held in 64 bits so that negating the lowest 32-bit height and multiplying width by depth
    // cannot overflow.
    std::int64_t width = 0, height = 0, bits = 0;
    if (info.size() >= 40) {
        LONG w = 0, h = 0;
        WORD b = 0;
        std::memcpy(&w, info.data() + 4, 4);
        std::memcpy(&h, info.data() + 8, 4);
        std::memcpy(&b, info.data() + 14, 2);
        width = w, height = h, bits = b;
    } else {
        WORD w = 0, h = 0, b = 0;
        std::memcpy(&w, info.data() + 4, 2);
        std::memcpy(&h, info.data() + 6, 2);
        std::memcpy(&b, info.data() + 10, 2);
        width = w, height = h, bits = b;
    }
    if (width <= 0 || bits <= 0 || bits > 32)
        return 0;
    const std::int64_t rows = height < 0 ? -height : height;
    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which round up to
    // 8 units or 32 bytes.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    // Stride and rows are each limited before they are multiplied, because at their extremes the
    // product would not fit even 64 bits.
    if (rows == 0 || stride > static_cast<std::int64_t>(kMostBits) || rows > static_cast<std::int64_t>(kMostBits) ||
        stride * rows > static_cast<std::int64_t>(kMostBits))
        return 0;
    return static_cast<std::size_t>(stride * rows);
}

// The rows of a picture: what the input has, then zeros, `count` bytes in all.
std::vector<std::uint8_t> dib_bits(Input& in, std::size_t count)
{
    std::vector<std::uint8_t> bits(count);
    // The 16-bit length lets a short input describe a large picture and still keep bytes for the
    // coordinates and steps that follow.
    const std::size_t given = std::min<std::size_t>(in.word(), count);
    in.bytes(bits.data(), given);
    return bits;
}

// The header comes first because its size decides how many bits to read. A header dib_bytes turns
// down ends the step without a call, but the bytes it took stay used.
void stretch_dib(HDC dc, Input& in)
{
    const UINT usage = in.byte() & 1;
    const std::vector<std::uint8_t> info = dib_info(in, usage);
    const std::size_t count = dib_bytes(info);
    if (count == 0)
        return;
    const std::vector<std::uint8_t> bits = dib_bits(in, count);
    const int x = in.coordinate(), y = in.coordinate(), w = in.coordinate(), h = in.coordinate();
    const int sx = in.coordinate(), sy = in.coordinate(), sw = in.coordinate(), sh = in.coordinate();
    // Gives 1 to 4, the four stretch modes GDI defines.
    SetStretchBltMode(dc, 1 + in.byte() % 4);
    StretchDIBits(dc, x, y, w, h, sx, sy, sw, sh, bits.data(), reinterpret_cast<const BITMAPINFO*>(info.data()), usage,
                  kRops[in.byte() % std::size(kRops)]);
}

void dib_to_device(HDC dc, Input& in)
{
    const UINT usage = in.byte() & 1;
    const std::vector<std::uint8_t> info = dib_info(in, usage);
    const std::size_t count = dib_bytes(info);
    if (count == 0)
        return;
    const std::vector<std::uint8_t> bits = dib_bits(in, count);
    const int x = in.coordinate(), y = in.coordinate();
    const DWORD w = in.dword(), h = in.dword();
    const int sx = in.coordinate(), sy = in.coordinate();
    // The scans the bits hold: at most the picture's rows, as the application's buffer holds.
    const UINT first = in.word(), scans = in.word();
    std::size_t rows = 0;
    {
        LONG height = 0;
        if (info.size() >= 40)
            std::memcpy(&height, info.data() + 8, 4);
        else {
            WORD h16 = 0;
            std::memcpy(&h16, info.data() + 6, 2);
            height = h16;
        }
        rows = static_cast<std::size_t>(height < 0 ? -std::int64_t{height} : height);
    }
    // A request for 500 scans of a 100-row picture becomes 100. The first scan is not limited, so
    // it may lie beyond the picture.
    const UINT held = static_cast<UINT>(std::min<std::size_t>(scans, rows));
    SetDIBitsToDevice(dc, x, y, w, h, sx, sy, first, held, bits.data(), reinterpret_cast<const BITMAPINFO*>(info.data()),
                      usage);
}

void dib_brush(HDC dc, Input& in)
{
    const UINT usage = in.byte() & 1;
    std::vector<std::uint8_t> packed = dib_info(in, usage);
    const std::size_t count = dib_bytes(packed);
    // Patterns get a far lower limit than pictures, 65536 bytes.
    if (count == 0 || count > (64u << 10))
        return;
    const std::vector<std::uint8_t> bits = dib_bits(in, count);
    // CreateDIBPatternBrushPt takes a packed DIB, with the rows directly behind the header and
    // table in one block.
    packed.insert(packed.end(), bits.begin(), bits.end());
    HBRUSH brush = CreateDIBPatternBrushPt(packed.data(), usage);
    if (!brush)
        return;
    HGDIOBJ old = SelectObject(dc, brush);
    SetBrushOrgEx(dc, in.coordinate(), in.coordinate(), nullptr);
    const int x = in.coordinate(), y = in.coordinate(), w = in.coordinate(), h = in.coordinate();
    if (in.byte() & 1)
        PatBlt(dc, x, y, w, h, kRops[in.byte() % std::size(kRops)]);
    else
        Rectangle(dc, x, y, x + w, y + h);
    // The old brush goes back first, since GDI does not delete an object that is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(brush);
}

void text(HDC dc, Input& in)
{
    LOGFONTW font{};
    font.lfHeight = static_cast<std::int16_t>(in.word());
    font.lfWidth = static_cast<std::int16_t>(in.word());
    font.lfEscapement = static_cast<std::int16_t>(in.word());
    // In the compatible graphics mode GDI expects both angles to be the same.
    font.lfOrientation = font.lfEscapement;
    font.lfWeight = in.word() % 1001;
    const std::uint8_t style = in.byte();
    font.lfItalic = style & 1;
    font.lfUnderline = (style >> 1) & 1;
    font.lfStrikeOut = (style >> 2) & 1;
    font.lfCharSet = in.byte();
    font.lfPitchAndFamily = in.byte();
    const char16_t* face = kFaces[in.byte() % std::size(kFaces)];
    // The terminator comes from the zeroed LOGFONTW.
    std::memcpy(font.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
    HFONT made = CreateFontIndirectW(&font);
    if (!made)
        return;
    HGDIOBJ old = SelectObject(dc, made);
    SetTextAlign(dc, in.byte() & TA_MASK);
    SetTextColor(dc, in.dword() & 0xFFFFFF);
    SetBkMode(dc, 1 + (in.byte() & 1));
    // The mask keeps only these four flags, so no other option bits reach GDI. They are chosen
    // apart from the rectangle, so opaque or clipped text can also come with a null one.
    const UINT options = in.word() & (ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX | ETO_PDY);
    RECT box{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
    const std::size_t chars = std::min<std::size_t>(in.byte() | ((in.byte() & 1) << 8), kMostChars);
    std::vector<char16_t> characters(chars);
    in.bytes(characters.data(), chars * 2);
    // Advances for every character (two for each with ETO_PDY), or none.
    std::vector<INT> advances;
    if (in.byte() & 1) {
        // With ETO_PDY GDI reads a pair for each character, so 10 characters need 20 values; a
        // shorter array would be read past its end by the call.
        advances.resize(chars * ((options & ETO_PDY) ? 2 : 1));
        // A flag byte picks between a small signed advance and any 32-bit one, and once the input
        // is used up the remaining advances are 0.
        for (INT& a : advances)
            a = (in.byte() & 0x80) ? static_cast<std::int32_t>(in.dword()) : static_cast<std::int8_t>(in.byte());
    }
    const int x = in.coordinate(), y = in.coordinate();
    ExtTextOutW(dc, x, y, options, (in.byte() & 1) ? &box : nullptr, chars ? characters.data() : nullptr,
                static_cast<UINT>(chars), advances.empty() ? nullptr : advances.data());
    SelectObject(dc, old);
    DeleteObject(made);
}

// Holds pens and brushes that must outlive the step that made them. The entry function empties it
// after each input, or handles would pile up over the run.
std::vector<HGDIOBJ>& page_objects()
{
    static std::vector<HGDIOBJ> objects;
    return objects;
}

// Always returns count points, with (0, 0) for those past the input's end. Each coordinate costs
// three or five bytes.
std::vector<POINT> points(Input& in, std::size_t count)
{
    std::vector<POINT> out(count);
    for (POINT& p : out)
        p = POINT{in.coordinate(), in.coordinate()};
    return out;
}

void pen_and_brush(HDC dc, Input& in)
{
    static const DWORD kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME,
                                    PS_USERSTYLE, PS_ALTERNATE};
    // Cap and join bits take all four values, including the undefined fourth, so ExtCreatePen may
    // refuse the combination; the null check below then leaves the earlier pen selected.
    const DWORD style = kStyles[in.byte() % std::size(kStyles)] | ((in.byte() & 3) << 8) | ((in.byte() & 3) << 12) |
                        ((in.byte() & 1) ? PS_GEOMETRIC : PS_COSMETIC);
    const DWORD width = (in.byte() & 0x80) ? in.dword() : in.byte();
    LOGBRUSH brush{static_cast<UINT>(in.byte() % 3), in.dword() & 0xFFFFFF, static_cast<ULONG_PTR>(in.byte() % 6)};
    DWORD dashes[16];
    // At most 16, the size of the array; entries past the count stay unset and are not passed on.
    const DWORD dash_count = in.byte() % 17;
    for (DWORD i = 0; i < dash_count; ++i)
        dashes[i] = in.word();
    // Only PS_USERSTYLE may bring dashes; for other styles ExtCreatePen wants a zero count and a
    // null pointer.
    HPEN pen = ExtCreatePen(style, width, &brush, (style & PS_STYLE_MASK) == PS_USERSTYLE ? dash_count : 0,
                            (style & PS_STYLE_MASK) == PS_USERSTYLE && dash_count ? dashes : nullptr);
    HBRUSH fill = (in.byte() & 1) ? CreateHatchBrush(in.byte() % 6, in.dword() & 0xFFFFFF)
                                  : CreateSolidBrush(in.dword() & 0xFFFFFF);
    // Deleted when the page's DC is, since a later step may replace them.
    for (HGDIOBJ made : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(fill)})
        if (made) {
            SelectObject(dc, made);
            page_objects().push_back(made);
        }
    SetROP2(dc, 1 + in.byte() % 16);
    SetPolyFillMode(dc, 1 + (in.byte() & 1));
    SetMiterLimit(dc, static_cast<FLOAT>(in.byte()), nullptr);
}

void lines(HDC dc, Input& in)
{
    // One byte steers the whole step: its remainder by 7 picks the shape, 0x80 puts it in a path,
    // 0x40 closes the figure and bits 3 and 4 pick how the path ends. For example 0xC8 is 200, so
    // a Polygon in a path that is closed and then filled.
    const std::uint8_t kind = in.byte();
    const std::size_t count = std::min<std::size_t>(in.word(), kMostPoints);
    const std::vector<POINT> p = points(in, count);
    const bool in_path = kind & 0x80;
    if (in_path)
        BeginPath(dc);
    // The count goes in as it is, so the Bezier calls also get counts that do not make whole
    // curves.
    switch (kind % 7) {
    case 0: Polyline(dc, p.data(), static_cast<int>(count)); break;
    case 1: PolylineTo(dc, p.data(), static_cast<DWORD>(count)); break;
    case 2: PolyBezier(dc, p.data(), static_cast<DWORD>(count)); break;
    case 3: PolyBezierTo(dc, p.data(), static_cast<DWORD>(count)); break;
    case 4: Polygon(dc, p.data(), static_cast<int>(count)); break;
    case 5: {
        // Polygons of the counts the input gives, which together take no more than the points.
        std::vector<INT> counts;
        std::size_t left = count;
        // Each polygon takes at least one point, so the loop ends even without input. With 20
        // points and two draws of 16 the counts are 16 and 4.
        while (left > 0 && counts.size() < 32) {
            const std::size_t n = std::min<std::size_t>(left, 1 + in.byte() % 16);
            counts.push_back(static_cast<INT>(n));
            left -= n;
        }
        PolyPolygon(dc, p.data(), counts.data(), static_cast<int>(counts.size()));
        break;
    }
    default:
        // Guards p[0] and p[1], as there may be fewer than two points.
        if (count >= 2) {
            MoveToEx(dc, p[0].x, p[0].y, nullptr);
            LineTo(dc, p[1].x, p[1].y);
        }
        Ellipse(dc, in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate());
        Rectangle(dc, in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate());
    }
    if (!in_path)
        return;
    if (kind & 0x40)
        CloseFigure(dc);
    EndPath(dc);
    switch ((kind >> 3) & 3) {
    case 0: StrokePath(dc); break;
    case 1: FillPath(dc); break;
    case 2: StrokeAndFillPath(dc); break;
    // Discards the path, so it does not stay in the DC.
    default: AbortPath(dc);
    }
}

void clip(HDC dc, Input& in)
{
    const std::uint8_t kind = in.byte();
    const int l = in.coordinate(), t = in.coordinate(), r = in.coordinate(), b = in.coordinate();
    switch (kind % 4) {
    case 0: IntersectClipRect(dc, l, t, r, b); break;
    case 1: ExcludeClipRect(dc, l, t, r, b); break;
    // A null region removes the clipping that earlier steps built up.
    case 2: SelectClipRgn(dc, nullptr); break;
    default: {
        HRGN region = CreateRectRgn(l, t, r, b);
        if (region) {
            SelectClipRgn(dc, region);
            // SelectClipRgn works with a copy, so the region can go at once.
            DeleteObject(region);
        }
    }
    }
    // Moves the origin for the steps that follow, whichever clip call was made.
    SetViewportOrgEx(dc, static_cast<std::int16_t>(in.word()), static_cast<std::int16_t>(in.word()), nullptr);
}

using Step = void (*)(HDC, Input&);
// A step byte is taken modulo this table's length, so 10 picks text. Reordering or adding entries
// changes what saved inputs draw.
const Step kSteps[] = {stretch_dib, dib_to_device, dib_brush, text, lines, pen_and_brush, clip};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    fuzz_render_printer("fuzz_gdi_drawing");
    // One DC for the run: each input's document starts from its saved state and puts it back.
    static HDC dc = CreateDCW(u"WINSPOOL", kFuzzRenderPrinter, nullptr, nullptr);
    if (!dc)
        fuzz_render_refused("CreateDCW");
    // Paired with the RestoreDC below, so that modes, clipping and selected objects do not carry
    // over from one input to the next.
    const int saved = SaveDC(dc);
    FuzzDocument doc = fuzz_start_document(dc);
    if (!doc.dc)
        fuzz_render_refused("CreateDCW");
    if (doc.job <= 0)
        fuzz_render_refused("StartDocW");
    if (StartPage(doc.dc) <= 0)
        fuzz_render_refused("StartPage");
    Input in{data, size};
    // Drawing calls may fail freely, as their results are not checked here; only a failed setup is
    // reported.
    for (int step = 0; step < kMostSteps && in.more(); ++step)
        kSteps[in.byte() % std::size(kSteps)](doc.dc, in);
    EndPage(doc.dc);
    fuzz_end_document(doc);
    RestoreDC(dc, saved);
    // Comes after the document's end and RestoreDC, when the page's pens and brushes are no longer
    // selected and can be deleted.
    for (HGDIOBJ made : page_objects())
        DeleteObject(made);
    page_objects().clear();
    return 0;
}
