// Whether the user runs with the Administrators group enabled in the process token.
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/handle.h"
#include "platform/win32/token.h"

int IsUserAdmin()
{
    SID_IDENTIFIER_AUTHORITY nt{{0, 0, 0, 0, 0, SECURITY_NT_AUTHORITY_VALUE}};
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return 0;
    // Membership as the system grants rights: a deny-only group of a filtered token, or a
    // disabled one, does not make an administrator.
    BOOL member = FALSE;
    BOOL asked = CheckTokenMembership(nullptr, administrators, &member);
    FreeSid(administrators);
    return asked && member ? 1 : 0;
}
