// Building security descriptors, access lists and SIDs, and reading their access entries back.
#include "platform/win32/security.h"

#include <cstring>

#include "platform/win32/last_error.h"

namespace {

// Builds security descriptors, access lists and SIDs in memory that the caller supplies, and reads
// the access-allowed entries back as masks and SID text. A descriptor and a list must each be
// initialized before anything is added, because the later calls check the revision that
// initializing writes. The descriptor stores pointers to its list, owner and group, so these must
// outlive its use, while a list holds its own copy of each SID. Reading back walks the list by the
// entry sizes and gives up at the first entry that does not fit.
constexpr DWORD kMaxSubAuthorities = 8;
constexpr DWORD ERROR_INVALID_ACL = 1336;
constexpr DWORD ERROR_INVALID_SID = 1337;
constexpr DWORD ERROR_INVALID_SECURITY_DESCR = 1338;
constexpr DWORD ERROR_ALLOTTED_SPACE_EXCEEDED = 1344;
constexpr DWORD ERROR_UNKNOWN_REVISION = 1305;

// Accepts only a descriptor whose revision InitializeSecurityDescriptor has set; the setters go
// through here before they write.
SECURITY_DESCRIPTOR* descriptor_of(PSECURITY_DESCRIPTOR descriptor)
{
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    return sd;
}

DWORD sid_length(const SID* sid)
{
    // Eight fixed bytes and four for each sub-authority: S-1-1-0 has one and takes 12.
    return 8 + 4u * sid->SubAuthorityCount;
}

bool valid_sid(const void* sid)
{
    const auto* s = static_cast<const SID*>(sid);
    // The count is limited before anyone derives a length from it, so a valid SID takes at most 8
    // + 4 * 8 = 40 bytes.
    return s != nullptr && s->Revision == 1 && s->SubAuthorityCount <= kMaxSubAuthorities;
}

std::string sid_text(const SID* sid)
{
    unsigned long long authority = 0;
    // The authority is stored with its highest byte first: 0, 0, 0, 0, 0, 1 becomes 1.
    for (BYTE b : sid->IdentifierAuthority.Value)
        authority = authority << 8 | b;
    std::string text = "S-1-" + std::to_string(authority);
    for (BYTE i = 0; i < sid->SubAuthorityCount; ++i) {
        DWORD part;
        // The struct declares just one sub-authority, so the further ones are reached by byte
        // offset: the second lies at 8 + 4 = 12.
        std::memcpy(&part, reinterpret_cast<const BYTE*>(sid) + 8 + 4 * i, sizeof part);
        text += "-" + std::to_string(part);
    }
    return text;
}

}  // namespace

extern "C" BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision)
{
    if (descriptor == nullptr || revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(descriptor == nullptr ? ERROR_INVALID_PARAMETER : ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    // Zeroing also clears the DACL flag and all the pointers, so a fresh descriptor counts as
    // having no DACL.
    std::memset(descriptor, 0, sizeof(SECURITY_DESCRIPTOR));
    static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

extern "C" BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL)
{
    SECURITY_DESCRIPTOR* sd = descriptor_of(descriptor);
    if (sd == nullptr)
        return FALSE;
    // The pointer and the flag change together; when the list is not present, the pointer given is
    // ignored.
    sd->Dacl = present ? dacl : nullptr;
    sd->Control = static_cast<WORD>(present ? sd->Control | SE_DACL_PRESENT : sd->Control & ~SE_DACL_PRESENT);
    return TRUE;
}

extern "C" BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL)
{
    SECURITY_DESCRIPTOR* sd = descriptor_of(descriptor);
    if (sd == nullptr)
        return FALSE;
    sd->Group = group;
    return TRUE;
}

extern "C" BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL)
{
    SECURITY_DESCRIPTOR* sd = descriptor_of(descriptor);
    if (sd == nullptr)
        return FALSE;
    sd->Owner = owner;
    return TRUE;
}

extern "C" DWORD GetLengthSid(PSID sid)
{
    // The length is worked out from the count only after the SID has passed the check; an invalid
    // one answers 0.
    return valid_sid(sid) ? sid_length(static_cast<const SID*>(sid)) : 0;
}

extern "C" BOOL IsValidSid(PSID sid)
{
    return valid_sid(sid) ? TRUE : FALSE;
}

extern "C" BOOL InitializeAcl(PACL acl, DWORD size, DWORD revision)
{
    // The list's size is kept in a 16-bit field, so 0xFFFF is the most it can record.
    if (acl == nullptr || size < sizeof(ACL) || size > 0xFFFF || revision != ACL_REVISION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *acl = ACL{static_cast<BYTE>(revision), 0, static_cast<WORD>(size), 0, 0};
    return TRUE;
}

// The end of the entries now in the list.
static DWORD used_size(const ACL* acl)
{
    // Entries vary in length, so the end is found by adding up their sizes from behind the list
    // header.
    DWORD at = sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER header;
        std::memcpy(&header, reinterpret_cast<const BYTE*>(acl) + at, sizeof header);
        at += header.AceSize;
    }
    return at;
}

extern "C" BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid)
{
    if (acl == nullptr || acl->AclRevision != ACL_REVISION || revision != ACL_REVISION) {
        SetLastError(ERROR_INVALID_ACL);
        return FALSE;
    }
    if (!valid_sid(sid)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    const DWORD length = sid_length(static_cast<const SID*>(sid));
    // SidStart is the first four bytes of the SID and must not count twice: for a 12-byte SID the
    // entry takes 12 - 4 + 12 = 20 bytes.
    const DWORD entry_size = static_cast<DWORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) + length;
    const DWORD at = used_size(acl);
    // An empty list ends at 8, so its first entry of 20 bytes needs a list of at least 28.
    if (at + entry_size > acl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    BYTE* place = reinterpret_cast<BYTE*>(acl) + at;
    const ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, 0, static_cast<WORD>(entry_size)};
    std::memcpy(place, &header, sizeof header);
    std::memcpy(place + sizeof header, &mask, sizeof mask);
    std::memcpy(place + sizeof header + sizeof mask, sid, length);
    // Counted once the entry is complete, since the count decides how far the list is walked.
    ++acl->AceCount;
    return TRUE;
}

namespace win32 {

bool security_descriptor_entries(const void* descriptor, std::vector<AccessEntry>& out)
{
    out.clear();
    const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
    if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION || !(sd->Control & SE_DACL_PRESENT) ||
        sd->Dacl == nullptr)
        return false;
    const ACL* acl = sd->Dacl;
    DWORD at = sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        const BYTE* place = reinterpret_cast<const BYTE*>(acl) + at;
        ACE_HEADER header;
        std::memcpy(&header, place, sizeof header);
        // The minimum size also keeps the walk moving, as an entry of size 0 would leave it in
        // place.
        if (header.AceSize < sizeof(ACCESS_ALLOWED_ACE) || at + header.AceSize > acl->AclSize)
            return false;
        // Entries of other types are stepped over by their size and left out of the result.
        if (header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
            AccessEntry entry;
            std::memcpy(&entry.mask, place + sizeof header, sizeof entry.mask);
            const auto* sid = reinterpret_cast<const SID*>(place + sizeof header + sizeof(ACCESS_MASK));
            // The SID must end within its own entry: in one of 20 bytes, a SID with two
            // sub-authorities would need 4 + 4 + 16 = 24 and is refused.
            if (!valid_sid(sid) || sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) + sid_length(sid) > header.AceSize)
                return false;
            entry.sid = sid_text(sid);
            out.push_back(entry);
        }
        at += header.AceSize;
    }
    return true;
}

}  // namespace win32
