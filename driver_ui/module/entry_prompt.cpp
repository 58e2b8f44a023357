// The print-time entry at STARTDOC: the job-owner check, and the entries asked through the
// installed component or the entry dialog.
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/activation.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/doc_events.h"
#include "driver_ui/module/entry_texts.h"
#include "driver_ui/pages/entry/entry_dialog.h"
#include "outside/entry_prompt/entry_prompt.h"
#include "platform/ui/window.h"
#include "platform/win32/resource.h"
#include "settings_items/user_setting_info.h"

namespace {

// Decides at the start of a document whether the user must still supply something, and collects
// it. CheckJobUserId refuses two job types without a user name; PromptJobEntry gets the entries
// through a COM component or the entry dialog and leaves them in the caller's DEVMODE and settings
// block. In both, 1 lets the document go on and -1 ends it. The dialog stands in only when the
// component is switched off or not installed, not when its prompt fails.
constexpr UINT kStrUserIdMissing = 9328;
constexpr UINT kStrUserIdCaption = 6;
// The three fields: their names, first texts and second texts.
constexpr UINT kStrFieldNames[3] = {9263, 9264, 9265};
constexpr UINT kStrFieldFirst[3] = {9267, 9268, 9269};
constexpr UINT kStrFieldSecond[3] = {9270, 9271, 9272};

std::u16string resource_text(UINT id)
{
    // Zeroed with room for 256 characters and the terminator, so a missing module or string gives
    // an empty text.
    WCHAR text[257] = {};
    HINSTANCE resources = GetResourceInstance();
    if (resources)
        LoadStringW(resources, id, text, 257);
    return text;
}

// The volatile pointer keeps the compiler from dropping these writes as useless just before the
// memory is freed.
void wipe(std::vector<BYTE>& bytes)
{
    volatile BYTE* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

// COM for one prompt: initialised and uninitialised around it.
class ComScope {
public:
    // S_FALSE, for a thread that already has COM, counts as success and needs its own
    // CoUninitialize; a failed call must not be paired with one.
    ComScope() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComScope()
    {
        if (initialised_)
            CoUninitialize();
    }
    // A copy would uninitialise COM a second time.
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

int ComJobEntry(HWND parent, BYTE* devmode, BYTE* settings, DddContext* model)
{
    // Declared first so that COM outlives the prompt, which is released before this scope ends.
    ComScope com;
    IEntryPrompt* prompt = nullptr;
    if (FAILED(CoCreateInstance(CLSID_EntryPrompt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_EntryPrompt, reinterpret_cast<void**>(&prompt))) ||
        !prompt)
        return -1;
    HINSTANCE resources = GetResourceInstance();
    std::string names[3], first[3], second[3], specs[3];
    // After the first failure each later step is skipped, yet control still reaches the wipe and
    // the Release at the end.
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i)
        ok = LoadAnsiResourceString(resources, kStrFieldNames[i], &names[i]) &&
             LoadAnsiResourceString(resources, kStrFieldFirst[i], &first[i]) &&
             LoadAnsiResourceString(resources, kStrFieldSecond[i], &second[i]);
    ok = ok && BuildInputSpec(resources, {9235, 9220, 9221}, {9222}, &specs[0]) &&
         BuildInputSpec(resources, {9235, 9220}, {9233}, &specs[1]);
    // The second and third fields share one input specification; only the first has its own.
    specs[2] = specs[1];
    // The fields are defined under their names first, because ShowPrompt refers to them by those
    // names.
    for (int i = 0; i < 3 && ok; ++i)
        ok = SUCCEEDED(prompt->lpVtbl->DefineField(prompt, names[i].c_str(),
                                                   BuildTripleString(specs[i], first[i], second[i]).c_str()));
    std::vector<BYTE> answer(kEntryAnswerBytes, 0);
    if (ok) {
        const std::string field_names = BuildTripleString(names[0], names[1], names[2]);
        ok = SUCCEEDED(prompt->lpVtbl->ShowPrompt(prompt, parent, field_names.c_str(),
                                                  reinterpret_cast<char*>(answer.data())));
    }
    ok = ok && ParseEntryResult(reinterpret_cast<const char*>(answer.data()), kEntryAnswerBytes, devmode, settings,
                                model);
    // Runs after a failure too, since the buffer may already hold what the user typed.
    wipe(answer);
    prompt->lpVtbl->Release(prompt);
    return ok ? 1 : -1;
}

}  // namespace

int CheckJobUserId(HDC dc, HANDLE printer)
{
    if (!dc)
        return -1;
    DocEventRecord* r = FindDocEventRecord(printer);
    // Without a record there are no settings to check, so the document goes on.
    if (!r)
        return 1;
    const LONG job_type = dm_NumberOf(FUNC_JOB_TYPE, r->devmode, nullptr);
    if (job_type != kJobTypeSecure && job_type != kJobTypeSample)
        return 1;
    if (!dm_TextOf(FUNC_USER_NAME, nullptr, r->settings).empty())
        return 1;
    ShowMessage(nullptr, resource_text(kStrUserIdMissing).c_str(), resource_text(kStrUserIdCaption).c_str(),
                MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return -1;
}

int PromptJobEntry(HANDLE printer, HDC, BYTE* devmode, BYTE* settings, DddContext* model)
{
    if (!GetResourceInstance())
        return -1;
    // Zero means that no entry is asked for, and both buffers stay untouched.
    if (dm_NumberOf(FUNC_OWNER_PROMPT, devmode, settings) == 0)
        return 1;
    const bool account = dm_NumberOf(FUNC_ACCOUNT_MODE, devmode, settings) != 0;
    // The account mode picks the item that is written after the component's prompt and tested
    // before the dialog.
    const WORD prompt_item = account ? FUNC_PROMPT_ACCOUNT : FUNC_PROMPT_PERSONAL;
    if (dm_NumberOf(FUNC_USE_COM_COMPONENT, devmode, settings) != 0) {
        int installed = 0;
        // A failed probe ends the document; a probe that finds no component falls through to the
        // dialog.
        if (!ProbeComFeature(model, &installed))
            return -1;
        if (installed) {
            const int entered = ComJobEntry(GetActiveWindow(), devmode, settings, model);
            if (entered != 1)
                return entered;
            // Reached only after a successful entry; if either item cannot be written, the
            // document fails although the user has answered.
            if (!dm_WriteNumber(prompt_item, devmode, settings, 1) ||
                !dm_WriteNumber(FUNC_ENTRY_MODE, devmode, settings, 0))
                return -1;
            return 1;
        }
    }
    if (dm_NumberOf(prompt_item, devmode, settings) != 1)
        return 1;
    // The dialog works on a copy, so a cancelled one leaves the caller's DEVMODE unchanged. The
    // settings block is handed over directly.
    std::vector<BYTE> copy(devmode, devmode + kPrvDevmodeBytes);
    const bool fax_class = model && ddd_IsModelClass2(&model->primary, devmode) &&
                           dm_NumberOf(FUNC_FAX_COVER_ONLY, devmode, settings) != 1;
    EntryDialogRecord record{printer, copy.data(), settings, model, fax_class ? 1 : 0, account ? 0 : 1, 0};
    INT_PTR result = 0;
    {
        ModuleActivation activation;
        result = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(kEntryDialogTemplate), GetActiveWindow(),
                                 EntryDialogProc, reinterpret_cast<LPARAM>(&record));
    }
    // Only OK goes on: a dialog ended any other way (Cancel, IDCANCEL from its owner or the
    // window system, or not shown at all) cancels the document.
    if (result != IDOK) {
        // The copy may hold entries, so it is wiped on this path as well as after OK.
        wipe(copy);
        return -1;
    }
    // Only OK brings the dialog's changes back into the caller's DEVMODE.
    std::memcpy(devmode, copy.data(), kPrvDevmodeBytes);
    wipe(copy);
    // In protected mode the stored user information is removed instead of updated. Neither branch
    // changes the answer: the document goes on even when the information cannot be built.
    if (IsIEProtectedMode()) {
        usr_DeleteUserSettingInfo(printer, model);
    } else {
        BYTE info[kUserSettingInfoSize] = {};
        if (usr_BuildUserSettingInfo(model, settings, info))
            usr_SaveUserSettingInfo(printer, model, info, USI_SAVE_WHOLE);
    }
    return 1;
}
