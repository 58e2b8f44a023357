// K731ZZZ: the setting utility's program. Its command line is what follows the program's
// name, as Windows gives it.
#include "platform/win32/module.h"
#include "platform/win32/wide_string.h"
#include "setting_utility/shell/utility_app.h"

int main(int argc, char** argv)
{
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += u' ';
        line += win32::utf8_to_wide(argv[i]);
    }
    HMODULE resources = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&UtilityMain), &resources);
    return UtilityMain(resources, line.c_str());
}
