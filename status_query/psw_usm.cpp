// The context's SNMPv3 user object: defaults, and the caller's parameter block over them.
#include "status_query/psw_usm.h"

#include <openssl/crypto.h>

#include "snmp/core/pmc_result.h"
#include "status_query/psw_settings.h"
#include "status_query/psw_tables.h"

CPSWDefaultUSM::CPSWDefaultUSM() { restore_defaults(); }

CPSWDefaultUSM::~CPSWDefaultUSM()
{
    OPENSSL_cleanse(auth_pass_phrase_, sizeof auth_pass_phrase_);
    OPENSSL_cleanse(priv_pass_phrase_, sizeof priv_pass_phrase_);
}

void CPSWDefaultUSM::restore_defaults()
{
    version_ = -1;
    psw_copy_text(user_name_, "Qdrivers");
    security_level_ = 2;
    auth_protocol_ = 1;
    priv_protocol_ = 1;
    psw_setting_auth_pass_phrase(auth_pass_phrase_, sizeof auth_pass_phrase_);
    psw_setting_priv_pass_phrase(priv_pass_phrase_, sizeof priv_pass_phrase_);
    psw_copy_text(context_name_, "");
}

namespace {

bool in_range(int value) { return value >= 0 && value <= 2; }

}  // namespace

void CPSWDefaultUSM::set(int version, const PSWSnmpV3Param* param)
{
    restore_defaults();
    if (in_range(version)) version_ = version;
    if (!param) return;
    // The block comes from the caller: never read past a field, terminated or not.
    char text[512];
    auto field = [&text](const char* in, std::size_t width) {
        std::size_t length = 0;
        while (length < width - 1 && in[length]) ++length;
        for (std::size_t k = 0; k < length; ++k) text[k] = in[k];
        text[length] = '\0';
        return length != 0;
    };
    if (field(param->user, sizeof param->user)) psw_copy_text(user_name_, text);
    if (in_range(param->security_level)) security_level_ = param->security_level;
    if (in_range(param->auth_protocol)) auth_protocol_ = param->auth_protocol;
    if (in_range(param->priv_protocol)) priv_protocol_ = param->priv_protocol;
    if (field(param->auth_pass_phrase, sizeof param->auth_pass_phrase)) psw_copy_text(auth_pass_phrase_, text);
    if (field(param->priv_pass_phrase, sizeof param->priv_pass_phrase)) psw_copy_text(priv_pass_phrase_, text);
    if (field(param->context, sizeof param->context)) psw_copy_text(context_name_, text);
    OPENSSL_cleanse(text, sizeof text);
}

int psw_check_v3_param(int version, const PSWSnmpV3Param* param)
{
    if (version != 2 || !param) return PMC_OK;
    // A code out of range is the caller's mistake: taking the defaults in its place would
    // send the library's own user and pass phrases to a device the caller meant otherwise.
    const bool known = in_range(param->security_level) && in_range(param->auth_protocol) &&
                       in_range(param->priv_protocol);
    return known ? PMC_OK : PMC_E_INVALID_ARG;
}

PmcUsmParam psw_usm_param(IPSWPluginUSM* usm)
{
    return {usm->get_user_name(),     usm->get_security_level(),   usm->get_auth_protocol(),
            usm->get_priv_protocol(), usm->get_auth_pass_phrase(), usm->get_priv_pass_phrase(),
            usm->get_context_name()};
}
