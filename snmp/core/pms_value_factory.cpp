// The value factories: a class per type number, parsed from text or set from a number.
#include <new>

#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_number_values.h"
#include "snmp/core/pms_octet_values.h"
#include "snmp/core/pms_oid_value.h"

namespace {

CPmsValue* make_value(long type)
{
    switch (type) {
    case PMS_TYPE_INTEGER: return new (std::nothrow) CPmsInteger;
    case PMS_TYPE_OCTET_STRING: return new (std::nothrow) CPmsOctetString;
    case PMS_TYPE_NULL: return new (std::nothrow) CPmsNull;
    case PMS_TYPE_OID: return new (std::nothrow) CPmsOid;
    case PMS_TYPE_IP_ADDRESS: return new (std::nothrow) CPmsIpAddress;
    case PMS_TYPE_COUNTER32: return new (std::nothrow) CPmsCounter32;
    case PMS_TYPE_GAUGE32: return new (std::nothrow) CPmsGauge32;
    case PMS_TYPE_TIME_TICKS: return new (std::nothrow) CPmsTimeTicks;
    case PMS_TYPE_OPAQUE: return new (std::nothrow) CPmsOpaque;
    case PMS_TYPE_COUNTER64: return new (std::nothrow) CPmsCounter64;
    case PMS_TYPE_IPV6_ADDRESS: return new (std::nothrow) CPmsIpv6Address;
    case PMS_TYPE_NO_SUCH_OBJECT:
    case PMS_TYPE_NO_SUCH_INSTANCE:
    case PMS_TYPE_END_OF_MIB_VIEW: return new (std::nothrow) CPmsExceptionValue(type);
    case PMS_TYPE_UDP_ADDRESS: return new (std::nothrow) CPmsUdpAddress;
    case PMS_TYPE_IPX_ADDRESS: return new (std::nothrow) CPmsIpxAddress;
    default: return nullptr;
    }
}

bool known_type(long type)
{
    switch (type) {
    case PMS_TYPE_INTEGER: case PMS_TYPE_OCTET_STRING: case PMS_TYPE_NULL: case PMS_TYPE_OID:
    case PMS_TYPE_IP_ADDRESS: case PMS_TYPE_COUNTER32: case PMS_TYPE_GAUGE32: case PMS_TYPE_TIME_TICKS:
    case PMS_TYPE_OPAQUE: case PMS_TYPE_COUNTER64: case PMS_TYPE_IPV6_ADDRESS: case PMS_TYPE_NO_SUCH_OBJECT:
    case PMS_TYPE_NO_SUCH_INSTANCE: case PMS_TYPE_END_OF_MIB_VIEW: case PMS_TYPE_UDP_ADDRESS:
    case PMS_TYPE_IPX_ADDRESS: return true;
    default: return false;
    }
}

}  // namespace

IPmsValue* pms_create_value(long type, long* err)
{
    if (!known_type(type)) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return nullptr;
    }
    CPmsValue* value = make_value(type);
    if (!value) {
        pms_set_error(err, PMC_E_NO_MEMORY);
        return nullptr;
    }
    long rc = value->initialize();
    if (rc != PMC_OK) {
        value->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    pms_set_error(err, PMC_OK);
    return value;
}

IPmsValue* pms_create_value_from_integer(unsigned long number, long type, long* err)
{
    IPmsValue* value = pms_create_value(type, err);
    if (!value)
        return nullptr;
    long rc = value->set_long(static_cast<long>(number));
    if (rc != PMC_OK) {
        value->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    return value;
}

IPmsValue* pms_create_value_from_string(const char* text, long type, long* err)
{
    if (!text) {
        pms_set_error(err, PMC_E_INVALID_ARG);
        return nullptr;
    }
    IPmsValue* value = pms_create_value(type, err);
    if (!value)
        return nullptr;
    long rc = value->set_text(text);
    if (rc == PMC_OK && !value->is_valid())
        rc = PMC_E_INVALID_ARG;
    if (rc != PMC_OK) {
        value->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    return value;
}
