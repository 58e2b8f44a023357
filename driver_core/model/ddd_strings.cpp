// Decoding the stored strings of model data: bit-inverted ANSI text or string-resource references.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/ddd_resource.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/code_page.h"

// Turns stored string bytes into newly allocated wide texts that the caller frees. ddd_ReadText
// takes the length prefix and hands over to ddd_DecodeString, which reads the bytes into a scratch
// buffer, tries them as a resource reference and otherwise decodes them as inverted text. Scratch
// buffers and resource module 1 live in the image's string state, so a taken buffer must be given
// back on each path.
constexpr WORD DDD_RESOURCE_ITEM = 35;
constexpr int DDD_RESOURCE_LIMIT = 512;

// Text of the model data is in the system's ANSI code page.
WORD ddd_AnsiToWide(const BYTE* text, DWORD bytes, WCHAR** out)
{
    *out = nullptr;
    int chars = 0;
    // MultiByteToWideChar fails on a zero length, so empty input skips it and still yields an
    // allocated empty string.
    if (bytes) {
        chars = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(text), static_cast<int>(bytes), nullptr, 0);
        if (chars <= 0)
            return DDD_NO_MEMORY;
    }
    auto* wide = static_cast<WCHAR*>(std::malloc((static_cast<size_t>(chars) + 1) * sizeof(WCHAR)));
    if (!wide)
        return DDD_NO_MEMORY;
    if (chars &&
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(text), static_cast<int>(bytes), wide, chars) != chars) {
        std::free(wide);
        return DDD_NO_MEMORY;
    }
    wide[chars] = 0;
    *out = wide;
    return DDD_OK;
}

void ddd_FreeText(DddText* text)
{
    if (!text)
        return;
    std::free(text->text);
    text->text = nullptr;
    text->bytes = 0;
}

