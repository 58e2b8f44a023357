// The locale answers that the locale-dependent defaults of the model data depend on.
#pragma once

#include "platform/win32/types.h"

// A service table installed by the module's attach; tests install their own.
struct DddLocaleServices {
    WORD (*is_letter_region)(int enabled);  // 1 letter region, 2 not
    BYTE (*country_class)(int collapsed);   // 254 when the locale cannot be read
    BYTE (*country_flag)();                 // 254 when the locale cannot be read
    int (*ui_language)(DWORD* language);    // 1 with the language id, 0 when it cannot be read
};

// Installs a table (null restores the built-in one, which reads no locale).
void ddd_SetLocaleServices(const DddLocaleServices* services);
const DddLocaleServices* ddd_GetLocaleServices();
// Makes the model-data queries use the runtime services' answers, which read the user's locale.
void rt_InstallLocaleServices();
