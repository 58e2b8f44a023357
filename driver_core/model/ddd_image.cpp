// Loading a model-data file and its chained base file into memory, and reading the header.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/ddd_resource.h"
#include "platform/win32/file_io.h"
#include "platform/win32/wide_string.h"

// Reads a model-data file, and the base file its header names, wholly into memory and parses their
// headers. ddd_LoadModel drives the work: it loads the primary, takes the base name from its
// header, loads the base from the same directory and last publishes the primary's format version.
// A base image borrows the primary's string state, so it must not be used after the primary is
// freed. One lock covers the file reading and the published version; header parsing works on the
// loaded bytes without it.
static DWORD ddd_published_version = 0;

namespace {
// Lock 0 guards the file loading and the published data-format version.
struct ModelDataLock {
    int number = rt_LockFor(RT_LOCK_MODEL_DATA);
    ModelDataLock() { EnterLock(number); }
    // Leaving in the destructor releases the lock on every return path, after the return value has
    // been read.
    ~ModelDataLock() { LeaveLock(number); }
    ModelDataLock(const ModelDataLock&) = delete;
    ModelDataLock& operator=(const ModelDataLock&) = delete;
};
}  // namespace

// Version 1.2.3 packs to 0x01020003. The fields stay apart only while major and minor fit 8 bits
// and build fits 16, which ddd_parse_version enforces.
DWORD ddd_PackVersion(DWORD major, DWORD minor, DWORD build)
{
    return (major << 24) + (minor << 16) + build;
}

// Gives 0 before the first successful ddd_LoadModel; a failed load leaves the earlier value in
// place.
DWORD ddd_GetPublishedVersion()
{
    ModelDataLock hold;
    return ddd_published_version;
}

static DddStringState* ddd_new_string_state()
{
    // Zeroed memory makes every scratch buffer and module1 start as null, which
    // ddd_free_string_state relies on.
    auto* state = static_cast<DddStringState*>(std::calloc(1, sizeof(DddStringState)));
    if (state)
        state->resources_enabled = 1;
    return state;
}

static void ddd_free_string_state(DddStringState* state)
{
    if (!state)
        return;
    for (auto& s : state->scratch)
        std::free(s.buffer);
    if (state->module1)
        ddd_res_Free(state->module1);
    std::free(state);
}

// Overwrites the image without freeing what it held, so a loaded image must go through
// ddd_FreeImage first. Passing a primary makes this its base image.
WORD ddd_LoadImage(const WCHAR* path, DddImage* image, DddImage* primary)
{
    if (!path || !path[0] || !image)
        return DDD_BAD;
    std::memset(image, 0, sizeof(*image));
    image->path = ddd_CopyText(path);
    if (!image->path)
        return DDD_NO_MEMORY;
    if (primary) {
        image->primary = primary;
        // Borrowed: ddd_FreeImage releases the string state only for an image whose primary is
        // null.
        image->strings = primary->strings;
    } else {
        image->strings = ddd_new_string_state();
        if (!image->strings) {
            ddd_FreeImage(image);
            return DDD_NO_MEMORY;
        }
    }

    WORD code = DDD_OK;
    {
        ModelDataLock hold;
        // The model names its files with Windows paths, so they open through the platform's files.
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        LARGE_INTEGER size{};
        // The size limit of 2^31 - 1 bytes keeps the cast to DWORD exact.
        if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
            size.QuadPart > 0x7FFFFFFF) {
            code = DDD_BAD;
        } else {
            const DWORD bytes = static_cast<DWORD>(size.QuadPart);
            // An empty file still gets one byte, so null means only a failed allocation. Such a
            // file loads, and ddd_ReadHeader then refuses it by its size.
            image->data = static_cast<BYTE*>(std::malloc(bytes ? bytes : 1));
            DWORD got = 0;
            if (!image->data)
                code = DDD_NO_MEMORY;
            else if (bytes && (!ReadFile(file, image->data, bytes, &got, nullptr) || got != bytes))
                code = DDD_BAD;
            image->size = bytes;
        }
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    if (code != DDD_OK) {
        // Here loaded is still 0, so this call returns DDD_BAD; the result is ignored to keep the
        // real cause in code.
        ddd_FreeImage(image);
        return code;
    }
    image->loaded = 1;
    image->cursor = 0;
    image->source = primary ? DDD_SOURCE_BASE : DDD_SOURCE_PRIMARY;
    return DDD_OK;
}

