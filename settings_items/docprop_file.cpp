// DMA_ExtractDocProp, DMA_ExtractOneTime and DMA_ReplaceDocProp: the files named by items 374 and 375.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/wide_string.h"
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

bool write_all(int fd, const void* data, std::size_t size) {
    const BYTE* p = static_cast<const BYTE*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int open_for_writing(const std::u16string& path) {
    if (!dma_IsAcceptedDocPropPath(path)) return -1;
    std::string name = win32::wide_to_utf8(path);
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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

DMA_API int32_t DMA_ExtractDocProp(const DmaHandle* handle, const DmaDocPropBlocks* blocks) {
    if (handle == nullptr || blocks == nullptr || blocks->ndev.data == nullptr || blocks->tmb.data == nullptr)
        return DMA_ERR_FAILED;
    std::u16string path;
    if (!read_path(handle, kDocPropPathItem, &path)) return DMA_ERR_FAILED;
    if (path.empty()) return DMA_OK;
    int fd = open_for_writing(path);
    if (fd < 0) return DMA_ERR_FILE_OPEN;
    int32_t result = DMA_OK;
    for (const DmaBlock* block : {&blocks->ndev, &blocks->tmb, &blocks->fax}) {
        if (block->data == nullptr || block->size == 0) continue;
        if (!write_all(fd, block->data, block->size)) {
            result = DMA_ERR_FILE_WRITE;
            break;
        }
    }
    if (::close(fd) != 0 && result == DMA_OK) result = DMA_ERR_FILE_WRITE;
    return result;
}

DMA_API int32_t DMA_ExtractOneTime(const DmaHandle* handle, const DmaDocPropBlocks* blocks) {
    if (handle == nullptr || blocks == nullptr || blocks->fax.data == nullptr) return DMA_ERR_FAILED;
    std::u16string path;
    if (!read_path(handle, kOneTimePathItem, &path)) return DMA_ERR_FAILED;
    if (path.empty()) return DMA_OK;
    int fd = open_for_writing(path);
    if (fd < 0) return DMA_ERR_ONETIME_CREATE;
    int32_t result = write_all(fd, blocks->fax.data, blocks->fax.size) ? DMA_OK : DMA_ERR_ONETIME_WRITE;
    if (::close(fd) != 0 && result == DMA_OK) result = DMA_ERR_ONETIME_WRITE;
    return result;
}

DMA_API int32_t DMA_ReplaceDocProp(const DmaHandle* handle, DmaDocPropBlocks* blocks) {
    if (handle == nullptr || blocks == nullptr) return DMA_ERR_FAILED;
    std::u16string path;
    if (!read_path(handle, kDocPropPathItem, &path)) return DMA_ERR_FAILED;
    if (path.empty()) return DMA_OK;
    if (!dma_IsAcceptedDocPropPath(path)) return DMA_ERR_FILE_OPEN;
    std::string name = win32::wide_to_utf8(path);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return DMA_ERR_FILE_OPEN;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return DMA_ERR_FILE_READ;
    }
    std::size_t size = static_cast<std::size_t>(st.st_size);
    BYTE* image = static_cast<BYTE*>(std::malloc(size == 0 ? 1 : size));
    if (image == nullptr) {
        ::close(fd);
        return DMA_ERR_FILE_READ;
    }
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, image + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    int32_t result = DMA_ERR_FILE_READ;
    if (done == size) {
        DocPropSplit split;
        result = dma_SplitDocPropBlocks(image, size, &split);
        if (result == DMA_OK) result = dma_HandOutDocPropBlocks(image, split, blocks);
    }
    std::free(image);
    return result;
}
