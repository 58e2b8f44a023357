// CResourceLoader: texts and dialog templates of the setting utility in its user-interface
// language, 1033 or 1041, chosen from the status monitor's keys each time a loader is made.
#pragma once

#include "platform/mfc/afx_string.h"
#include "platform/ui/dialog.h"
#include "platform/win32/system_info.h"

// The language of the driver's status-monitor key ("LangID"), else of the status monitor's
// own key when the driver's key holds none; 1033 for a missing key or value, a value whose
// low 16 bits are 0 or a language the utility does not have.
LANGID ReadUiLanguage(LPCWSTR driver_name);

// The help file of the language: "K731411.CHM" for 1041, "K731409.CHM" for any other.
LPCWSTR HelpFileName(LANGID language);

class CResourceLoader {
public:
    // The language of the application's current driver.
    CResourceLoader();
    explicit CResourceLoader(LPCWSTR driver_name);
    virtual ~CResourceLoader() = default;

    static constexpr WORD kOwnLanguage = 0xFFFF;

    // The string of exactly that language (the loader's for kOwnLanguage), no fallback: the
    // buffer is zeroed first; a missing or empty string, or one that needs more than
    // `buffer_bytes` with its terminator, gives 0 and an empty buffer.
    int LoadString(UINT id, LPWSTR buffer, int buffer_bytes, WORD language = kOwnLanguage) const;
    // The same in the language's character set (code page 1252), at most 256 bytes; a string
    // of `buffer_bytes` characters or more gives 0.
    int LoadNarrowString(UINT id, LPSTR buffer, int buffer_bytes, WORD language = kOwnLanguage) const;
    // The string as a CString ("" when missing), for the callers that only show it.
    CString Text(UINT id) const;
    // The template in the loader's language, or null.
    LPCDLGTEMPLATEW LoadDialogTemplate(UINT id) const;
    LANGID GetLanguage() const { return language_; }

private:
    LANGID language_ = 1033;
};
