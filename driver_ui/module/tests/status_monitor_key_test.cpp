// The printer's status-monitor base key: made from the model's per-user base and the identity.
#include <gtest/gtest.h>

#include <string>

#include "driver_core/user_store/usr_store.h"
#include "driver_ui/device_info/status_monitor_key.h"
#include "driver_ui/module/tests/services_fixture.h"

namespace {

using namespace shell_test;

class StatusMonitorKey : public ShellServices {};

TEST_F(StatusMonitorKey, TheBaseKeyIsThePrintersUserKeyPath)
{
    // Through a handle that may only use the printer: the text is stored all the same.
    HANDLE user = open(kPrinter, PRINTER_ACCESS_USE);
    WCHAR text[kStatusMonitorKeyChars] = {};
    ASSERT_EQ(CreateStatusMonitorBaseKey(user, context, text), 1);
    WCHAR expected[kKeyPathChars] = {};
    ASSERT_TRUE(usr_GetKeyPath(printer, context, nullptr, 0, expected, kKeyPathChars)) << "the identity was made";
    EXPECT_EQ(std::u16string(text), std::u16string(expected));
    EXPECT_EQ(std::u16string(text).rfind(u"Software\\QUARN\\QX-M470\\UserSettings", 0), 0u);
    EXPECT_EQ(text_value(printer, resource_string(STR_STATUS_MONITOR_BASE_VALUE).c_str()), std::u16string(text));
    WCHAR read[kStatusMonitorKeyChars] = {};
    ASSERT_EQ(ReadStatusMonitorBaseKey(user, read), 1);
    EXPECT_EQ(std::u16string(read), std::u16string(text));
    ClosePrinter(user);
}

TEST_F(StatusMonitorKey, NoTextWithoutTheValuesName)
{
    // Without the resource module the value has no name, and nothing is stored.
    while (rt_ResourceModuleReferences() > 0)
        ReleaseResourceModule();
    SetModuleHandle(nullptr);
    WCHAR text[kStatusMonitorKeyChars] = {};
    EXPECT_EQ(CreateStatusMonitorBaseKey(printer, context, text), 0);
    EXPECT_EQ(ReadStatusMonitorBaseKey(printer, text), 0);
    EXPECT_EQ(CreateStatusMonitorBaseKey(printer, nullptr, text), 0);
}

TEST_F(StatusMonitorKey, AModelWithoutAUserRegistryBaseGivesNoKey)
{
    json model = model_source("dvc5200.json");
    model["info"].erase("33");
    install_model("bare", model_source("dvc_base.json"), model, u"Bare");
    HANDLE bare = open(u"Bare");
    DddContext* bare_context = ddd_OpenContext(bare);
    ASSERT_NE(bare_context, nullptr);
    WCHAR text[kStatusMonitorKeyChars] = {};
    EXPECT_EQ(CreateStatusMonitorBaseKey(bare, bare_context, text), 0);
    EXPECT_EQ(ReadStatusMonitorBaseKey(bare, text), 0) << "nothing was stored";
    ddd_CloseContext(bare_context);
    ClosePrinter(bare);
}

}  // namespace
