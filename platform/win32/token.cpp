// The process access token: a settable group list, SIDs in their binary form, and the membership test.
#include "platform/win32/token.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win32/handle.h"
#include "platform/win32/last_error.h"

namespace {

// Models the process access token as a list of groups, either set explicitly or built from the
// effective user id. The list lives in globals under g_lock, and readers take a copy through
// current_groups, so the lock is not held while SIDs are written or compared. A token handle
// carries no groups of its own: the query functions check that it is valid and then read the
// current list, so a change also shows through tokens opened earlier.
std::mutex g_lock;
// Kept apart from the list because an empty list is a valid setting: a token without groups
// differs from one that was never set.
bool g_groups_set = false;
std::vector<win32::TokenGroup> g_groups;

std::vector<win32::TokenGroup> current_groups()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_groups_set)
        return g_groups;
    std::vector<win32::TokenGroup> groups{
        {SECURITY_NT_AUTHORITY_VALUE, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS},
         SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED}};
    if (geteuid() == 0)
        groups.push_back({SECURITY_NT_AUTHORITY_VALUE, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS},
                          SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED});
    return groups;
}

// An 8-byte header (revision, count, six authority bytes) and four bytes for each sub-authority:
// two of them give 16.
DWORD sid_bytes(std::size_t sub_authorities) { return static_cast<DWORD>(8 + 4 * sub_authorities); }

void write_sid(BYTE* at, BYTE authority, const std::vector<DWORD>& subs)
{
    at[0] = 1;  // revision
    at[1] = static_cast<BYTE>(subs.size());
    // The identifier authority is stored high byte first, so a value that fits in one byte goes
    // last, after five zeros.
    std::memset(at + 2, 0, 6);
    at[7] = authority;
    for (std::size_t i = 0; i < subs.size(); ++i)
        std::memcpy(at + 8 + 4 * i, &subs[i], 4);
}

// The deleter frees a plain KernelObject, which is what OpenProcessToken allocates; a token type
// with fields of its own would need a cast here.
const win32::KernelObjectOps kTokenOps = {"token", nullptr, nullptr,
                                          [](win32::KernelObject* object) { delete object; }};

HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

}  // namespace

namespace win32 {

void set_process_token_groups(const std::vector<TokenGroup>& groups)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_groups = groups;
    g_groups_set = true;
}

void reset_process_token_groups()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_groups.clear();
    g_groups_set = false;
}

}  // namespace win32

extern "C" HANDLE GetCurrentProcess(void) { return kCurrentProcess; }

extern "C" BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token)
{
    // Only the pseudo handle from GetCurrentProcess is accepted; the requested access is not
    // looked at.
    if (!token || process != kCurrentProcess) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* object = new win32::KernelObject;
    object->ops = &kTokenOps;
    *token = win32::handle_create(object);
    return TRUE;
}

extern "C" BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS information_class, LPVOID information,
                                    DWORD length, DWORD* return_length)
{
    win32::KernelObject* object = win32::handle_lookup(token, &kTokenOps);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The lookup only proves the handle valid. Nothing else is read from the object, so its
    // reference goes back at once.
    win32::object_release(object);
    if (information_class != TokenGroups || !return_length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // One copy serves both the size and the contents, so a change of groups during the call cannot
    // make the SIDs outgrow the checked length.
    std::vector<win32::TokenGroup> groups = current_groups();
    // 8 bytes for the count and its padding, then 16 for each entry; an empty list still counts
    // one, since TOKEN_GROUPS contains one. A single group with two sub-authorities needs 8 + 16 +
    // 16 = 40 bytes.
    DWORD head = static_cast<DWORD>(8 + sizeof(SID_AND_ATTRIBUTES) * (groups.empty() ? 1 : groups.size()));
    DWORD needed = head;
    for (const win32::TokenGroup& g : groups)
        needed += sid_bytes(g.sub_authorities.size());
    *return_length = needed;
    // The needed size is already stored, so a first call with a null buffer tells the caller how
    // much to allocate.
    if (!information || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<TOKEN_GROUPS*>(information);
    auto* bytes = static_cast<BYTE*>(information);
    out->GroupCount = static_cast<DWORD>(groups.size());
    DWORD at = head;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        write_sid(bytes + at, groups[i].authority, groups[i].sub_authorities);
        // Points into the caller's buffer, so the SID lasts as long as that buffer and must not go
        // to FreeSid.
        out->Groups[i].Sid = bytes + at;
        out->Groups[i].Attributes = groups[i].attributes;
        at += sid_bytes(groups[i].sub_authorities.size());
    }
    return TRUE;
}

extern "C" BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1,
                                         DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid)
{
    if (!authority || !sid || count == 0 || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD all[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    auto* bytes = static_cast<BYTE*>(std::calloc(1, sid_bytes(count)));
    if (!bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    bytes[0] = 1;
    bytes[1] = count;
    std::memcpy(bytes + 2, authority->Value, 6);
    // Only the first count values are stored: a count of 2 with 32 and 544 gives a 16-byte SID,
    // and s2 to s7 are ignored.
    std::memcpy(bytes + 8, all, 4u * count);
    *sid = bytes;
    return TRUE;
}

extern "C" PVOID FreeSid(PSID sid)
{
    // Pairs with the calloc in AllocateAndInitializeSid, so only SIDs from there may be passed.
    std::free(sid);
    return nullptr;
}

extern "C" BOOL EqualSid(PSID a, PSID b)
{
    if (!a || !b)
        return FALSE;
    const auto* x = static_cast<const BYTE*>(a);
    const auto* y = static_cast<const BYTE*>(b);
    // The counts are compared first, so both SIDs have the same length by the time memcmp runs.
    return x[1] == y[1] && std::memcmp(x, y, sid_bytes(x[1])) == 0 ? TRUE : FALSE;
}

extern "C" BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* is_member)
{
    if (!sid || !is_member) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (token) {
        win32::KernelObject* object = win32::handle_lookup(token, &kTokenOps);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        win32::object_release(object);
    }
    *is_member = FALSE;
    const auto* wanted = static_cast<const BYTE*>(sid);
    for (const win32::TokenGroup& g : current_groups()) {
        if ((g.attributes & SE_GROUP_ENABLED) == 0 || (g.attributes & SE_GROUP_USE_FOR_DENY_ONLY) != 0)
            continue;
        std::vector<BYTE> bytes(sid_bytes(g.sub_authorities.size()));
        write_sid(bytes.data(), g.authority, g.sub_authorities);
        // Equal counts mean equal lengths, so memcmp stays inside the caller's SID even when a
        // group's SID is longer.
        if (wanted[1] == bytes[1] && std::memcmp(wanted, bytes.data(), bytes.size()) == 0)
            *is_member = TRUE;
    }
    return TRUE;
}
