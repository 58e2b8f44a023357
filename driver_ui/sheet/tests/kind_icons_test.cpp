// Icons of settings: the icon view that paints its option's icon through a subclass, and the
// icon routine of page handlers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/images.h"

namespace {

constexpr int kIconsPage = 9007;
constexpr int kTab = 8;
using sheet_test::kOrientationLink;
// Not const, because one test clears its subclass flag; SetUp puts the starting values back before
// each page is made.
IconViewDesc kView = {1, 0, 0, 0, {}};

// The page's routine: icon 253 for landscape, 252 otherwise; none without a setting.
int orientation_icon(MsgContext* context, WORD func_id, int, int* icon_id)
{
    LONG orientation = 0;
    void* devmode = nullptr;
    void* settings = nullptr;
    // The order matters: MsgCtxGetSettings fills the two pointers that dm_ReadNumber needs. A
    // failure answers 1 and leaves icon_id untouched; 0 means that an icon was chosen.
    if (func_id != FUNC_DM_ORIENTATION || !MsgCtxGetSettings(context, &devmode, &settings) ||
        !dm_ReadNumber(func_id, devmode, settings, &orientation))
        return 1;
    *icon_id = orientation == 2 ? 253 : 252;
    return 0;
}
// Row 1862 has no descriptor, so this wrapper passes the routine's address to IconItemHandler in
// the last argument, in place of the pointer it was given itself.
LONG_PTR icon_item(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl, void*)
{
    return IconItemHandler(context, message, wparam, lparam, ctrl, reinterpret_cast<void*>(orientation_icon));
}

const CtrlInfo kCtrls[] = {
    {1861, 1, kOrientationLink, CTRL_KIND_ICON_VIEW, nullptr, &kView, kNoControl, kNoControl, nullptr},
    {1862, 1, kOrientationLink, CTRL_KIND_OWN, icon_item, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, 2, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

class IconKinds : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        kView = {1, 0, 0, 0, {}};
        if (!set_up_page(&kPage, kIconsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>))
            return;
        // Taken before activation, while the control still has its own procedure; the tests
        // compare against it to see the subclass come and go.
        original = GetWindowLongPtrW(view(), GWLP_WNDPROC);
        // Orientation's options get icons of their own, which the list owns.
        OptionList* list = CtxFindOptionList(page_context(page, kTab).get(), FUNC_DM_ORIENTATION);
        ASSERT_NE(list, nullptr);
        for (LONG i = 0; i < list->count && i < 2; ++i) {
            // Option 0 gets icon 252 and option 1 gets 253. The fixture keeps the handles for
            // comparison and must not destroy them.
            list->items[i].icon = LoadIconW(GetResourceInstance(), MAKEINTRESOURCEW(252 + i));
            ASSERT_NE(list->items[i].icon, nullptr);
        }
        icons[0] = list->items[0].icon;
        icons[1] = list->items[1].icon;
    }
    HWND view() { return GetDlgItem(page, 1861); }
    HANDLE shown_icon(HWND control)
    {
        return reinterpret_cast<HANDLE>(SendMessageW(control, STM_GETICON, 0, 0));
    }

    LONG_PTR original = 0;
    HANDLE icons[2] = {};
};

TEST_F(IconKinds, AnIconViewPaintsItsOptionsIcon)
{
    set_current(FUNC_DM_ORIENTATION, 2);
    activate();
    EXPECT_NE(GetWindowLongPtrW(view(), GWLP_WNDPROC), original) << "subclassed";
    // The view's store entry is filed under the control's own id, and it comes and goes together
    // with the subclass.
    EXPECT_NE(PageStoreFind(PAGE_STORE_ICONS, page, 1861, page), nullptr);
    RECT client{};
    GetClientRect(view(), &client);
    // Activation brings the view to the system's icon size.
    EXPECT_EQ(client.right - client.left, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(client.bottom - client.top, GetSystemMetrics(SM_CYICON));
    // The icon is set while painting, so the paint has to come after the activation and before
    // STM_GETICON is sent.
    SendMessageW(view(), WM_PAINT, 0, 0);
    EXPECT_EQ(shown_icon(view()), icons[1]) << "landscape, the second option";
    set_current(FUNC_DM_ORIENTATION, 1);
    activate();
    SendMessageW(view(), WM_PAINT, 0, 0);
    EXPECT_EQ(shown_icon(view()), icons[0]);
    // No palette: nothing realised.
    EXPECT_EQ(SendMessageW(page, WM_QUERYNEWPALETTE, 0, 0), 0);
    // A picture of the page shows the icon in the view.
    const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    EXPECT_TRUE(ui::draw_png(page, (pictures / "icon_view.png").string()));
    // The apply gives the control its own procedure back.
    notify(page, PSN_APPLY);
    EXPECT_EQ(GetWindowLongPtrW(view(), GWLP_WNDPROC), original);
    EXPECT_EQ(PageStoreFind(PAGE_STORE_ICONS, page, 1861, page), nullptr);
}

TEST_F(IconKinds, AnIconViewWithoutTheSubclassFlagIsLeftAsItIs)
{
    // The flag has to be cleared before the activation, as that is where the view is subclassed.
    kView.subclass = 0;
    activate();
    EXPECT_EQ(GetWindowLongPtrW(view(), GWLP_WNDPROC), original);
    EXPECT_EQ(PageStoreFind(PAGE_STORE_ICONS, page, 1861, page), nullptr);
}

TEST_F(IconKinds, APagesRoutinePicksTheIconOfItsSetting)
{
    HWND control = GetDlgItem(page, 1862);
    set_current(FUNC_DM_ORIENTATION, 2);
    activate();
    // Orientation 2 leads to icon 253 here, and 1 leads to 252 below. The second activation asks
    // the routine again, so the handles must differ.
    HANDLE first = shown_icon(control);
    ASSERT_NE(first, nullptr);
    set_current(FUNC_DM_ORIENTATION, 1);
    activate();
    HANDLE second = shown_icon(control);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "a new icon for the other value";
}

}  // namespace
