// The recording message box.
#include "platform/win32/message_box.h"

#include <deque>
#include <mutex>

namespace {

// Records each message box and then finds its answer: from the presenter if one is installed, else
// from the next scripted answer, else from the default button of the style. One mutex guards the
// script, the record and the presenter. This state is allocated once and not destroyed, so a box
// raised by a late static destructor still finds it.
struct Boxes {
    std::mutex mutex;
    std::deque<int> answers;
    std::vector<win32::MessageBoxRecord> shown;
    win32::MessageBoxPresenter presenter = nullptr;
};

Boxes& boxes()
{
    static Boxes* b = new Boxes;
    return *b;
}

}  // namespace

namespace win32 {

int message_box_default_answer(UINT style)
{
    // Rows follow the low four bits of the style, columns the default button; kinds with fewer
    // than three buttons repeat their last. Style 0x104 (MB_YESNO with MB_DEFBUTTON2) picks row 4,
    // column 1: IDNO.
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    const UINT kind = style & 0xF;
    const UINT button = (style >> 8) & 0xF;
    if (kind > 5)
        return IDOK;
    return kButtons[kind][button < 3 ? button : 0];
}

}  // namespace win32

extern "C" int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)
{
    Boxes& b = boxes();
    // 0 stands for "nothing scripted", as button ids start at 1.
    int answer = 0;
    win32::MessageBoxPresenter presenter = nullptr;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.shown.push_back({owner, text != nullptr ? text : u"", caption != nullptr ? caption : u"Error", style});
        if (!b.answers.empty()) {
            // The scripted answer is used up even when a presenter then decides the result.
            answer = b.answers.front();
            b.answers.pop_front();
        }
        presenter = b.presenter;
    }
    // The box is shown unlocked: its window may raise boxes of its own.
    if (presenter != nullptr)
        return presenter(owner, text, caption, style, answer);
    return answer != 0 ? answer : win32::message_box_default_answer(style);
}

namespace win32 {

void message_box_set_presenter(MessageBoxPresenter presenter)
{
    Boxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.presenter = presenter;
}

void message_box_script(const std::vector<int>& answers)
{
    Boxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.answers.assign(answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> message_box_take()
{
    Boxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    std::vector<MessageBoxRecord> out;
    out.swap(b.shown);
    return out;
}

}  // namespace win32