size_t ddd_WideLength(const WCHAR* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

WCHAR* ddd_CopyText(const WCHAR* text)
{
    if (!text)
        return nullptr;
    size_t bytes = (ddd_WideLength(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

// Takes ownership of wide, which must not be null. The byte count includes the terminator: "AB"
// gives 2 * 2 + 2 = 6.
static WORD ddd_set_text(WCHAR* wide, DddText* out)
{
    out->text = wide;
    out->bytes = static_cast<DWORD>(ddd_WideLength(wide) * 2 + 2);
    return DDD_OK;
}

// Inverts the bytes and converts up to the first zero.
static WORD ddd_plain_text(BYTE* bytes, DWORD n, WCHAR** out)
{
    DWORD end = 0;
    // Works in place: a stored 190 becomes 65, 'A', and a stored 255 becomes the 0 that ends the
    // text. Without such a byte, the text runs to n.
    for (DWORD i = 0; i < n; ++i)
        bytes[i] = static_cast<BYTE>(255 - bytes[i]);
    while (end < n && bytes[end])
        ++end;
    return ddd_AnsiToWide(bytes, end, out);
}

// Hands out the first free buffer, grown to at least need bytes, or null when none is free or
// memory runs out. The caller clears in_use when done; a resource string holds two at once, its
// stored bytes and the loaded text.
static DddScratch* ddd_take_scratch(DddStringState* state, DWORD need)
{
    if (need < DDD_SCRATCH_MIN)
        need = DDD_SCRATCH_MIN;
    for (auto& s : state->scratch) {
        if (s.in_use)
            continue;
        if (s.size < need) {
            // On failure the slot still owns its old buffer and size, so neither may be
            // overwritten before the check.
            auto* bigger = static_cast<BYTE*>(std::realloc(s.buffer, need));
            if (!bigger)
                return nullptr;
            s.buffer = bigger;
            s.size = need;
        }
        s.in_use = 1;
        return &s;
    }
    return nullptr;
}

// Element index of info item 35, the resource module file names, decoded as plain text.
// The image's cursor is kept.
static WORD ddd_module_name(DddImage* image, WORD index, std::u16string* name)
{
    DWORD saved = image->cursor;
    WORD code = ddd_FindInfoItem(image, DDD_RESOURCE_ITEM);
    WORD count = 0;
    if (code == DDD_OK)
        code = ddd_ReadU16(image, &count);
    if (code == DDD_OK && index >= count)
        code = DDD_ABSENT;
    WORD length = 0;
    // Entries vary in size, so the earlier ones have to be walked. For index 2 the loop skips
    // entries 0 and 1, then stops with entry 2's length read and the cursor on its bytes.
    for (WORD i = 0; code == DDD_OK && i <= index; ++i) {
        code = ddd_ReadU16(image, &length);
        if (code == DDD_OK && i < index)
            code = ddd_Skip(image, length);
    }
    const BYTE* stored = nullptr;
    if (code == DDD_OK)
        code = ddd_ReadSpan(image, length, &stored);
    if (code == DDD_OK) {
        // Decoding inverts its input in place, so it works on a copy and leaves the loaded image
        // unchanged.
        std::string bytes(reinterpret_cast<const char*>(stored), length);
        WCHAR* wide = nullptr;
        code = ddd_plain_text(reinterpret_cast<BYTE*>(bytes.data()), length, &wide);
        if (code == DDD_OK) {
            *name = wide;
            std::free(wide);
        }
    }
    image->cursor = saved;
    return code;
}

// Opens a module named by the model data from the driver directory. Names that carry a
// directory part are refused: they could reach outside the driver directory.
static void* ddd_open_module(DddImage* image, WORD index)
{
    std::u16string name;
    if (ddd_module_name(image, index, &name) != DDD_OK || name.empty())
        return nullptr;
    if (name.find_first_of(u"\\/:") != std::u16string::npos || name == u"." || name == u"..")
        return nullptr;
    std::u16string path = ddd_GetModuleDirectory() + name;
    if (path.size() >= MAX_PATH)
        return nullptr;
    return ddd_res_Load(path);
}

// The resource form: 0 with *out set (possibly empty), or non-zero when it cannot be used.
static WORD ddd_resource_text(DddImage* image, const BYTE* bytes, DWORD n, WCHAR** out)
{
    DddStringState* state = image->strings;
    if (!state || !state->resources_enabled || n < 6 || bytes[n - 1] != 0)
        return DDD_BAD;
    // The reference is the last five bytes: module number, string id, then a zero. With n = 6 the
    // module is at offset 1, the id at 3 and the zero at 5.
    WORD module_number = load16(bytes + n - 5);
    WORD string_id = load16(bytes + n - 3);
    if (module_number == 0 || string_id == 0)
        return DDD_BAD;

    void* module = nullptr;
    bool temporary = false;
    // Module 1 is entry 0 of the primary's name list and stays open in the shared state. Other
    // numbers index the image's own list, so 3 opens entry 2, and are closed again below.
    if (module_number == 1) {
        if (!state->module1) {
            DddImage* primary = image->primary ? image->primary : image;
            state->module1 = ddd_open_module(primary, 0);
            if (!state->module1) {
                // Stops further attempts: later strings that use this state go straight to the
                // plain-text form.
                state->resources_enabled = 0;
                return DDD_BAD;
            }
        }
        module = state->module1;
    } else {
        module = ddd_open_module(image, static_cast<WORD>(module_number - 1));
        if (!module)
            return DDD_BAD;
        temporary = true;
    }

    WORD code = DDD_OK;
    DddScratch* buffer = ddd_take_scratch(state, DDD_RESOURCE_LIMIT * sizeof(WCHAR));
    if (!buffer) {
        code = DDD_NO_MEMORY;
    } else {
        auto* text = reinterpret_cast<WCHAR*>(buffer->buffer);
        // An id the module lacks gives 0 characters, which becomes an empty string and success,
        // not a fall back to plain text.
        int chars = ddd_res_String(module, string_id, text, DDD_RESOURCE_LIMIT);
        auto* copy = static_cast<WCHAR*>(std::malloc((chars + 1) * sizeof(WCHAR)));
        if (!copy) {
            code = DDD_NO_MEMORY;
        } else {
            std::memcpy(copy, text, chars * sizeof(WCHAR));
            copy[chars] = 0;
            *out = copy;
        }
        buffer->in_use = 0;
    }
    if (temporary)
        ddd_res_Free(module);
    return code;
}

WORD ddd_DecodeString(DddImage* image, DWORD n, DddText* out)
{
    out->text = nullptr;
    out->bytes = 0;
    if (!image || !image->strings)
        return DDD_BAD;
    DddScratch* buffer = ddd_take_scratch(image->strings, n);
    if (!buffer)
        return DDD_NO_MEMORY;
    WORD code = ddd_ReadBytes(image, buffer->buffer, n);
    WCHAR* wide = nullptr;
    if (code == DDD_OK) {
        WORD resource = ddd_resource_text(image, buffer->buffer, n, &wide);
        // Only lack of memory ends the decoding. A rejected reference has left the buffer
        // untouched, so the same bytes can still be read as plain text.
        if (resource == DDD_NO_MEMORY)
            code = DDD_NO_MEMORY;
        else if (resource != DDD_OK)
            code = ddd_plain_text(buffer->buffer, n, &wide);
    }
    buffer->in_use = 0;
    if (code != DDD_OK)
        return code;
    return ddd_set_text(wide, out);
}

WORD ddd_ReadText(DddImage* image, DddText* out)
{
    out->text = nullptr;
    out->bytes = 0;
    WORD n = 0;
    if (ddd_ReadU16(image, &n) != DDD_OK)
        return DDD_BAD;
    // A zero length is a valid absent text: success, with a null pointer and 0 bytes.
    if (n == 0)
        return DDD_OK;
    return ddd_DecodeString(image, n, out);
}
