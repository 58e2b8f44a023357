// Reading ".bmp" files into packed DIBs, with their failure messages.
#include "driver_ui/common/bmp_loader.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_ui/common/dib_format.h"
#include "driver_ui/common/dib_grey.h"
#include "driver_ui/common/page_strings.h"
#include "platform/win32/file_io.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kReadChunk = 32768;
constexpr int kCaptionChars = 128;
constexpr int kMessageChars = 512;
constexpr std::size_t kLastPathChars = MAX_PATH + 4;

// How one load behaves.
struct LoadMode {
    bool grey;
    bool report;
};

// The loader's module-wide state: the grey flag of the load running and the path of the last
// failure shown, both under one lock so that a preview's grey load never turns a concurrent
// print load grey.
struct LoaderState {
    std::mutex lock;
    bool grey = false;
    std::u16string last_failed_path;
};

LoaderState& loader()
{
    // The module's own object: it goes with the module when the module is unloaded.
    static LoaderState state;
    return state;
}

// The file and how far a read got; `failure` is the message a failed step chose.
struct BmpFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    UINT failure = 0;
    ~BmpFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

// Reads up to `size` bytes in chunks; the bytes read.
DWORD read_chunks(HANDLE file, BYTE* out, DWORD size)
{
    DWORD done = 0;
    while (done < size) {
        const DWORD want = size - done < kReadChunk ? size - done : kReadChunk;
        DWORD got = 0;
        if (!ReadFile(file, out + done, want, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    return done;
}

bool read_exact(HANDLE file, void* out, DWORD size)
{
    return read_chunks(file, static_cast<BYTE*>(out), size) == size;
}

// The 40-byte header of the file (a core header converted), its bfOffBits and its layout.
bool read_headers(BmpFile& f, BITMAPINFOHEADER* info, DWORD* offset_bits, DibLayout* layout)
{
    BYTE file_header[kFileHeaderBytes];
    if (!read_exact(f.handle, file_header, kFileHeaderBytes)) {
        f.failure = PG_STR_BMP_BAD_FORMAT;
        return false;
    }
    WORD type;
    std::memcpy(&type, file_header, 2);
    std::memcpy(offset_bits, file_header + 10, 4);
    if (type != kBitmapFileType) {
        f.failure = PG_STR_BMP_CANNOT_OPEN;
        return false;
    }
    // The size first, so that a small core-header file is not asked for 40 bytes it lacks.
    f.failure = PG_STR_BMP_BAD_FORMAT;
    BYTE header[sizeof(BITMAPINFOHEADER)] = {};
    if (!read_exact(f.handle, header, 4))
        return false;
    DWORD size;
    std::memcpy(&size, header, 4);
    if ((size != sizeof(BITMAPINFOHEADER) && size != sizeof(BITMAPCOREHEADER)) ||
        !read_exact(f.handle, header + 4, size - 4) || !DibDescribe(header, layout))
        return false;
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        *info = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), core.bcWidth, core.bcHeight, core.bcPlanes, core.bcBitCount,
                                 BI_RGB, 0, 0, 0, layout->colours, 0};
    } else {
        std::memcpy(info, header, sizeof *info);
    }
    if (info->biSizeImage == 0)
        info->biSizeImage = layout->image_bytes;
    if (info->biClrUsed == 0)
        info->biClrUsed = layout->colours;
    f.failure = 0;
    return true;
}

