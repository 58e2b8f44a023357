// CResourceLoader: the language from the registry, and lookups in exactly that language.
#include "setting_utility/shell/resource_loader.h"

#include <cstring>

#include "platform/mfc/afx_app.h"
#include "platform/win32/code_page.h"
#include "platform/win32/resource.h"
#include "setting_utility/shell/registry_key.h"
#include "setting_utility/shell/utility_app.h"
#include "setting_utility/shell/utility_ids.h"

namespace {

// Character sets and their code pages, in the order the language table names them.
struct CharsetCodePage {
    BYTE charset;
    UINT code_page;
};
// `charset_index` and the fallback 3 in LoadNarrowString are positions in this table, so inserting
// or reordering rows changes their meaning. Row 3 is code page 1252.
static const CharsetCodePage kCharsets[] = {
    {1, 0},     {2, 0},     {255, 0},   {0, 1252},  {204, 1251}, {238, 1250}, {161, 1253}, {162, 1254},
    {186, 1257}, {177, 1255}, {178, 1256}, {128, 932}, {129, 949}, {134, 936}, {136, 950},
};

// The user-interface languages, searched in order.
struct UiLanguage {
    LANGID language;
    int charset_index;  // into kCharsets
    const char16_t* help_file;
};
// Row 0 also supplies HelpFileName's answer for a language not listed here.
static const UiLanguage kLanguages[] = {
    {1033, 3, u"K731409.CHM"},
    {1041, 3, u"K731411.CHM"},
};

const UiLanguage* find_language(LANGID language)
{
    for (const UiLanguage& row : kLanguages)
        if (row.language == language)
            return &row;
    return nullptr;
}

constexpr LANGID kDefaultLanguage = 1033;

// "LangID" of a key, when it opens and holds one.
bool read_language_value(LPCWSTR key_path, DWORD* value, bool* key_opened)
{
    CRegistryKey key;
    *key_opened = key.Open(HKEY_LOCAL_MACHINE, key_path, KEY_READ) == ERROR_SUCCESS;
    // `key_opened` lets ReadUiLanguage tell a key that does not open from one that opens without
    // the value.
    return *key_opened && key.ReadDword(value, u"LangID") == ERROR_SUCCESS;
}

// Our resource container keeps each string as an item of its own, so the string's block is
// the string itself.
const WCHAR* find_string(UINT id, WORD language, int* length)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id), language);
    if (found == nullptr)
        return nullptr;
    // The pointer leads into the module's resource data and no terminator is added, so callers
    // must go by `length`: an item of 10 bytes gives 5 characters.
    const auto* text = static_cast<const WCHAR*>(LockResource(LoadResource(module, found)));
    *length = static_cast<int>(SizeofResource(module, found) / sizeof(WCHAR));
    return text;
}

}  // namespace

LANGID ReadUiLanguage(LPCWSTR driver_name)
{
    CString model_key;
    model_key.Format(utility::kModelKeyFormat, driver_name != nullptr ? driver_name : u"");
    DWORD value = 0;
    bool opened = false;
    if (!read_language_value(model_key, &value, &opened)) {
        // A driver key that does not open ends the search at once; the status monitor's key is
        // tried only when the driver's key opened but gave no value.
        if (!opened)
            return kDefaultLanguage;
        if (!read_language_value(utility::kStatusMonitorKey, &value, &opened))
            return kDefaultLanguage;
    }
    // Only the low word names the language: 0x00010411 gives 0x0411, which is 1041.
    const LANGID language = static_cast<LANGID>(value & 0xFFFF);
    if (language == 0 || find_language(language) == nullptr)
        return kDefaultLanguage;
    return language;
}

LPCWSTR HelpFileName(LANGID language)
{
    const UiLanguage* row = find_language(language);
    return row != nullptr ? row->help_file : kLanguages[0].help_file;
}

CResourceLoader::CResourceLoader()
{
    // The cast gives null when there is no application object or it is of another class; the
    // lookup then runs with an empty driver name.
    auto* app = dynamic_cast<CUtilityApp*>(AfxGetApp());
    language_ = ReadUiLanguage(app != nullptr ? static_cast<LPCWSTR>(app->m_strDriverName) : u"");
}

CResourceLoader::CResourceLoader(LPCWSTR driver_name) : language_(ReadUiLanguage(driver_name)) {}

int CResourceLoader::LoadString(UINT id, LPWSTR buffer, int buffer_bytes, WORD language) const
{
    if (buffer == nullptr || buffer_bytes <= 0)
        return 0;
    // Zeroing the whole buffer also supplies the terminator, which the copy below does not write.
    std::memset(buffer, 0, static_cast<std::size_t>(buffer_bytes));
    int length = 0;
    const WCHAR* text = find_string(id, language == kOwnLanguage ? language_ : language, &length);
    // The room check counts the terminator: 5 characters need 12 bytes, so a buffer of 10 gives 0
    // instead of a cut text.
    if (text == nullptr || length == 0 || (length + 1) * static_cast<int>(sizeof(WCHAR)) > buffer_bytes)
        return 0;
    std::memcpy(buffer, text, static_cast<std::size_t>(length) * sizeof(WCHAR));
    return length;
}

int CResourceLoader::LoadNarrowString(UINT id, LPSTR buffer, int buffer_bytes, WORD language) const
{
    if (buffer == nullptr || buffer_bytes <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(buffer_bytes));
    const LANGID chosen = language == kOwnLanguage ? language_ : language;
    int length = 0;
    const WCHAR* text = find_string(id, chosen, &length);
    if (text == nullptr || length == 0 || length >= buffer_bytes)
        return 0;
    const UiLanguage* row = find_language(chosen);
    // A language outside the table is converted with row 3, the same row both listed languages
    // use.
    const UINT code_page = kCharsets[row != nullptr ? row->charset_index : 3].code_page;
    // The conversion gets one byte less than the limit, keeping room for the terminator. It fails
    // rather than cutting the text, so 256 characters give 0 even in a larger buffer.
    const int limit = buffer_bytes < 256 ? buffer_bytes : 256;
    const int written = WideCharToMultiByte(code_page, 0, text, length, buffer, limit - 1, nullptr, nullptr);
    if (written <= 0) {
        // A failed conversion may already have written part of the text, so the buffer is emptied
        // again.
        std::memset(buffer, 0, static_cast<std::size_t>(buffer_bytes));
        return 0;
    }
    // With an explicit source length, WideCharToMultiByte adds no terminator of its own.
    buffer[written] = 0;
    return written;
}

CString CResourceLoader::Text(UINT id) const
{
    // Room for 1023 characters and the terminator; a longer string comes back empty. LoadString's
    // result can be ignored because a failure leaves the buffer zeroed.
    WCHAR buffer[1024];
    LoadString(id, buffer, sizeof buffer);
    return CString(buffer);
}

LPCDLGTEMPLATEW CResourceLoader::LoadDialogTemplate(UINT id) const
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), language_);
    if (found == nullptr)
        return nullptr;
    // The template stays in the module's resource data, so the caller does not free it.
    return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found)));
}