// Also releases a half-built image, though only a loaded one gives DDD_OK. The final zeroing means
// a second call frees nulls and returns DDD_BAD.
WORD ddd_FreeImage(DddImage* image)
{
    if (!image)
        return DDD_BAD;
    WORD code = image->loaded ? DDD_OK : DDD_BAD;
    std::free(image->data);
    std::free(image->path);
    if (!image->primary)
        ddd_free_string_state(image->strings);
    std::memset(image, 0, sizeof(*image));
    return code;
}

WORD ddd_FreeImages(DddImage* primary, DddImage* base)
{
    WORD code = DDD_OK;
    // A model may have no base, so an unloaded base is just zeroed and does not turn the result
    // into DDD_BAD.
    if (base && base->loaded)
        code |= ddd_FreeImage(base);
    else if (base)
        std::memset(base, 0, sizeof(*base));
    if (primary)
        code |= ddd_FreeImage(primary);
    return code;
}

// A zero-terminated ANSI field of the header as a new wide text.
static WORD ddd_header_text(DddImage* image, DWORD offset, DWORD size, DddText* out)
{
    out->text = nullptr;
    out->bytes = 0;
    if (image->size < offset + size)
        return DDD_BAD;
    const BYTE* field = image->data + offset;
    DWORD n = 0;
    // A field without a zero byte is taken at its full size.
    while (n < size && field[n])
        ++n;
    WORD code = ddd_AnsiToWide(field, n, &out->text);
    if (code != DDD_OK)
        return code;
    // The byte count includes the terminating zero: three characters give 3 * 2 + 2 = 8.
    out->bytes = static_cast<DWORD>(ddd_WideLength(out->text) * 2 + 2);
    return DDD_OK;
}

// "anything:maj.min.build": one separator character after major and after minor.
static WORD ddd_parse_version(const BYTE* field, DWORD size, DWORD* major, DWORD* minor, DWORD* build)
{
    DWORD end = 0;
    while (end < size && field[end])
        ++end;
    DWORD i = 0;
    while (i < end && field[i] != ':')
        ++i;
    if (i == end)
        return DDD_BAD;
    ++i;
    DWORD parts[3] = {0, 0, 0};
    // The limits are the field widths of ddd_PackVersion. Testing after each digit also stops a
    // long number before it can overflow.
    const DWORD limits[3] = {255, 255, 65535};
    for (int p = 0; p < 3; ++p) {
        if (i >= end)
            return DDD_BAD;  // the text ends before this number
        DWORD digits = 0;
        while (i < end && field[i] >= '0' && field[i] <= '9') {
            parts[p] = parts[p] * 10 + (field[i] - '0');
            if (parts[p] > limits[p])
                return DDD_BAD;
            ++i;
            ++digits;
        }
        // Major and minor may be empty and count as 0, but build needs a digit: "V:.5.7" gives
        // 0.5.7, and "V:1.2.x" fails.
        if (p == 2 && digits == 0)
            return DDD_BAD;
        // The character is not checked, so "V:1-2-3" reads like "V:1.2.3".
        if (p < 2)
            ++i;  // the separator
    }
    *major = parts[0];
    *minor = parts[1];
    *build = parts[2];
    return DDD_OK;
}

static DWORD ddd_big_endian32(const BYTE* b)
{
    // Assembling single bytes needs no alignment: 00 00 01 02 gives 258.
    return (static_cast<DWORD>(b[0]) << 24) | (static_cast<DWORD>(b[1]) << 16) | (static_cast<DWORD>(b[2]) << 8) |
           b[3];
}

// On success the caller owns the record and frees it with ddd_FreeRecordByKind.
WORD ddd_ReadHeader(DddImage* image, DddHeaderRecord** out)
{
    if (!image || !image->loaded || !out)
        return DDD_BAD;
    *out = nullptr;
    if (image->size < DDD_HEADER_SIZE)
        return DDD_BAD;
    auto* header = static_cast<DddHeaderRecord*>(std::calloc(1, sizeof(DddHeaderRecord)));
    if (!header)
        return DDD_NO_MEMORY;
    header->head.kind = DDD_KIND_HEADER;
    header->head.source = image->source;
    header->head.image = image;
    WORD code = ddd_parse_version(image->data + DDD_VERSION_TEXT_OFFSET, DDD_VERSION_TEXT_SIZE, &header->major,
                                  &header->minor, &header->build);
    if (code == DDD_OK)
        code = ddd_header_text(image, 0, DDD_NAME_FIELD_SIZE, &header->description);
    if (code == DDD_OK)
        code = ddd_header_text(image, DDD_VERSION_TEXT_OFFSET, DDD_VERSION_TEXT_SIZE, &header->version_text);
    if (code == DDD_OK)
        code = ddd_header_text(image, DDD_MODEL_NAME_OFFSET, DDD_NAME_FIELD_SIZE, &header->model_name);
    if (code == DDD_OK)
        code = ddd_header_text(image, DDD_BASE_NAME_OFFSET, DDD_NAME_FIELD_SIZE, &header->base_name);
    // Texts not reached yet are still null from calloc, so one release serves a failure at any
    // step.
    if (code != DDD_OK) {
        DddRecord* record = &header->head;
        ddd_FreeRecordByKind(&record, DDD_KIND_HEADER);
        return code;
    }
    header->format_version = ddd_big_endian32(image->data + DDD_FORMAT_OFFSET);
    *out = header;
    return DDD_OK;
}

