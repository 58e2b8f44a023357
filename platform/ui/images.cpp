// Icons and bitmaps of modules, and the system's icons.
#include "platform/ui/images.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/controls.h"
#include "platform/win32/icon_resource.h"
#include "platform/win32/last_error.h"

namespace {

// The resource's bytes, or null with the last error set.
const BYTE* resource_bytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, DWORD* size)
{
    // The name and type go to FindResourceW as they come, so a numbered resource
    // (MAKEINTRESOURCEW) and a named one take the same path.
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    *size = SizeofResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    // An empty resource counts as a missing one, so a non-null result has at least one byte. size
    // is already written by then, so it means something only beside a non-null result.
    if (bytes == nullptr || *size == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return bytes;
}

// An icon directory keeps each side in one byte, where 256 does not fit and is stored as 0.
int side(BYTE stored)
{
    return stored == 0 ? 256 : stored;
}

// The picture of an icon directory nearest the size: the same size first, then the nearest
// larger-or-smaller one, then the most colours. 0 when the directory is not one.
WORD nearest_picture(const BYTE* directory, DWORD size, int cx, int cy, int* width, int* height)
{
    if (size < sizeof(ICONDIR))
        return 0;
    ICONDIR head{};
    // Copied out instead of cast, as the resource's bytes need not be aligned for the struct.
    std::memcpy(&head, directory, sizeof head);
    // Type 1 is an icon directory. The whole table of entries must lie inside the resource before
    // the loop below reads any of it.
    if (head.idReserved != 0 || head.idType != 1 || head.idCount == 0 ||
        sizeof(ICONDIR) + static_cast<std::size_t>(head.idCount) * sizeof(GRPICONDIRENTRY) > size)
        return 0;
    // 0 means that no picture is chosen yet, and load_icon takes it as a failure when it is
    // returned.
    WORD best = 0;
    long best_score = 0;
    for (WORD i = 0; i < head.idCount; ++i) {
        GRPICONDIRENTRY e{};
        std::memcpy(&e, directory + sizeof(ICONDIR) + i * sizeof(GRPICONDIRENTRY), sizeof e);
        const int w = side(e.bWidth), h = side(e.bHeight);
        // With no width asked for, each distance is 0 and the colours alone decide.
        const long distance = cx > 0 ? std::labs(w - cx) + std::labs(h - cy) : 0;
        // A pixel of distance outweighs the colours. For 32 x 32 wanted, a 32 x 32 picture of 8
        // bits scores -8, one of 32 bits -32, and a 48 x 48 one of 32 bits 31968, so the second
        // wins. On a tie the earlier entry stays.
        const long score = distance * 1000 - e.wBitCount;
        if (best == 0 || score < best_score) {
            best = e.nId;
            best_score = score;
            *width = w;
            *height = h;
        }
    }
    return best;
}

// Loads in two steps: the directory gives the id of the best picture, and the picture is then a
// resource of its own in the same module.
HICON load_icon(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags)
{
    DWORD size = 0;
    const BYTE* directory = resource_bytes(module, name, RT_GROUP_ICON, &size);
    if (directory == nullptr)
        return nullptr;
    int width = 0, height = 0;
    // Each side is settled by itself: the caller's size, else the display's with LR_DEFAULTSIZE,
    // else 0, which leaves the picture's own side to be used below.
    const int wanted_x = cx != 0 ? cx : (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 0;
    const int wanted_y = cy != 0 ? cy : (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : 0;
    const WORD picture = nearest_picture(directory, size, wanted_x, wanted_y, &width, &height);
    if (picture == 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    DWORD bytes_size = 0;
    const BYTE* bytes = resource_bytes(module, MAKEINTRESOURCEW(picture), RT_ICON, &bytes_size);
    if (bytes == nullptr)
        return nullptr;
    // The bytes are stretched to the size asked for; width and height, filled in by
    // nearest_picture, stand in for a side left at 0.
    return CreateIconFromResourceEx(bytes, bytes_size, TRUE, 0x00030000, wanted_x != 0 ? wanted_x : width,
                                    wanted_y != 0 ? wanted_y : height, LR_DEFAULTCOLOR);
}

// Works out where the header, the colour table and the rows begin from the header's own fields,
// checking them against the resource's size on the way to GDI.
HBITMAP load_bitmap(HINSTANCE module, LPCWSTR name)
{
    DWORD size = 0;
    const BYTE* bytes = resource_bytes(module, name, RT_BITMAP, &size);
    if (bytes == nullptr)
        return nullptr;
    // A packed DIB: its header, its colour table, then its rows.
    BITMAPINFOHEADER header{};
    if (size < sizeof header) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::memcpy(&header, bytes, sizeof header);
    // biSize may be larger than this struct, as later header versions add fields. The table
    // therefore starts at biSize and not at sizeof header.
    if (header.biSize < sizeof header || header.biSize > size || header.biBitCount == 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // A count of 0 stands for the full table at 8 bits or fewer: 16 entries for 4 bits, 256 for 8.
    std::size_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount <= 8)
        colours = std::size_t{1} << header.biBitCount;
    std::size_t table = colours * sizeof(RGBQUAD);
    // Three colour masks follow a plain header with BI_BITFIELDS; the larger headers hold the
    // masks themselves.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof header)
        table += 3 * sizeof(DWORD);
    if (header.biSize + table > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The header and table copied out, aligned as BITMAPINFO wants them.
    std::vector<BYTE> info(header.biSize + table + sizeof(RGBQUAD));
    // The spare RGBQUAD in info makes it at least as large as a BITMAPINFO, which has one colour
    // built in, even when the table is empty.
    std::memcpy(info.data(), bytes, header.biSize + table);
    const BYTE* rows = bytes + header.biSize + table;
    // A negative height marks rows stored from the top down; only its size matters here.
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, 32
    // bytes.
    const std::size_t stride = ((static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    if (header.biWidth <= 0 || (header.biCompression == BI_RGB && stride * static_cast<std::size_t>(height) > size - (rows - bytes))) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HDC screen = GetDC(nullptr);
    // CBM_INIT fills the new bitmap from rows, with the colours read through info.
    HBITMAP bitmap = CreateDIBitmap(screen, &header, CBM_INIT, rows, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                    DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// ---- The system's icons ------------------------------------------------------------------------

struct SystemIcon {
    // The number inside the IDI_ name, compared with the name pointer's value.
    ULONG_PTR id;
    COLORREF colour;
    char shape;  // 'c' circle, 't' triangle, 's' square
};
// Plain shapes of the system's colours, so a person tells them apart in a picture.
static const SystemIcon kSystemIcons[] = {
    {32512, RGB(0x40, 0x70, 0xC0), 's'},  // application
    {32513, RGB(0xD0, 0x20, 0x20), 'c'},  // error
    {32514, RGB(0x20, 0x60, 0xD0), 'c'},  // question
    {32515, RGB(0xF0, 0xC0, 0x00), 't'},  // warning
    {32516, RGB(0x20, 0x60, 0xD0), 'c'},  // information
    {32517, RGB(0x40, 0x70, 0xC0), 's'},  // logo
    {32518, RGB(0xE0, 0xB0, 0x20), 's'},  // shield
};

// Draws into a colour plane and a mask. Each pixel starts transparent, and those inside the shape
// get both their colour and a cleared mask bit.
HICON draw_system_icon(const SystemIcon& s)
{
    constexpr int n = 32;
    std::vector<DWORD> colour(n * n, 0);
    std::vector<BYTE> mask(n * n / 8, 0xFF);  // 1: transparent
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool inside = false;
            // The centre is 15.5, between pixels 15 and 16, so the shapes are symmetric. The
            // triangle doubles x to stay in whole numbers: row 4 covers pixels 15 and 16, row 29
            // covers 1 to 30.
            if (s.shape == 'c')
                inside = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 14.0 * 14.0;
            else if (s.shape == 't')
                inside = y >= 3 && y <= 29 && std::abs(2 * x - 31) <= (y - 3) * 30 / 26;
            else
                inside = x >= 3 && x <= 28 && y >= 3 && y <= 28;
            if (!inside)
                continue;
            // The colour's bytes in the bitmap's order: blue, green, red.
            colour[y * n + x] = (GetRValue(s.colour) << 16) | (GetGValue(s.colour) << 8) | GetBValue(s.colour);
            // The leftmost pixel is the high bit of its byte: x = 10 in row 0 clears 0x20 in byte
            // 1. A row is exactly 4 bytes, so no padding is needed.
            mask[(y * n + x) / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
        }
    HBITMAP image = CreateBitmap(n, n, 1, 32, colour.data());
    HBITMAP bits = CreateBitmap(n, n, 1, 1, mask.data());
    ICONINFO info{TRUE, n / 2, n / 2, bits, image};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so these are still ours to delete.
    DeleteObject(image);
    DeleteObject(bits);
    return icon;
}

HICON system_icon(LPCWSTR name)
{
    static std::mutex lock;
    static HICON made[sizeof kSystemIcons / sizeof kSystemIcons[0]] = {};
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    for (std::size_t i = 0; i < sizeof kSystemIcons / sizeof kSystemIcons[0]; ++i) {
        if (kSystemIcons[i].id != id)
            continue;
        // Held over both the probe and the drawing, so two threads cannot each make the same icon.
        std::lock_guard<std::mutex> guard(lock);
        ICONINFO probe{};
        // Made again when a caller destroyed it.
        if (made[i] == nullptr || !GetIconInfo(made[i], &probe)) {
            made[i] = draw_system_icon(kSystemIcons[i]);
        } else {
            // GetIconInfo hands out new bitmaps on each success; without these deletes each load
            // of a live icon would leak two.
            DeleteObject(probe.hbmMask);
            DeleteObject(probe.hbmColor);
        }
        return made[i];
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

}  // namespace

extern "C" HICON LoadIconW(HINSTANCE module, LPCWSTR name)
{
    if (module == nullptr)
        return system_icon(name);
    return load_icon(module, name, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
}

extern "C" HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    // Tested before the type, so it refuses files for every kind of image.
    if (flags & LR_LOADFROMFILE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    switch (type) {
    case IMAGE_ICON:
        // A system icon comes in its one drawn size, 32 x 32, whatever cx, cy and flags ask for.
        return module == nullptr ? system_icon(name) : load_icon(module, name, cx, cy, flags);
    case IMAGE_BITMAP:
        return load_bitmap(module, name);
    case IMAGE_CURSOR:
        return LoadCursorW(module, name);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

extern "C" HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    return load_bitmap(module, name);
}
