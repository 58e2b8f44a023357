// DMA_ExtractDocProp, DMA_ExtractOneTime and DMA_ReplaceDocProp: the files named by items 374 and 375.
// The paths are Windows paths ("c:\\docs\\x.dat"), so the files go through the platform's file layer.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win32/file_io.h"
#include "platform/win32/state_dir.h"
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
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
}

// The whole file in a new buffer (freed by the caller): DMA_OK, DMA_ERR_FILE_OPEN when it
// cannot be opened or is larger than any file of these blocks, DMA_ERR_FILE_READ when its
// size, the memory or a read fails.
int32_t read_whole_file(const std::u16string& path, BYTE** image, std::size_t* size) {
    *image = nullptr;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DMA_ERR_FILE_OPEN;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length)) length.QuadPart = -1;
    int32_t result = DMA_ERR_FILE_READ;
    if (length.QuadPart > static_cast<LONGLONG>(kDocPropFileMaxBytes)) {
        result = DMA_ERR_FILE_OPEN;  // no file of these blocks is that large: it is not ours
    } else if (length.QuadPart >= 0) {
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

// "TQF" and one to four hexadecimal digits, then ".tmp": the names GetTempFileNameW gives the
// driver's document-property files (letters in either case).
bool is_own_temp_name(std::string_view name) {
    constexpr std::string_view prefix = "tqf", suffix = ".tmp";
    if (name.size() < prefix.size() + 1 + suffix.size() || name.size() > prefix.size() + 4 + suffix.size())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(name[i]) != prefix[i]) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(name[name.size() - suffix.size() + i]) != suffix[i]) return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

// The path travels inside documents, so it may name nothing but one of the driver's own
// temporary files directly in the user's temporary directory; both sides are compared as the
// files the platform opens, so that "..", separators and drive letters change nothing.
bool dma_IsAcceptedDocPropPath(const std::u16string& path) {
    if (path.empty()) return false;
    WCHAR temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return false;
    std::string directory = win32::native_path(temp), file = win32::native_path(path);
    if (directory.empty() || file.size() <= directory.size() + 1) return false;
    if (file.compare(0, directory.size(), directory) != 0 || file[directory.size()] != '/') return false;
    std::string_view name = std::string_view(file).substr(directory.size() + 1);
    return name.find('/') == std::string_view::npos && is_own_temp_name(name);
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
