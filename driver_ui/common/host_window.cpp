// Who hosts an open property sheet: the window titles that tell the system's printing
// preferences, an application's own dialog, or another host apart.
#include "driver_ui/common/host_window.h"

#include <string>
#include <string_view>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_ui/common/activation.h"
#include "platform/ui/window.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"
#include "platform/win32/wsprintf.h"

namespace {

constexpr UINT kDriverSheetTitle = 751;     // resource module: the title of the driver's own sheet
constexpr UINT kPrintUiTitle = 15380;       // the system printer interface: its printing-preferences title
constexpr DWORD kTitleChars = 260;
constexpr DWORD kSheetKindPreferences = 0x10;  // the sheet was opened as printing preferences

// The titles the system's printing-preferences dialog carries in various languages, in the
// order they are tried. Compared case-sensitively, as substrings.
const WCHAR* const kPrintingPreferencesTitles[] = {
    u"印刷設定",
    u"Printing Preferences",
    u"打印首选项",
    u"列印喜好設定",
    u"인쇄 기본 설정",
    u"Voorkeursinstellingen",
    u"Options d'impression",
    u"Druckeinstellungen",
    u"Preferenze stampa",
    u"Preferências de impressão",
    u"Preferencias de impresión",
    u"utskriftsinställningar",
    u"Utskriftsinnstillinger",
    u"Udskriftsindstillinger",
    u"Tulostusmääritykset",
    u"Настройка печати",
    u"Preferencje drukowania",
    u"nyomtatási beállításai",
    u"Preferinţe imprimare",
    u"Předvolby tisku",
    u"Προτιμήσεις εκτύπωσης",
    u"Yazdırma Tercihleri",
    u"تفضيلات الطباعة",
    u"העדפות הדפסה",
    u"Nyomtatási beállítások",
    u"\u200F\u200Fانخفاض مسحوق الحبر",
    u"Préférences de l'impression",
    u"Utskriftsinställningar för",
    u"utskriftsinnstillinger",
    u"Настройки друку",
    nullptr,
};

std::u16string window_title(HWND window)
{
    WCHAR title[kTitleChars + 1] = {};
    GetWindowTextW(window, title, kTitleChars + 1);
    return title;
}

// The file name of the module behind an instance, without its directory and extension.
std::u16string module_stem(HINSTANCE instance)
{
    WCHAR path[MAX_PATH] = {};
    if (GetModuleFileNameW(instance, path, MAX_PATH) == 0)
        return {};
    std::u16string name = path;
    const std::size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos)
        name.erase(dot);
    return name;
}

// The language id of the registry value: hexadecimal digits up to the first other character.
unsigned hex_value(const WCHAR* text)
{
    unsigned value = 0;
    for (; *text != 0; ++text) {
        const WCHAR c = *text;
        const int digit = (c >= u'0' && c <= u'9') ? c - u'0'
                          : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : -1;
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return value & 0xFFFF;
}

}  // namespace

const WCHAR* const* PrintingPreferencesTitles()
{
    return kPrintingPreferencesTitles;
}

bool TitleContainsPattern(const WCHAR* title, const WCHAR* pattern, const WCHAR* printer_name)
{
    // An empty pattern (a text that could not be read) would be found in every title.
    if (title == nullptr || pattern == nullptr || pattern[0] == 0)
        return false;
    const std::u16string_view text(title), wanted(pattern);
    const std::size_t first = text.find(wanted);
    if (first == std::u16string_view::npos)
        return false;
    // Words the printer's own name brings into the title do not count: they must come again.
    if (printer_name != nullptr && std::u16string_view(printer_name).find(wanted) != std::u16string_view::npos)
        return text.find(wanted, first + wanted.size()) != std::u16string_view::npos;
    return true;
}

BOOL LoadPrintUiTitle(WCHAR* buffer, DWORD chars)
{
    if (buffer == nullptr || chars == 0)
        return FALSE;
    WCHAR language[kTitleChars + 1] = {};
    bool fallback = false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0, bytes = kTitleChars * sizeof(WCHAR);
        fallback = RegQueryValueExW(key, u"MultiUILanguageID", nullptr, &type, reinterpret_cast<BYTE*>(language),
                                    &bytes) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    WCHAR path[2 * MAX_PATH] = {};
    if (fallback) {
        WCHAR windows[MAX_PATH] = {}, file[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        const unsigned id = hex_value(language);
        wsprintfW(path, u"%s\\MUI\\Fallback\\%04x\\", windows, id);
        wsprintfW(file, u"%s.mui", u"printui.dll");
        lstrcpynW(path + lstrlenW(path), file, MAX_PATH);
    } else {
        GetSystemDirectoryW(path, MAX_PATH);
        lstrcpynW(path + lstrlenW(path), u"\\printui.dll", MAX_PATH);
    }
    WCHAR title[kTitleChars + 1] = {};
    {
        ModuleActivation activation;
        HMODULE printui = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (printui == nullptr)
            return FALSE;
        LoadStringW(printui, kPrintUiTitle, title, kTitleChars + 1);
        FreeLibrary(printui);
    }
    lstrcpynW(buffer, title, static_cast<int>(chars));
    return TRUE;
}

WORD ClassifyHostWindow(HWND window, const WCHAR* printer_name, DWORD kind_flags)
{
    // Up the parent-or-owner chain: the title kept is that of the window just below the top.
    std::u16string title;
    HWND top = window;
    for (HWND w = window; w != nullptr;) {
        HWND parent = GetParent(w);
        if (parent == nullptr) {
            top = w;
            break;
        }
        title = window_title(w);
        w = parent;
    }
    if (!IsXPOrLater()) {
        if (top == nullptr)
            return HOST_NOT_PREFERENCES;
        const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
        if (module_stem(instance) != u"SHELL32")
            return HOST_NOT_PREFERENCES;
    } else if (!(kind_flags & kSheetKindPreferences)) {
        return HOST_NOT_PREFERENCES;
    }
    WCHAR pattern[kTitleChars + 1] = {};
    LoadStringW(GetResourceInstance(), kDriverSheetTitle, pattern, kTitleChars + 1);
    if (TitleContainsPattern(title.c_str(), pattern, printer_name))
        return HOST_DRIVER_TITLE;
    for (const WCHAR* const* t = kPrintingPreferencesTitles; *t != nullptr; ++t)
        if (TitleContainsPattern(title.c_str(), *t, printer_name))
            return HOST_PREFERENCES_TITLE;
    WCHAR system_title[kTitleChars + 1] = {};
    if (LoadPrintUiTitle(system_title, kTitleChars + 1) &&
        TitleContainsPattern(title.c_str(), system_title, printer_name))
        return HOST_PRINTUI_TITLE;
    return HOST_UNMATCHED;
}
