// Composing labels with their access keys.
#include "driver_ui/common/value_text.h"

#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/page_strings.h"
#include "platform/win32/resource.h"

namespace {

constexpr int kPartChars = 16;     // access-key string, suffix and marker: at most 15 characters
constexpr int kSourceChars = 128;  // a resource source text: at most 127

// PG_NO_STRING, a negative id and a missing string all give an empty text, so a caller can append
// the result without checking it. LoadStringW cuts a longer string to 15 characters.
std::u16string load_part(HINSTANCE resources, int id)
{
    WCHAR text[kPartChars] = {};
    if (id == PG_NO_STRING || id < 0 || LoadStringW(resources, static_cast<UINT>(id), text, kPartChars) <= 0)
        return {};
    return text;
}

// Folds A to Z only; any other letter matches an access key just in the same case.
WCHAR lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

}  // namespace

// `out` must not share memory with `source` or `value`, because it is emptied before they are
// read.
bool ComposeValueText(HINSTANCE resources, WCHAR* out, int capacity, LPCWSTR source, int access_key_id, int suffix_id,
                      LPCWSTR value)
{
    if (resources == nullptr || out == nullptr || capacity <= 0)
        return false;
    out[0] = 0;
    const std::u16string access = load_part(resources, access_key_id), suffix = load_part(resources, suffix_id),
                         marker = load_part(resources, PG_STR_ACCESS_KEY_MARKER);
    std::u16string label = source != nullptr ? source : u"";
    bool marked = false;
    // Only the marker's first character counts. With a marker of "&", the access string "(&N)"
    // gives the key n: the source "Number" becomes "&Number", while "Zoom" has no n and ends up as
    // "Zoom(&N)".
    const std::size_t at = marker.empty() ? std::u16string::npos : access.find(marker[0]);
    // A marker at the very end has no key after it; nothing is marked then and the access string
    // is appended whole.
    if (at != std::u16string::npos && at + 1 < access.size()) {
        const WCHAR key = lower(access[at + 1]);
        for (std::size_t i = 0; i < label.size(); ++i)
            if (lower(label[i]) == key) {
                label.insert(i, 1, u'&');
                marked = true;
                break;
            }
    }
    // The value joins after the search, so a letter in it can never take the "&".
    if (value != nullptr)
        label += value;
    if (!marked)
        label += access;
    label += suffix;
    // Equality fails too, since the terminator needs a place: a capacity of 10 holds 9 characters.
    if (label.size() >= static_cast<std::size_t>(capacity))
        return false;
    label.copy(out, label.size());
    out[label.size()] = 0;
    return true;
}

bool ResourceValueText(HINSTANCE resources, WCHAR* out, int capacity, int string_id, int access_key_id, int suffix_id,
                       LPCWSTR value)
{
    // Emptied here as well, because the returns below come before ComposeValueText could do it.
    if (out != nullptr && capacity > 0)
        out[0] = 0;
    WCHAR source[kSourceChars] = {};
    if (resources == nullptr || string_id == PG_NO_STRING || string_id < 0 ||
        LoadStringW(resources, static_cast<UINT>(string_id), source, kSourceChars) <= 0)
        return false;
    return ComposeValueText(resources, out, capacity, source, access_key_id, suffix_id, value);
}

bool ModelValueText(HWND page, WCHAR* out, int capacity, WORD func_id, int access_key_id, int suffix_id,
                    LPCWSTR value)
{
    if (out != nullptr && capacity > 0)
        out[0] = 0;
    const SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->model == nullptr)
        return false;
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    WORD type = 0, count = 0, status = 0;
    if (!ddd_GetSettingRecord(state->model, func_id, &type, &count, &name, &record, &status) || record == nullptr)
        return false;
    // The label is built in `out` before the record goes, so `name` is not used after the free,
    // which happens whether or not composing worked.
    const bool composed = ComposeValueText(GetResourceInstance(), out, capacity, name, access_key_id, suffix_id, value);
    ddd_FreeRecord(record);
    return composed;
}
