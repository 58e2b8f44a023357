// The model's flag words from the info block, and flag tests by number or mask.
#include "driver_core/model/model_flags.h"

#include "driver_core/base/runtime_locks.h"
#include "driver_core/model/ddd_context.h"
#include "outside/entry_prompt/entry_prompt.h"

namespace {

// Word 0 is info item 26; words 1 and 2 are info item 39, in files of data format 0x1600 on.
void read_flag_words(DddImage* primary, DWORD words[3])
{
    // The words are filled in place, so the order matters: words 1 and 2 are zeroed before the
    // format test. A null image or an older format then reads flags 32 to 95 as clear.
    words[0] = ddd_GetInfoValue(primary, 26, 4, 0);
    words[1] = words[2] = 0;
    if (primary && primary->format_version >= 0x1600) {
        words[1] = ddd_GetInfoValue(primary, 39, 4, 0);
        words[2] = ddd_GetInfoValue(primary, 39, 4, 1);
    }
}

}  // namespace

int ddd_GetModelFlags(DddContext* context, DWORD words[3])
{
    if (context == nullptr || words == nullptr)
        return 0;
    read_flag_words(&context->primary, words);
    return 1;
}

int ddd_TestModelFlag(const DWORD words[3], DWORD flag)
{
    if (words == nullptr)
        return 0;
    // With the upper half all ones the low half is a flag number: 0xFFFF0000 + 43 gives n = 43,
    // word 1, bit 11. The limit of 95 keeps the index inside the three words.
    if ((flag & 0xFFFF0000u) == 0xFFFF0000u) {
        const DWORD n = flag & 0xFFFF;
        if (n > 95)
            return 0;
        return (words[n / 32] >> (n % 32)) & 1;
    }
    // One matching bit is enough; the mask need not be covered in full.
    return (words[0] & flag) != 0 ? 1 : 0;
}

BOOL ddd_ImageHasModelFlag(DddImage* primary, DWORD flag)
{
    DWORD words[3];
    read_flag_words(primary, words);
    return ddd_TestModelFlag(words, flag);
}

BOOL ddd_HasModelFlag(DddContext* context, DWORD flag)
{
    return context ? ddd_ImageHasModelFlag(&context->primary, flag) : FALSE;
}

int ProbeComFeature(DddContext* context, int* installed)
{
    if (context == nullptr || installed == nullptr)
        return 0;
    *installed = 0;
    if (rt_GetModuleKind() == RT_MODULE_RENDERING || !ddd_HasModelFlag(context, kFlagEntryComponent))
        return 1;
    // S_FALSE, for a thread already initialised, counts as success and must be balanced too. After
    // a failure creation is still tried, but CoUninitialize is skipped.
    const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    IUnknown* component = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_EntryPrompt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                   IID_EntryPrompt, reinterpret_cast<void**>(&component))) &&
        component) {
        // The object must be released before COM is shut down below.
        component->lpVtbl->Release(component);
        *installed = 1;
    }
    if (initialised)
        CoUninitialize();
    return 1;
}