// Reads and checks an image's header, keeping its versions in the image.
static WORD ddd_take_versions(DddImage* image, DddHeaderRecord** keep)
{
    DddHeaderRecord* header = nullptr;
    WORD code = ddd_ReadHeader(image, &header);
    if (code != DDD_OK)
        return code;
    // Set only after the whole header has parsed; a bad header leaves both versions at 0 from
    // ddd_LoadImage.
    image->packed_version = ddd_PackVersion(header->major, header->minor, header->build);
    image->format_version = header->format_version;
    if (keep) {
        *keep = header;
    } else {
        DddRecord* record = &header->head;
        ddd_FreeRecordByKind(&record, DDD_KIND_HEADER);
    }
    return DDD_OK;
}

static bool ddd_has_ddd_extension(const WCHAR* path)
{
    size_t n = ddd_WideLength(path);
    size_t dot = n;
    // The last dot counts, so "a.b.DDD" passes. Without a dot, the index stays at n and the next
    // test rejects the path.
    for (size_t i = 0; i < n; ++i)
        if (path[i] == u'.')
            dot = i;
    if (dot == n || n - dot - 1 != 3)
        return false;
    const char want[] = "ddd";
    for (int i = 0; i < 3; ++i) {
        WCHAR c = path[dot + 1 + i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<WCHAR>(c - u'A' + u'a');
        if (c != static_cast<WCHAR>(want[i]))
            return false;
    }
    return true;
}

WORD ddd_LoadModel(const WCHAR* path, DddImage* primary, DddImage* base)
{
    if (!path || !primary || !base)
        return DDD_BAD;
    // Zeroing the base first lets every later exit, and ddd_FreeImages, treat it as not loaded.
    std::memset(base, 0, sizeof(*base));
    if (!ddd_has_ddd_extension(path)) {
        log_Print(u"ddd_LoadModel: %s is not a model-data file", path);
        std::memset(primary, 0, sizeof(*primary));
        return DDD_BAD;
    }
    WORD code = ddd_LoadImage(path, primary, nullptr);
    if (code != DDD_OK) {
        log_Print(u"ddd_LoadModel: %s cannot be read (%d)", path, code);
        return code;
    }
    DddHeaderRecord* header = nullptr;
    code = ddd_take_versions(primary, &header);
    // An empty base name means the model stands alone; the base then stays zeroed and the load
    // succeeds.
    if (code == DDD_OK && header->base_name.text && header->base_name.text[0]) {
        // The base file lies in the same directory as the primary.
        size_t n = ddd_WideLength(path);
        // Ends just past the last separator: 5 for "C:\M\A.ddd". A bare file name leaves 0, and
        // the base name is then used alone.
        size_t dir = 0;
        for (size_t i = 0; i < n; ++i)
            if (path[i] == u'\\' || path[i] == u'/')
                dir = i + 1;
        std::u16string joined(path, dir);
        joined += header->base_name.text;
        // The terminating zero must fit into MAX_PATH too, so 259 characters is the longest path.
        if (joined.size() >= MAX_PATH)
            code = DDD_BAD;
        else
            code = ddd_LoadImage(joined.c_str(), base, primary);
        // The base's header is not kept, so a base name inside it is not followed.
        if (code == DDD_OK)
            code = ddd_take_versions(base, nullptr);
    }
    if (header) {
        DddRecord* record = &header->head;
        ddd_FreeRecordByKind(&record, DDD_KIND_HEADER);
    }
    if (code != DDD_OK) {
        log_Print(u"ddd_LoadModel: %s or its base file cannot be loaded (%d)", path, code);
        ddd_FreeImages(primary, base);
        return code;
    }
    // Reached only when every needed file has loaded. The version published is the primary's, even
    // when a base exists.
    ModelDataLock hold;
    ddd_published_version = primary->format_version;
    return DDD_OK;
}
