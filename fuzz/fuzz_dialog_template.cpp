// Fuzzes the dialog template reader: any bytes are refused or read whole, and what is read
// writes back to the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ui::DialogTemplate dialog;
    if (!ui::dialog_template_parse(data, size, dialog))
        return 0;
    // The format has one spelling of each template, so a read template is its bytes again.
    const std::vector<BYTE> again = ui::dialog_template_build(dialog);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        __builtin_trap();
    // The indirect dialog functions walk a template from its own counts to the same end.
    if (ui::dialog_template_measure(data) != size)
        __builtin_trap();
    for (const ui::DialogControlTemplate& control : dialog.controls)
        if (control.class_name.empty())
            __builtin_trap();
    return 0;
}
