// Windows of the substitute: existence, parents, module instances, and destruction with children.
#include <gtest/gtest.h>

#include "platform/win32/window.h"

namespace {

// Builds a parent and a child window, reads back parent and instance, then destroys only the
// parent and expects both handles to be dead.
TEST(Windows, ParentsInstancesAndDestruction)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x7000);
    HWND top = win32::window_create(nullptr, instance);
    HWND child = win32::window_create(top, nullptr);
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(instance));
    // Index 0 is not GWLP_HINSTANCE, so the answer is 0 even for a live window.
    EXPECT_EQ(GetWindowLongPtrW(top, 0), 0);
    win32::window_destroy(top);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

}  // namespace
