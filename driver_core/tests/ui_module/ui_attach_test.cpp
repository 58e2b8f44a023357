// Process attach of the user-interface module and its value records.
#include <gtest/gtest.h>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/ui_module/ui_services.h"
#include "platform/win32/critical_section.h"
#include "platform/win32/global_memory.h"

namespace {

// Process attach creates seven locks, 0 to 6, and registers the rule engine; detach undoes both.
// When one lock cannot be made, the attach returns 0 and none is left, not even those made
// earlier. A second test frees a value record and tries null.
TEST(RuntimeLocks, AttachFailsWhenALockCannotBeMade)
{
    InitLock(0);
    InitLock(1);
    InitLock(2);
    // Locks 0 to 2 exist already, so the first critical section the attach asks for is that of
    // lock 3.
    win32::fail_next_critical_sections(1);  // lock 3
    EXPECT_EQ(DllInitialize(nullptr, DLL_PROCESS_ATTACH), 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(IsLockCreated(i), 0) << i;

    dm_SetRuleEngine(nullptr);
    const RuleEngine* pass_through = dm_GetRuleEngine();
    EXPECT_EQ(DllInitialize(nullptr, DLL_PROCESS_ATTACH), 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(IsLockCreated(i), 1) << i;
    // The attach hands the setting rules to the default pass.
    const RuleEngine* attached = dm_GetRuleEngine();
    EXPECT_NE(attached, pass_through);
    // Registering once more must keep the engine that the attach put in place.
    rule_RegisterEngine();
    EXPECT_EQ(dm_GetRuleEngine(), attached);
    EXPECT_NE(rule_GetStampServices(), nullptr) << "the rules see the stamp store";
    EXPECT_EQ(DllInitialize(nullptr, DLL_PROCESS_DETACH), 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(IsLockCreated(i), 0) << i;
    EXPECT_EQ(dm_GetRuleEngine(), pass_through);
    EXPECT_EQ(rule_GetStampServices(), nullptr);
}

TEST(ValueRecords, FreeOneBlockOrNone)
{
    void* block = GlobalAlloc(GPTR, 24);
    EXPECT_EQ(FreeValueRecord(block), 1);
    EXPECT_EQ(FreeValueRecord(nullptr), 0);
}

}  // namespace
