// Security descriptors, access-control lists and SIDs, as a program builds them for a named
// object it shares with other users' programs.
//
// There are no users to keep apart here. The records are built byte for byte as on Windows
// and the access entries of a descriptor's DACL are kept with the event, mutex or semaphore
// created with it, so tests can check what a program would have granted
// (win32::object_access_entries).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/file_io.h"  // GENERIC_ALL
#include "platform/win32/handle.h"
#include "platform/win32/sync.h"    // SYNCHRONIZE
#include "platform/win32/token.h"   // SIDs
#include "platform/win32/types.h"

using ACCESS_MASK = DWORD;

// A SID: revision 1, the count of sub-authorities, the authority, then the sub-authorities.
struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};
static_assert(sizeof(SID) == 12);

struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
static_assert(sizeof(ACL) == 8);
using PACL = ACL*;

struct ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};
static_assert(sizeof(ACE_HEADER) == 4);

struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;  // the SID begins here
};
static_assert(sizeof(ACCESS_ALLOWED_ACE) == 12);

// The absolute form (x64 layout).
struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR) == 40);
using PSECURITY_DESCRIPTOR = void*;

constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
constexpr DWORD SECURITY_DESCRIPTOR_MIN_LENGTH = sizeof(SECURITY_DESCRIPTOR);
constexpr DWORD ACL_REVISION = 2;
constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
constexpr WORD SE_DACL_PRESENT = 0x0004;
constexpr BYTE SECURITY_WORLD_SID_AUTHORITY[6] = {0, 0, 0, 0, 0, 1};
constexpr DWORD SECURITY_WORLD_RID = 0;

constexpr ACCESS_MASK DELETE = 0x00010000;
constexpr ACCESS_MASK READ_CONTROL = 0x00020000;
constexpr ACCESS_MASK WRITE_DAC = 0x00040000;
constexpr ACCESS_MASK WRITE_OWNER = 0x00080000;
constexpr ACCESS_MASK MUTEX_MODIFY_STATE = 0x0001;

extern "C" {
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted);
BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted);
BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL defaulted);
DWORD GetLengthSid(PSID sid);
BOOL IsValidSid(PSID sid);
// `size` bytes for the list and the entries to come.
BOOL InitializeAcl(PACL acl, DWORD size, DWORD revision);
// Fails with ERROR_ALLOTTED_SPACE_EXCEEDED when the entry does not fit the list's size.
BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid);
}

namespace win32 {

// One access-allowed entry of a DACL: the rights and the SID as text ("S-1-1-0").
struct AccessEntry {
    ACCESS_MASK mask = 0;
    std::string sid;
};

// The allowed entries of the descriptor's DACL; false for a descriptor without one (or not a
// whole one).
bool security_descriptor_entries(const void* descriptor, std::vector<AccessEntry>& out);

// The entries given with the named object when it was made (CreateEventW and its kin with a
// security descriptor); empty when none was given or the handle is not such an object.
std::vector<AccessEntry> object_access_entries(HANDLE object);

}  // namespace win32
