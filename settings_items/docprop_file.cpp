// DMA_ExtractDocProp, DMA_ExtractOneTime and DMA_ReplaceDocProp: the files named by items 374 and 375.
// The paths are Windows paths ("c:\\docs\\x.dat"), so the files go through the platform's file layer.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/file_io.h"
#include "settings_items/ansi_text.h"
#include "settings_items/docprop_file.h"
#include "settings_items/public_common.h"

namespace {

constexpr WORD kDocPropPathItem = 374;
constexpr WORD kOneTimePathItem = 375;

// Reads a path item; false when it cannot be read.
bool read_path(const DmaHandle* handle, WORD func_id, std::u16string* path) {
    ItemLocation at;
    if (dma_FindItem(func_id, handle->devmode, handle->settings_block, &at) != ITEM_DONE) return false;
    *path = dma_ReadWideField(at.address, static_cast<std::size_t>(at.item->max_bytes) / 2);
    return true;
}

bool write_all(HANDLE file, const void* data, std::size_t size) {
    DWORD written = 0;
    return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// Created anew, replacing an existing file, and not shared while it is written.
HANDLE open_for_writing(const std::u16string& path) {
    if (!dma_IsAcceptedDocPropPath(path)) return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The whole file in a new buffer (freed by the caller): DMA_OK, DMA_ERR_FILE_OPEN when it
// cannot be opened, DMA_ERR_FILE_READ when its size, the memory or a read fails.
int32_t read_whole_file(const std::u16string& path, BYTE** image, std::size_t* size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DMA_ERR_FILE_OPEN;
    LARGE_INTEGER length;
    int32_t result = DMA_ERR_FILE_READ;
    *image = nullptr;
    if (GetFileSizeEx(file, &length) && length.QuadPart >= 0 && length.QuadPart <= 0x7FFFFFFF) {
        *size = static_cast<std::size_t>(length.QuadPart);
        *image = static_cast<BYTE*>(std::malloc(*size == 0 ? 1 : *size));
        DWORD read = 0;
        if (*image != nullptr && ReadFile(file, *image, static_cast<DWORD>(*size), &read, nullptr) && read == *size)
            result = DMA_OK;
    }
    CloseHandle(file);
    if (result != DMA_OK) {
        std::free(*image);
        *image = nullptr;
    }
    return result;
}

bool upper_equal(const std::u16string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = a[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != static_cast<char16_t>(b[i])) return false;
    }
    return true;
}

// The reserved device names, with or without an extension, anywhere in a path.
bool names_device(const std::u16string& path) {
    std::size_t start = path.find_last_of(u"\\/:");
    std::u16string base = path.substr(start == std::u16string::npos ? 0 : start + 1);
    std::size_t dot = base.find(u'.');
    if (dot != std::u16string::npos) base.resize(dot);
    while (!base.empty() && base.back() == u' ') base.pop_back();
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper_equal(base, name)) return true;
    if (base.size() == 4 && (upper_equal(base.substr(0, 3), "COM") || upper_equal(base.substr(0, 3), "LPT")) &&
        base[3] >= u'0' && base[3] <= u'9')
        return true;
    return false;
}

}  // namespace

// The path travels inside documents, so it must not reach a device, a pipe or another
// machine: UNC and device-namespace prefixes, reserved device names and /dev are refused.
bool dma_IsAcceptedDocPropPath(const std::u16string& path) {
    if (path.empty()) return false;
    if (path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/'))
        return false;
    if (path.compare(0, 5, u"/dev/") == 0 || path == u"/dev") return false;
    if (names_device(path)) return false;
    return true;
}

// The file must read back: it starts with the NDEV001 block, so a first buffer that holds
// none is refused before anything is written (an existing file stays as it was).
DMA_API int32_t DMA_ExtractDocProp(const DmaHandle* handle, const DmaDocPropBlocks* blocks) {
    if (handle == nullptr || blocks == nullptr || blocks->ndev.data == nullptr || blocks->tmb.data == nullptr)
        return DMA_ERR_FAILED;
    std::u16string path;
    if (!read_path(handle, kDocPropPathItem, &path)) return DMA_ERR_FAILED;
    if (path.empty()) return DMA_OK;
    if (!dma_StartsWithNdevBlock(static_cast<const BYTE*>(blocks->ndev.data), blocks->ndev.size))
        return DMA_ERR_FAILED;
    HANDLE file = open_for_writing(path);
    if (file == INVALID_HANDLE_VALUE) return DMA_ERR_FILE_OPEN;
    int32_t result = DMA_OK;
    for (const DmaBlock* block : {&blocks->ndev, &blocks->tmb, &blocks->fax}) {
        if (block->data == nullptr || block->size == 0) continue;
        if (!write_all(file, block->data, block->size)) {
            result = DMA_ERR_FILE_WRITE;
            break;
        }
    }
    CloseHandle(file);
    return result;
}

DMA_API int32_t DMA_ExtractOneTime(const DmaHandle* handle, const DmaDocPropBlocks* blocks) {
    if (handle == nullptr || blocks == nullptr || blocks->fax.data == nullptr) return DMA_ERR_FAILED;
    std::u16string path;
    if (!read_path(handle, kOneTimePathItem, &path)) return DMA_ERR_FAILED;
    if (path.empty()) return DMA_OK;
    HANDLE file = open_for_writing(path);
    if (file == INVALID_HANDLE_VALUE) return DMA_ERR_ONETIME_CREATE;
    int32_t result = write_all(file, blocks->fax.data, blocks->fax.size) ? DMA_OK : DMA_ERR_ONETIME_WRITE;
    CloseHandle(file);
    return result;
}

DMA_API int32_t DMA_ReplaceDocProp(const DmaHandle* handle, DmaDocPropBlocks* blocks) {
    if (handle == nullptr || blocks == nullptr) return DMA_ERR_FAILED;
    std::u16string path;
    if (!read_path(handle, kDocPropPathItem, &path)) return DMA_ERR_FAILED;
    if (path.empty()) return DMA_OK;
    if (!dma_IsAcceptedDocPropPath(path)) return DMA_ERR_FILE_OPEN;
    BYTE* image = nullptr;
    std::size_t size = 0;
    int32_t result = read_whole_file(path, &image, &size);
    if (result != DMA_OK) return result;
    DocPropSplit split;
    result = dma_SplitDocPropBlocks(image, size, &split);
    if (result == DMA_OK) result = dma_HandOutDocPropBlocks(image, split, blocks);
    std::free(image);
    return result;
}
