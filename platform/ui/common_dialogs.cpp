// The common dialogs: each call is checked as COMDLG32 checks it, recorded, and answered by the
// scripted user's next answer.
#include "platform/ui/common_dialogs.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/window_table.h"
#include "platform/win32/wide_string.h"

namespace {

// Answers the file and colour dialogs from a script, without making a window here. Each entry
// point copies the request into a call record, checks it, fetches the scripted answer and writes
// the choice back into the caller's record. Every outcome leaves through finish, which stores the
// answer, sets the thread's error and appends the record. The list of records is shared by all
// threads under its lock. A call that fails a check is recorded too, with the fields not yet read
// at their defaults.
struct Calls {
    std::mutex lock;
    std::vector<ui::CommonDialogCall> done;
};

Calls& calls()
{
    // Made on first use and never freed, so a call during the exit of the process still finds the
    // lock and the list.
    static Calls* c = new Calls;
    return *c;
}

// Each finish on this thread overwrites it, with 0 too, so a success or a cancel clears the error
// of the call before.
thread_local DWORD t_extended_error = 0;

std::u16string text_of(LPCWSTR text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// The texts of a filter: each ended by a zero, the list by one more.
std::vector<std::u16string> filter_texts(LPCWSTR filter)
{
    std::vector<std::u16string> texts;
    // An empty text ends the list. For "A", zero, "*.a", zero, zero the position goes from 0 to 2
    // and then to 6, where the closing zero stops it with two texts. A null filter gives none.
    for (LPCWSTR at = filter; at != nullptr && *at != 0; at += texts.back().size() + 1)
        texts.emplace_back(at);
    return texts;
}

BOOL finish(ui::CommonDialogCall& call, BOOL answer, DWORD error)
{
    call.answer = answer;
    call.error = error;
    t_extended_error = error;
    std::lock_guard<std::mutex> guard(calls().lock);
    calls().done.push_back(call);
    return answer;
}

const char* kind_name(ui::CommonDialogKind kind)
{
    switch (kind) {
    case ui::CommonDialogKind::open_file: return "open file";
    case ui::CommonDialogKind::save_file: return "save file";
    default: return "colour";
    }
}

// The scripted user's answer when it is of the kind the dialog takes; false (the call ends as
// cancelled) when there is none, and when it is of another kind (a fault).
bool answer_for(const ui::CommonDialogCall& call, ui::CommonDialogAnswer::Kind takes, ui::CommonDialogAnswer& answer)
{
    std::string what = kind_name(call.kind);
    if (!call.title.empty())
        what += " \"" + win32::wide_to_utf8(call.title) + "\"";
    return ui_internal::script_common_answer(what, takes, answer);
}

// The chosen path into the caller's record, as the dialog leaves it; 0 or the error.
DWORD store_path(OPENFILENAMEW& request, std::u16string path)
{
    const std::size_t name_at = path.find_last_of(u"\\/:") == std::u16string::npos ? 0 : path.find_last_of(u"\\/:") + 1;
    std::size_t dot = path.find_last_of(u'.');
    // A dot within a folder name is no extension: in a.b\c the dot at 1 lies before the name at 4,
    // so "txt" makes it a.b\c.txt. The dot is then sought again, as the default extension may hold
    // one itself.
    if ((dot == std::u16string::npos || dot < name_at) && request.lpstrDefExt != nullptr && *request.lpstrDefExt != 0) {
        path += u".";
        path += request.lpstrDefExt;
        dot = path.find_last_of(u'.');
    }
    // The room must include the closing zero: a path of 10 characters with nMaxFile 10 fails and
    // leaves 11 in the first character, capped at what 16 bits hold. The other fields are not
    // touched on this way out.
    if (path.size() + 1 > request.nMaxFile) {
        // The caller learns the room it needs from the buffer's first character.
        if (request.nMaxFile >= 1)
            request.lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
        return FNERR_BUFFERTOOSMALL;
    }
    std::copy(path.begin(), path.end(), request.lpstrFile);
    request.lpstrFile[path.size()] = 0;
    request.nFileOffset = static_cast<WORD>(name_at);
    const bool has_ext = dot != std::u16string::npos && dot >= name_at;
    // Without an extension the offset points at the closing zero. For C:\a\b.txt it is 7, the
    // character after the dot.
    request.nFileExtension = static_cast<WORD>(has_ext ? dot + 1 : path.size());
    // These two bits are answers here: clearing them first keeps what the caller passed in from
    // being read as a result. The comparison below ignores case, so TXT matches txt.
    request.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (request.lpstrDefExt != nullptr &&
        (!has_ext || win32::wide_compare_nocase(path.substr(dot + 1), request.lpstrDefExt) != 0))
        request.Flags |= OFN_EXTENSIONDIFFERENT;
    if (request.lpstrFileTitle != nullptr && request.nMaxFileTitle > 0) {
        const std::u16string name = path.substr(name_at);
        // A title that does not fit is cut without an error: report.txt with room for 5 becomes
        // repo and its zero.
        const std::size_t n = std::min<std::size_t>(name.size(), request.nMaxFileTitle - 1);
        std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), request.lpstrFileTitle);
        request.lpstrFileTitle[n] = 0;
    }
    return 0;
}

