// Library settings read from the environment, with their defaults.
#include "status_query/psw_settings.h"

#include <cstdlib>

#include "status_query/psw_tables.h"

namespace {

// Reads one setting from the environment on every call, so a changed variable counts from the next
// read and nothing is cached. The fallback applies only to an unset variable; one set to an empty
// string yields an empty text.
void read_setting(const char* name, const char* fallback, char* out, std::size_t size)
{
    const char* value = std::getenv(name);
    psw_copy_text(out, size, value ? value : fallback);
}

}  // namespace

void psw_setting_write_community(char* out, std::size_t size)
{
    read_setting("PSW_SNMP_WRITE_COMMUNITY", "tolvern", out, size);
}

void psw_setting_auth_pass_phrase(char* out, std::size_t size)
{
    read_setting("PSW_SNMPV3_AUTH_PASS_PHRASE", "k9WopLx2RtnB7cVsq4Ye", out, size);
}

void psw_setting_priv_pass_phrase(char* out, std::size_t size)
{
    read_setting("PSW_SNMPV3_PRIV_PASS_PHRASE", "Hg5MxwT8pZrN3yaKd6Lo", out, size);
}
