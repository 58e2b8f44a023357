// Shared fixture of the rule text and reaction tests: our model's defaults and the built resource module.
#pragma once

#include <string>

#include "driver_core/rules/rule_engine.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"

namespace rule_test {

class OnResources : public dm_test::OnResources {
protected:
    void SetUp() override
    {
        dm_test::OnResources::SetUp();
        ctx = {context, devmode.data(), settings.data()};
        win32::message_box_take();
    }
    void set_text(WORD id, const std::u16string& text)
    {
        const WCHAR* p = text.c_str();
        ASSERT_EQ(dm_SetValue(id, devmode.data(), settings.data(), 6, static_cast<LONG>((text.size() + 1) * 2), &p), 0)
            << id;
    }
    RuleContext ctx{};
};

}  // namespace rule_test
