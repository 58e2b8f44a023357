// The control records every dialog shares, and the accessors of the static records.
#include "driver_ui/sheet/sheet_tables.h"

#include "driver_ui/sheet/buttons/button_actions.h"

namespace {

// Supplies the push buttons that a control lookup falls back on when a dialog's own table has no
// match, and readers of the static records that accept null. The five rows name no handler, so the
// push-button kind's default serves them and finds in the descriptor which button it is. The
// readers turn a missing record into a neutral answer. CtrlInfoAt and PageInfoAt are given no
// array length, so the caller must keep n below the end.
constexpr DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;

ButtonAction kActionOk = {BUTTON_OK, nullptr};
ButtonAction kActionCancel = {BUTTON_CANCEL, nullptr};
ButtonAction kActionDefaults = {BUTTON_DEFAULTS, nullptr};
ButtonAction kActionHelp = {BUTTON_HELP, nullptr};

}  // namespace

// control id, links, kind, handler, descriptor (its button action), value text, flags
const CtrlInfo kCommonCtrlTable[] = {
    {1092, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, &kActionOk, kNoControl, kNoControl, &kKeepEnabled},
    {1091, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, &kActionCancel, kNoControl, kNoControl, &kKeepEnabled},
    {2, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, &kActionCancel, kNoControl, kNoControl, &kKeepEnabled},
    {1090, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, &kActionDefaults, kNoControl, kNoControl, nullptr},
    {1341, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, &kActionHelp, kNoControl, kNoControl, &kKeepEnabled},
};
const int kCommonCtrlCount = static_cast<int>(sizeof kCommonCtrlTable / sizeof kCommonCtrlTable[0]);

const CtrlInfo* CtrlInfoAt(const CtrlInfo* ctrls, int n)
{
    return ctrls != nullptr && n >= 0 ? &ctrls[n] : nullptr;
}

int CtrlInfoGetId(const CtrlInfo* ctrl)
{
    return ctrl != nullptr ? ctrl->ctrl_id : kNoControl;
}

int CtrlInfoGetLinkCount(const CtrlInfo* ctrl)
{
    return ctrl != nullptr ? ctrl->link_count : 0;
}

SHORT CtrlInfoGetKind(const CtrlInfo* ctrl)
{
    return ctrl != nullptr ? ctrl->kind : -1;
}

void* CtrlInfoGetDescriptor(const CtrlInfo* ctrl)
{
    return ctrl != nullptr ? ctrl->descriptor : nullptr;
}

DWORD CtrlInfoGetFlags(const CtrlInfo* ctrl)
{
    // Flags are held by pointer, so a row without any, such as the defaults button, reads as 0.
    return ctrl != nullptr && ctrl->flags != nullptr ? *ctrl->flags : 0;
}

const CtrlLink* CtrlInfoLinkAt(const CtrlInfo* ctrl, int n)
{
    if (ctrl == nullptr || ctrl->links == nullptr || n < 0 || n >= ctrl->link_count)
        return nullptr;
    return &ctrl->links[n];
}

bool CtrlInfoFindLink(const CtrlInfo* ctrl, WORD func_id, int* position)
{
    // Written before the search, so a miss leaves 0, which is also the position of the first link;
    // only the return value tells them apart. With duplicate ids the first link wins.
    if (position != nullptr)
        *position = 0;
    for (int i = 0; ctrl != nullptr && ctrl->links != nullptr && i < ctrl->link_count; ++i)
        if (ctrl->links[i].func_id == func_id) {
            if (position != nullptr)
                *position = i;
            return true;
        }
    return false;
}

const PageInfoHead* PageInfoAt(const PageInfoHead* heads, int n)
{
    return heads != nullptr && n >= 0 ? &heads[n] : nullptr;
}