BOOL file_dialog(OPENFILENAMEW* request, ui::CommonDialogKind kind)
{
    ui::CommonDialogCall call;
    call.kind = kind;
    // Both sizes pass because nothing below touches the last three fields, which the shorter
    // record lacks.
    if (request == nullptr ||
        (request->lStructSize != sizeof(OPENFILENAMEW) && request->lStructSize != OPENFILENAME_SIZE_VERSION_400W))
        return finish(call, FALSE, CDERR_STRUCTSIZE);
    call.owner = request->hwndOwner;
    call.flags = request->Flags;
    call.filter = filter_texts(request->lpstrFilter);
    call.filter_index = request->nFilterIndex;
    call.initial_dir = text_of(request->lpstrInitialDir);
    call.capacity = request->nMaxFile;
    call.title = text_of(request->lpstrTitle);
    call.default_ext = text_of(request->lpstrDefExt);
    if (request->lpstrFile == nullptr || request->nMaxFile == 0)
        return finish(call, FALSE, CDERR_INITIALIZATION);
    // The initial name is read within the caller's room only.
    const WCHAR* begin = request->lpstrFile;
    // A buffer without a zero gives a name of nMaxFile characters.
    const WCHAR* end = std::find(begin, begin + request->nMaxFile, u'\0');
    call.file.assign(begin, end);
    if ((request->Flags & OFN_ENABLEHOOK) && request->lpfnHook == nullptr)
        return finish(call, FALSE, CDERR_NOHOOK);

    ui::CommonDialogAnswer answer;
    // No usable answer and a scripted Cancel end alike: FALSE with error 0, and the caller's
    // record unchanged.
    if (!answer_for(call, ui::CommonDialogAnswer::Kind::file, answer) ||
        answer.kind == ui::CommonDialogAnswer::Kind::cancel)
        return finish(call, FALSE, 0);
    if (answer.kind == ui::CommonDialogAnswer::Kind::failure)
        return finish(call, FALSE, answer.error);
    const DWORD error = store_path(*request, answer.path);
    if (error != 0)
        return finish(call, FALSE, error);
    // 0 means the script chose no filter, and the caller's index stays.
    if (answer.filter_index != 0)
        request->nFilterIndex = answer.filter_index;
    return finish(call, TRUE, 0);
}

}  // namespace

extern "C" BOOL GetOpenFileNameW(OPENFILENAMEW* request)
{
    return file_dialog(request, ui::CommonDialogKind::open_file);
}

extern "C" BOOL GetSaveFileNameW(OPENFILENAMEW* request)
{
    return file_dialog(request, ui::CommonDialogKind::save_file);
}

extern "C" BOOL ChooseColorW(CHOOSECOLORW* request)
{
    ui::CommonDialogCall call;
    call.kind = ui::CommonDialogKind::colour;
    if (request == nullptr || request->lStructSize != sizeof(CHOOSECOLORW))
        return finish(call, FALSE, CDERR_STRUCTSIZE);
    call.owner = request->hwndOwner;
    call.flags = request->Flags;
    // Recorded as given, whether or not CC_RGBINIT is set.
    call.colour = request->rgbResult;
    if (request->lpCustColors == nullptr)
        return finish(call, FALSE, CDERR_INITIALIZATION);
    // Reads 16 entries whatever the flags say, so the caller's array must have that many.
    call.custom_colours.assign(request->lpCustColors, request->lpCustColors + kCustomColours);
    if ((request->Flags & CC_ENABLEHOOK) && request->lpfnHook == nullptr)
        return finish(call, FALSE, CDERR_NOHOOK);

    ui::CommonDialogAnswer answer;
    if (!answer_for(call, ui::CommonDialogAnswer::Kind::colour, answer) ||
        answer.kind == ui::CommonDialogAnswer::Kind::cancel)
        return finish(call, FALSE, 0);
    if (answer.kind == ui::CommonDialogAnswer::Kind::failure)
        return finish(call, FALSE, answer.error);
    // Reached only with a chosen colour; on every other way out rgbResult keeps the caller's
    // value.
    request->rgbResult = answer.colour;
    return finish(call, TRUE, 0);
}

extern "C" DWORD CommDlgExtendedError(void)
{
    return t_extended_error;
}

namespace ui {

std::vector<CommonDialogCall> common_dialog_calls_take()
{
    std::lock_guard<std::mutex> guard(calls().lock);
    std::vector<CommonDialogCall> taken;
    // The swap under the lock hands over all records at once and leaves the list empty, so each is
    // taken once.
    taken.swap(calls().done);
    return taken;
}

}  // namespace ui
