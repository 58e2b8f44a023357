// The locale service table of the model-data defaults; the built-in table reads no locale, the
// runtime table the user's.
#include "driver_core/model/ddd_locale.h"

#include <atomic>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_messages.h"

// Keeps the table of locale functions that the model defaults consult, behind one atomic pointer.
// It starts at stubs whose answers leave the stored defaults unchanged, until
// rt_InstallLocaleServices switches to the runtime functions. The table is not copied, so an
// installed one must outlive its use. Null selects the stubs, so readers never get a null table.
static WORD ddd_no_letter_region(int) { return 2; }
static BYTE ddd_no_country_class(int) { return 254; }
static BYTE ddd_no_country_flag() { return 254; }
static int ddd_no_ui_language(DWORD*) { return 0; }

static const DddLocaleServices ddd_builtin_locale = {ddd_no_letter_region, ddd_no_country_class,
                                                     ddd_no_country_flag, ddd_no_ui_language};
static const DddLocaleServices ddd_runtime_locale = {IsLetterRegion, GetCountryClass, GetCountryFlag, GetUiLanguage};
static std::atomic<const DddLocaleServices*> ddd_locale{&ddd_builtin_locale};

void ddd_SetLocaleServices(const DddLocaleServices* services)
{
    ddd_locale.store(services ? services : &ddd_builtin_locale);
}

const DddLocaleServices* ddd_GetLocaleServices()
{
    return ddd_locale.load();
}

void rt_InstallLocaleServices()
{
    ddd_SetLocaleServices(&ddd_runtime_locale);
}
