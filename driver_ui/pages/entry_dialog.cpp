// The print-time entry dialog: the mode and the entries of the mode, the secret ones shown
// decoded and stored in their obscured form, and the copies of them wiped.
#include "driver_ui/pages/entry_dialog.h"

#include <algorithm>
#include <cstring>

#include "driver_core/base/runtime_base64.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win32/global_memory.h"

namespace {

// Shows a job's entries in template 3550 and writes those of the chosen mode back into the
// caller's buffers. WM_INITDIALOG keeps the record's pointer in DWLP_USER, picks the mode and
// fills the edits through show(). A click on a radio puts the mode into the settings at once, and
// OK reads it from there to tell store() which group to write. The record and its buffers must
// therefore outlive the dialog.
constexpr WORD kModeItem = 5183;  // byte: 0 the first entries, 1 the group ones

struct Entry {
    int control;
    WORD item;
    bool secret;
    int chars;  // at most
};
static const Entry kEntries[] = {
    {kEntryFirst, 5174, false, 32},      {kEntrySecret, 5175, true, 12}, {kEntryThird, 5176, false, 32},
    {kEntryGroup, 5184, false, 24},      {kEntryGroupSecret, 5185, true, 12},
};

bool in_group_mode(const Entry& e) { return e.control == kEntryGroup || e.control == kEntryGroupSecret; }

// The volatile pointer keeps the compiler from dropping writes to a buffer that is not read again.
// Clearing ends at the first zero, so what lies behind the text stays as it is.
void wipe(WCHAR* text)
{
    if (!text)
        return;
    volatile WCHAR* p = text;
    while (*p) *p++ = 0;
}

void show(HWND dialog, const EntryDialogRecord& r)
{
    for (const Entry& e : kEntries) {
        std::u16string stored = dm_TextOf(e.item, r.devmode, r.settings);
        WCHAR* plain = nullptr;
        // A secret that is empty or cannot be decoded leaves its edit empty, so the obscured form
        // is not shown in its place.
        if (e.secret && !stored.empty() && TranscodeObscuredString(2, stored.c_str(), &plain) == 1 && plain) {
            SetDlgItemTextW(dialog, e.control, plain);
            wipe(plain);
            GlobalFree(plain);
        } else {
            SetDlgItemTextW(dialog, e.control, e.secret ? u"" : stored.c_str());
        }
        std::fill(stored.begin(), stored.end(), u'\0');
        SendDlgItemMessageW(dialog, e.control, EM_LIMITTEXT, static_cast<WPARAM>(e.chars), 0);
    }
}

// Stores the entries of the mode; false when one cannot be.
bool store(HWND dialog, EntryDialogRecord& r, bool group)
{
    bool ok = true;
    for (const Entry& e : kEntries) {
        if (in_group_mode(e) != group)
            continue;
        WCHAR text[64] = {};
        // The extra unit is for the terminating zero: 1343 uses at most 33 of the 64.
        GetDlgItemTextW(dialog, e.control, text, e.chars + 1);
        WCHAR* obscured = nullptr;
        // An empty secret is not encoded but stored as an empty text, which show() in turn does
        // not try to decode.
        if (e.secret && text[0] != 0) {
            // The old value of ok comes last in the chain, so an earlier failure is remembered
            // without keeping the later entries from being written.
            ok = TranscodeObscuredString(1, text, &obscured) == 1 && obscured &&
                 dm_WriteText(e.item, r.devmode, r.settings, obscured) && ok;
            if (obscured) {
                wipe(obscured);
                GlobalFree(obscured);
            }
        } else {
            ok = dm_WriteText(e.item, r.devmode, r.settings, text) && ok;
        }
        wipe(text);
    }
    return ok;
}

}  // namespace

INT_PTR EntryDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* r = reinterpret_cast<EntryDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        r = reinterpret_cast<EntryDialogRecord*>(lparam);
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        if (!r)
            return TRUE;
        LONG mode = dm_NumberOf(kModeItem, r->devmode, r->settings);
        if (r->forceFirstMode) {
            // The forced mode is written too, because OK takes the mode from the settings and not
            // from the radios.
            mode = 0;
            dm_WriteNumber(kModeItem, r->devmode, r->settings, 0);
            EnableWindow(GetDlgItem(dialog, kEntryModeFirst), FALSE);
            EnableWindow(GetDlgItem(dialog, kEntryModeGroup), FALSE);
        }
        CheckRadioButton(dialog, kEntryModeFirst, kEntryModeGroup, mode == 1 ? kEntryModeGroup : kEntryModeFirst);
        show(dialog, *r);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wparam);
        if (!r)
            break;
        if (id == kEntryModeFirst || id == kEntryModeGroup) {
            dm_WriteNumber(kModeItem, r->devmode, r->settings, id == kEntryModeGroup ? 1 : 0);
            return TRUE;
        }
        if (id == IDOK || id == kEntryOk) {
            // When a write fails the dialog stays open, and the entries already written stay in
            // the settings.
            if (store(dialog, *r, dm_NumberOf(kModeItem, r->devmode, r->settings) == 1))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL || id == kEntryCancel) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    default: break;
    }
    return FALSE;
}
