// Demo step: our printer's model data as the driver sees it, with its configuration overrides.
#include <cstdio>
#include <cstdlib>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_resource.h"
#include "driver_core/model/dme_config.h"
#include "platform/win32/wide_string.h"

// A null string becomes "-", so callers can print names that were not found. The result is a
// temporary: its c_str() holds only until the end of the printf call it is written in.
static std::string text(const WCHAR* s)
{
    return s ? win32::wide_to_utf8(s) : std::string("-");
}

int main()
{
    // No separator is added, so the directory has to end with one already.
    std::u16string path = ddd_GetModuleDirectory() + u"DVC5200.DDD";
    DddContext* context = ddd_OpenContextForFile(path.c_str());
    if (!context) {
        std::fprintf(stderr, "cannot open %s\n", win32::wide_to_utf8(path).c_str());
        return 1;
    }
    WORD status = 0;
    WCHAR* model = ddd_GetModelName(context, &status);
    std::printf("model: %s (class %u, data format %u, base file %s)\n", text(model).c_str(),
                ddd_GetModelClass(&context->primary), context->primary.format_version,
                context->base.loaded ? "chained" : "none");
    std::free(model);

    WORD count = 0;
    DddRecord* setting = nullptr;
    const WCHAR* name = nullptr;
    if (ddd_GetSettingRecord(context, 8, nullptr, &count, &name, &setting, &status)) {
        std::printf("%s: %u papers\n", text(name).c_str(), count);
        // Options are numbered from 1, so the loop runs up to and including count.
        for (WORD i = 1; i <= count; ++i) {
            DddValueRecord* option = nullptr;
            if (!ddd_GetOptionItem(context, 8, i, &option, &status))
                continue;
            DddPair a{}, b{};
            // The size is looked up by the option's value, not its index i. Sizes are in tenths of
            // a millimetre: a width of 2100 prints as 210.0.
            if (ddd_GetPaperSizes(context, 8, option->value, &a, &b, &status))
                std::printf("  %-14s %5.1f x %5.1f mm\n", text(option->name).c_str(), a.width / 10.0, a.height / 10.0);
            ddd_FreeValueRecord(option);
        }
        ddd_FreeRecord(setting);
    }
    // Both value and default_name start afresh for each setting, so a failed lookup leaves a null
    // that free() accepts.
    for (WORD func : {WORD(16), WORD(270), WORD(20)}) {
        ULONG_PTR value = 0;
        WORD type = 0;
        WCHAR* default_name = nullptr;
        if (ddd_GetDefaultValue(context, func, &value, &type, &status)) {
            // The result is not checked: if no text is found, default_name stays null and prints
            // as "-".
            ddd_GetValueText(&context->primary, &context->base, func, &value, &default_name);
            std::printf("setting %u: default %lu (%s)", func, static_cast<unsigned long>(value), text(default_name).c_str());
            WORD flags = 0;
            if (dme_FindOverride(func, context->overrides, &flags))
                std::printf(", configured with flags 0x%x", flags);
            std::printf("\n");
        }
        std::free(default_name);
    }
    WCHAR* engine = nullptr;
    if (ddd_GetFileName(&context->primary, 12, &engine) == DDD_OK)
        std::printf("rendering engine: %s\n", text(engine).c_str());
    // Freed outside the condition, since free() does nothing with a null pointer.
    std::free(engine);
    WCHAR* key = nullptr;
    if (ddd_GetRegistryKeyName(&context->primary, 0, &key) == DDD_OK)
        std::printf("registry base key: %s\n", text(key).c_str());
    std::free(key);
    std::printf("form database: %s\n", dme_IsFormDbMode(context->dme) ? "on" : "off");
    // Closed last, because the calls above read the context's primary, base, overrides and dme
    // members.
    ddd_CloseContext(context);
    return 0;
}
