// The two warnings of a length below the width.
#include "driver_ui/pages/user_size/size_messages.h"

#include "driver_ui/common/resource_texts.h"

namespace {

constexpr int kMessageCaption = 265;

int warn(HWND owner, int text_id)
{
    return ShowResourceMessage(owner, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, text_id, nullptr);
}

}  // namespace

int ShowWidthAboveLengthMessage(HWND owner) { return warn(owner, kWidthAboveLengthMessage); }

int ShowLengthBelowWidthMessage(HWND owner) { return warn(owner, kLengthBelowWidthMessage); }