// Header, colour table and masks into a new block; null on a short read or no memory.
HGLOBAL read_table(BmpFile& f, const BITMAPINFOHEADER& info, const DibLayout& layout, bool grey)
{
    const DWORD info_table = layout.colours * 4 + (layout.compression == BI_BITFIELDS ? 12 : 0);
    HGLOBAL block = GlobalAlloc(GHND, sizeof info + info_table);
    if (block == nullptr)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(bytes, &info, sizeof info);
    auto* table = reinterpret_cast<RGBQUAD*>(bytes + sizeof info);
    bool ok = true;
    if (layout.header_bytes == sizeof(BITMAPCOREHEADER)) {
        RGBTRIPLE triples[256];
        ok = read_exact(f.handle, triples, layout.colours * 3);
        for (DWORD i = 0; ok && i < layout.colours; ++i)
            table[i] = RGBQUAD{triples[i].rgbtBlue, triples[i].rgbtGreen, triples[i].rgbtRed, 0};
    } else {
        ok = read_exact(f.handle, table, layout.colours * 4);
    }
    if (ok && grey)
        GreyColorTable(table, layout.colours);
    if (ok && layout.compression == BI_BITFIELDS)
        ok = read_exact(f.handle, bytes + sizeof info + layout.colours * 4, 12);
    GlobalUnlock(block);
    if (!ok) {
        f.failure = PG_STR_BMP_BAD_FORMAT;
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Steps of one load; runs under the loader's lock.
HGLOBAL load_locked(LPCWSTR path, bool grey, UINT* failure)
{
    BmpFile f;
    *failure = PG_STR_BMP_CANNOT_OPEN;
    if (path == nullptr || win32::wide_length_bounded(path, MAX_PATH + 1) > MAX_PATH)
        return nullptr;
    // The path comes with the document: a pipe or a device in its place must not hang the load.
    f.handle = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (f.handle == INVALID_HANDLE_VALUE)
        return nullptr;
    BITMAPINFOHEADER info;
    DWORD offset_bits = 0;
    DibLayout layout;
    HGLOBAL block = nullptr;
    if (!read_headers(f, &info, &offset_bits, &layout) || (block = read_table(f, info, layout, grey)) == nullptr) {
        *failure = f.failure;
        return nullptr;
    }
    *failure = 0;
    if (offset_bits != 0) {
        LARGE_INTEGER at;
        at.QuadPart = offset_bits;
        if (!SetFilePointerEx(f.handle, at, nullptr, FILE_BEGIN)) {
            *failure = PG_STR_BMP_BAD_FORMAT;
            GlobalFree(block);
            return nullptr;
        }
    }
    // The file must hold every row its header describes: a few bytes may not claim a block of
    // 64 MiB. Only what biSizeImage adds beyond the rows may be missing, and stays 0.
    LARGE_INTEGER size{}, at{};
    if (!GetFileSizeEx(f.handle, &size) || !SetFilePointerEx(f.handle, LARGE_INTEGER{}, &at, FILE_CURRENT) ||
        size.QuadPart - at.QuadPart < static_cast<LONGLONG>(layout.image_bytes)) {
        *failure = PG_STR_BMP_BAD_FORMAT;
        GlobalFree(block);
        return nullptr;
    }
    // Room for every row the header describes, whatever biSizeImage says.
    const SIZE_T head = GlobalSize(block);
    HGLOBAL grown = GlobalReAlloc(block, head + layout.pixel_bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == nullptr) {
        GlobalFree(block);
        return nullptr;  // no memory: no message, the caller shows no picture
    }
    auto* bytes = static_cast<BYTE*>(GlobalLock(grown));
    const DWORD read = read_chunks(f.handle, bytes + head, layout.pixel_bytes);
    if (read < layout.image_bytes) {
        // The file shrank while it was read.
        GlobalUnlock(grown);
        GlobalFree(grown);
        *failure = PG_STR_BMP_BAD_FORMAT;
        return nullptr;
    }
    if (grey && info.biClrUsed == 0) {
        DWORD masks[3];
        const bool bitfields = layout.compression == BI_BITFIELDS;
        if (bitfields)
            std::memcpy(masks, bytes + sizeof info + layout.colours * 4, sizeof masks);
        // Only the rows the file holds: the zeros after them are their own grey, and a short
        // file may claim 64 MiB of them.
        DibLayout present = layout;
        present.height = std::min<DWORD>(layout.height, read / layout.stride + (read % layout.stride != 0));
        GreyDibPixels(present, bitfields ? masks : nullptr, bytes + head);
    }
    GlobalUnlock(grown);
    return grown;
}

// One load with the module's lock, flag and failure message.
HGLOBAL load(LPCWSTR path, HWND owner, LoadMode mode)
{
    LoaderState& state = loader();
    UINT failure = 0;
    HGLOBAL block;
    bool show = false;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.grey = mode.grey;
        block = load_locked(path, state.grey, &failure);
        state.grey = false;
        if (block == nullptr && failure != 0 && mode.report && path != nullptr) {
            const std::u16string_view shown(path, win32::wide_length_bounded(path, kLastPathChars));
            show = state.last_failed_path != shown;
            state.last_failed_path = shown;
        }
    }
    // The box runs outside the lock: its message loop may repaint a preview that loads again.
    if (show) {
        HINSTANCE resources = GetResourceInstance();
        WCHAR caption[kCaptionChars] = {}, text[kMessageChars] = {};
        if (resources != nullptr && LoadStringW(resources, failure, text, kMessageChars) > 0) {
            LoadStringW(resources, PG_STR_BMP_CAPTION, caption, kCaptionChars);
            ShowMessage(owner, text, caption, MB_OK | MB_ICONWARNING);
        }
    }
    return block;
}

}  // namespace

HGLOBAL LoadBmpFile(LPCWSTR path, HWND owner)
{
    return load(path, owner, LoadMode{false, true});
}

HGLOBAL LoadPreviewBmpFile(LPCWSTR path, HWND owner, BOOL grey)
{
    return load(path, owner, LoadMode{grey != FALSE, true});
}

HGLOBAL LoadBmpFileForPrint(LPCWSTR path)
{
    return load(path, nullptr, LoadMode{false, false});
}

void ResetBmpLoaderMessages()
{
    LoaderState& state = loader();
    std::lock_guard<std::mutex> guard(state.lock);
    state.last_failed_path.clear();
}
