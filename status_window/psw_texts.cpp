// Texts and dialog templates in the window's display language, the language rule and help files.
#include <cstdio>
#include <cstring>

#include "status_window/psw_context.h"
#include "platform/win32/file_io.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wsprintf.h"

namespace {

// The supported display languages: id, primary language, sub-language.
struct SupportedLanguage {
    // Zero marks the end of the list and is also the answer for an unsupported language, so no
    // real entry may use it.
    WORD id;
    WORD primary;
    WORD sub;
};
// The last entry, with id 0, stops the search in supported() and has to stay last.
static const SupportedLanguage kLanguages[] = {
    {kLanguageEnglish, 0x09, 0x01},
    {kLanguageJapanese, 0x11, 0x01},
    {0, 0, 0},
};

struct HelpStem {
    WORD language;
    const WCHAR* stem;
};
// The first entry is also the default stem when the window's language has none of its own.
static const HelpStem kHelpStems[] = {
    {kLanguageEnglish, u"K604409"},
    {kLanguageJapanese, u"K604411"},
};

// Holds the global "LangID"; each printer has a key of its own below it, under "Printers".
constexpr WCHAR kMonitorKey[] = u"Software\\QUARN_P2\\Status Monitor";

// The supported language a language id names (low 10 bits primary, upper 6 the sub-language).
WORD supported(DWORD language)
{
    // Both parts must match: 0x0409 splits into primary 9 and sub-language 1 and is English, while
    // 0x0809 has sub-language 2 and gives 0, which the callers turn into English.
    for (const SupportedLanguage* l = kLanguages; l->id != 0; ++l)
        if ((language & 0x3FF) == l->primary && ((language >> 10) & 0x3F) == l->sub)
            return l->id;
    return 0;
}

bool read_language(HKEY key, DWORD* language)
{
    DWORD type = 0, size = sizeof *language;
    // The type is tested only after a successful read. A value longer than four bytes fails the
    // read, and on false the caller must ignore the number.
    return RegQueryValueExW(key, u"LangID", nullptr, &type, reinterpret_cast<BYTE*>(language), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD;
}

// Builds the printer's registry path from its ANSI driver name. The result is cut to capacity - 1
// characters and terminated, so capacity must be at least 1.
void driver_key(const char* driver, WCHAR* out, std::size_t capacity)
{
    WCHAR wide_driver[68] = {};
    MultiByteToWideChar(CP_ACP, 0, driver, -1, wide_driver, 68);
    // A name too long for the buffer can leave it without a terminator, which the string built
    // next relies on.
    wide_driver[67] = 0;
    std::u16string path = std::u16string(kMonitorKey) + u"\\Printers\\" + wide_driver;
    path.resize(std::min(path.size(), capacity - 1));
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
}

// Tests by opening for reading, so a file that exists but can't be opened counts as absent.
bool file_exists(const std::u16string& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

}  // namespace

// Each string is a resource of its own under its id, holding bare characters, and not one of the
// blocks of sixteen that LoadStringW expects. Returns the characters copied without the
// terminator; a missing string gives 0 and an empty buffer.
int LoadTextInLanguage(WORD language, UINT id, WCHAR* buffer, int capacity)
{
    if (buffer == nullptr || capacity <= 0)
        return 0;
    buffer[0] = 0;
    HMODULE module = StatusWindowModule();
    HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id), language);
    if (found == nullptr)
        return 0;
    const auto* text = static_cast<const WCHAR*>(LockResource(LoadResource(module, found)));
    const int length = static_cast<int>(SizeofResource(module, found) / sizeof(WCHAR));
    // Leaves room for the terminator: 300 characters into a buffer of 256 copy 255.
    const int copied = length < capacity ? length : capacity - 1;
    if (text != nullptr && copied > 0)
        std::memcpy(buffer, text, static_cast<std::size_t>(copied) * sizeof(WCHAR));
    buffer[copied > 0 ? copied : 0] = 0;
    return copied > 0 ? copied : 0;
}

// Creates a modeless dialog from the template in the given language, or returns null if there is
// none; param reaches the procedure with WM_INITDIALOG.
HWND CreateDialogInLanguage(WORD language, int id, HWND parent, DLGPROC procedure, LPARAM param)
{
    HMODULE module = StatusWindowModule();
    HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), language);
    if (found == nullptr)
        return nullptr;
    const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
    return CreateDialogIndirectParamW(module, dialog, parent, procedure, param);
}

WORD PickGlobalLanguage()
{
    HKEY key = nullptr;
    // Without the key the answer is English at once; the system's language is asked only when the
    // key exists but has no usable "LangID".
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return kLanguageEnglish;
    DWORD language = 0;
    const bool stored = read_language(key, &language);
    RegCloseKey(key);
    if (!stored) {
        // The user's interface language, looked up by name as older systems lack it.
        using UiLanguage = LANGID (*)();
        HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
        auto ui_language = win32::proc_as<UiLanguage>(GetProcAddress(kernel, "GetUserDefaultUILanguage"));
        language = ui_language != nullptr ? ui_language() : GetSystemDefaultLangID();
    }
    const WORD picked = supported(language);
    return picked != 0 ? picked : kLanguageEnglish;
}

// The printer's own setting comes first and the global one only if it is absent. A stored but
// unsupported language ends as English without trying the global setting.
WORD PickLanguage(const char* driver)
{
    WCHAR path[400];
    driver_key(driver, path, 400);
    HKEY key = nullptr;
    DWORD language = 0;
    bool stored = false;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        stored = read_language(key, &language);
        RegCloseKey(key);
    }
    if (!stored)
        return PickGlobalLanguage();
    const WORD picked = supported(language);
    return picked != 0 ? picked : kLanguageEnglish;
}

bool FindHelpFile(StatusWindowContext* context)
{
    // The old path goes first, so each failure below leaves help_path null and not a stale name.
    delete[] context->help_path;
    context->help_path = nullptr;
    WCHAR path[400];
    driver_key(context->driver, path, 400);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    WCHAR folder[261] = {};
    // 520 bytes fill at most 260 of the 261 characters, which keeps the last one for the
    // terminator.
    DWORD type = 0, size = 520;
    const bool read = RegQueryValueExW(key, u"HELPPATH", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    if (!read)
        return false;
    folder[260] = 0;
    const WCHAR* stem = kHelpStems[0].stem;
    for (const HelpStem& s : kHelpStems)
        if (s.language == context->language)
            stem = s.stem;
    // The .CHM file wins if both exist. The name is joined without a separator, so "HELPPATH" must
    // end with one.
    for (const WCHAR* extension : {u".CHM", u".HLP"}) {
        const std::u16string candidate = std::u16string(folder) + stem + extension;
        if (file_exists(candidate)) {
            // The context owns this array; the next call releases it with delete[].
            context->help_path = new WCHAR[candidate.size() + 1];
            std::memcpy(context->help_path, candidate.c_str(), (candidate.size() + 1) * sizeof(WCHAR));
            return true;
        }
    }
    return false;
}

// The caption string is a format that takes the printer's name, so the language and the printer
// must be set before the call.
void SetCaption(StatusWindowContext* context)
{
    WCHAR format[128], caption[400];
    LoadTextInLanguage(context->language, kStringCaption, format, 128);
    wsprintfW(caption, format, context->printer);
    SetWindowTextW(context->main, caption);
}
