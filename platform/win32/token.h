// Access tokens of the process: its groups with their attributes, SIDs, and the membership test.
#pragma once

#include <vector>

#include "platform/win32/types.h"

using PSID = void*;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};
static_assert(sizeof(SID_AND_ATTRIBUTES) == 16);

struct TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
};
static_assert(sizeof(TOKEN_GROUPS) == 24);

enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenGroups = 2 };

constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD SE_GROUP_MANDATORY = 0x1;
constexpr DWORD SE_GROUP_ENABLED_BY_DEFAULT = 0x2;
constexpr DWORD SE_GROUP_ENABLED = 0x4;
constexpr DWORD SE_GROUP_USE_FOR_DENY_ONLY = 0x10;
constexpr BYTE SECURITY_NT_AUTHORITY_VALUE = 5;
constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;

extern "C" {
HANDLE GetCurrentProcess(void);
BOOL OpenProcessToken(HANDLE process, DWORD desired_access, HANDLE* token);
// TokenGroups only; the SIDs lie in the caller's buffer behind the group array.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS information_class, LPVOID information,
                         DWORD length, DWORD* return_length);
BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid);
PVOID FreeSid(PSID sid);
BOOL EqualSid(PSID a, PSID b);
// Null token: the process's. Only an enabled group that is not deny-only makes a member.
BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* is_member);
}

namespace win32 {

struct TokenGroup {
    BYTE authority;                // the last byte of the identifier authority
    std::vector<DWORD> sub_authorities;
    DWORD attributes;
};

// The groups of the process token (tests). By default: Users, and Administrators when the
// process runs as root, both enabled.
void set_process_token_groups(const std::vector<TokenGroup>& groups);
void reset_process_token_groups();

}  // namespace win32
