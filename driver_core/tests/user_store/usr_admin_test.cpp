// The administrator test over the process token's groups and their attributes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver_core/user_store/usr_store.h"
#include "platform/win32/handle.h"
#include "platform/win32/token.h"

namespace {

// Each test replaces the groups of the process token, which IsUserAdmin and the token calls then
// read. The replacement is process-wide, so TearDown restores the real groups even after a failed
// assertion.
class Admin : public ::testing::Test {
protected:
    void TearDown() override { win32::reset_process_token_groups(); }
    static win32::TokenGroup group(DWORD rid, DWORD attributes)
    {
        // The two sub-authorities place the group in the built-in domain; for administrators the
        // SID is S-1-5-32-544.
        return {SECURITY_NT_AUTHORITY_VALUE, {SECURITY_BUILTIN_DOMAIN_RID, rid}, attributes};
    }
};

TEST_F(Admin, OnlyAnEnabledAdministratorsGroupCounts)
{
    // Membership counts only with the enabled bit set and the deny-only bit clear; being enabled
    // by default is not enough.
    const struct {
        DWORD rid;
        DWORD attributes;
        int admin;
        const char* what;
    } cases[] = {
        {DOMAIN_ALIAS_RID_ADMINS, SE_GROUP_ENABLED | SE_GROUP_MANDATORY, 1, "elevated"},
        {DOMAIN_ALIAS_RID_ADMINS, SE_GROUP_USE_FOR_DENY_ONLY, 0, "filtered token: deny-only"},
        {DOMAIN_ALIAS_RID_ADMINS, SE_GROUP_ENABLED | SE_GROUP_USE_FOR_DENY_ONLY, 0, "deny-only wins"},
        {DOMAIN_ALIAS_RID_ADMINS, SE_GROUP_ENABLED_BY_DEFAULT, 0, "disabled"},
        {DOMAIN_ALIAS_RID_USERS, SE_GROUP_ENABLED, 0, "a plain user"},
    };
    for (const auto& c : cases) {
        // The group under test comes second, so the search has to go past the first entry.
        win32::set_process_token_groups({group(DOMAIN_ALIAS_RID_USERS, SE_GROUP_ENABLED), group(c.rid, c.attributes)});
        EXPECT_EQ(IsUserAdmin(), c.admin) << c.what;
    }
    win32::set_process_token_groups({});
    EXPECT_EQ(IsUserAdmin(), 0) << "no groups at all";
}

TEST_F(Admin, TokenGroupsReadIntoTheCallersBuffer)
{
    win32::set_process_token_groups({group(DOMAIN_ALIAS_RID_USERS, SE_GROUP_ENABLED),
                                     group(DOMAIN_ALIAS_RID_ADMINS, SE_GROUP_USE_FOR_DENY_ONLY)});
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    // The call without a buffer fails but reports the size needed for the real one.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), needed, &needed));
    // The SID pointers in the result point into this buffer, so it must outlive their use.
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    ASSERT_EQ(groups->GroupCount, 2u);
    SID_IDENTIFIER_AUTHORITY nt{{0, 0, 0, 0, 0, SECURITY_NT_AUTHORITY_VALUE}};
    PSID admins = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                         &admins));
    EXPECT_FALSE(EqualSid(groups->Groups[0].Sid, admins));
    EXPECT_TRUE(EqualSid(groups->Groups[1].Sid, admins)) << "present, though it grants nothing";
    // Starting from TRUE shows that the call itself writes the FALSE.
    BOOL member = TRUE;
    ASSERT_TRUE(CheckTokenMembership(token, admins, &member));
    EXPECT_FALSE(member);
    FreeSid(admins);
    CloseHandle(token);
    // Buffer and size are still good, so only the closed handle can make this fail.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buffer.data(), needed, &needed)) << "closed";
}

}  // namespace
