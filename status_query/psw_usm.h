// The SNMPv3 user object: the interface the option classes take, and the context's default one.
#pragma once

#include "snmp/client/pmc_get_data.h"
#include "status_query/psw_records.h"

// Slot order is part of the exported class interface: do not reorder.
class IPSWPluginUSM {
public:
    virtual void set(int version, const PSWSnmpV3Param* param) = 0;
    virtual void release() = 0;
    virtual int get_version() = 0;
    virtual const char* get_user_name() = 0;
    virtual int get_security_level() = 0;
    virtual int get_auth_protocol() = 0;
    virtual int get_priv_protocol() = 0;
    virtual const char* get_auth_pass_phrase() = 0;
    virtual const char* get_priv_pass_phrase() = 0;
    virtual const char* get_context_name() = 0;
    virtual ~IPSWPluginUSM() = default;
};

class CPSWDefaultUSM : public IPSWPluginUSM {
public:
    CPSWDefaultUSM();
    ~CPSWDefaultUSM() override;

    // Restores the defaults, then takes the version (0 to 2) and every usable field of param.
    void set(int version, const PSWSnmpV3Param* param) override;
    void release() override { delete this; }
    int get_version() override { return version_; }
    const char* get_user_name() override { return user_name_; }
    int get_security_level() override { return security_level_; }
    int get_auth_protocol() override { return auth_protocol_; }
    int get_priv_protocol() override { return priv_protocol_; }
    const char* get_auth_pass_phrase() override { return auth_pass_phrase_; }
    const char* get_priv_pass_phrase() override { return priv_pass_phrase_; }
    const char* get_context_name() override { return context_name_; }

private:
    void restore_defaults();

    int version_;
    char user_name_[64];
    int security_level_;
    int auth_protocol_;
    int priv_protocol_;
    char auth_pass_phrase_[64];
    char priv_pass_phrase_[64];
    char context_name_[512];
};

// PMC_OK when the block's security level and protocols are codes the user object knows (0 to 2),
// else -2; the block is read only for SNMPv3 (version 2), so any other version passes.
int psw_check_v3_param(int version, const PSWSnmpV3Param* param);

// The client parameters of a user object; the texts point into the object.
PmcUsmParam psw_usm_param(IPSWPluginUSM* usm);
