// The context's form list: the model's papers matched to the spooler's forms, then user forms.
#include <cstdlib>

#include "driver_core/ddd_context.h"
#include "driver_core/dme_config.h"

struct FormList {
    WORD model_count;
    WORD user_count;
    void* entries;
};

void dme_FreeFormList(DddContext* context)
{
    if (!context || !context->forms)
        return;
    std::free(context->forms->entries);
    std::free(context->forms);
    context->forms = nullptr;
}
