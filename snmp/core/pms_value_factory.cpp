// The value factories: a class per type number, parsed from text or set from a number.
#include <new>

#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_number_values.h"
#include "snmp/core/pms_octet_values.h"
#include "snmp/core/pms_object_block.h"
#include "snmp/core/pms_oid_value.h"

namespace {

// A new object of class T in the block when it has room, else on the heap. Default
// initialisation: the classes' own initialisers are all a new value needs.
template <class T, class... Args>
T* construct(void* at, Args... args)
{
    // An empty argument list gets its own branch because T() would value-initialise, which can
    // zero the whole object first, while plain T runs just the classes' own initialisers.
    if constexpr (sizeof...(Args) == 0)
        return new (at) T;
    else
        return new (at) T(args...);
}

// Tries the block first and falls back to the heap, so a full block costs an allocation but is no
// failure. Null comes back only when the heap attempt fails too.
template <class T, class... Args>
CPmsValue* make(CPmsObjectBlock* block, Args... args)
{
    if (block) {
        if (void* at = block->take(sizeof(T), alignof(T))) {
            T* value = construct<T>(at, args...);
            // Must follow construction, whose initialiser sets block_ to null. Without it release
            // would treat storage inside the block as a heap object of its own.
            value->place_in(block);
            return value;
        }
    }
    if constexpr (sizeof...(Args) == 0)
        return new (std::nothrow) T;
    else
        return new (std::nothrow) T(args...);
}

// Null means either an unknown type or no memory; pms_create_value_in tells the two apart with
// known_type.
CPmsValue* make_value(long type, CPmsObjectBlock* block)
{
    switch (type) {
    case PMS_TYPE_INTEGER: return make<CPmsInteger>(block);
    case PMS_TYPE_OCTET_STRING: return make<CPmsOctetString>(block);
    case PMS_TYPE_NULL: return make<CPmsNull>(block);
    case PMS_TYPE_OID: return make<CPmsOid>(block);
    case PMS_TYPE_IP_ADDRESS: return make<CPmsIpAddress>(block);
    case PMS_TYPE_COUNTER32: return make<CPmsCounter32>(block);
    case PMS_TYPE_GAUGE32: return make<CPmsGauge32>(block);
    case PMS_TYPE_TIME_TICKS: return make<CPmsTimeTicks>(block);
    case PMS_TYPE_OPAQUE: return make<CPmsOpaque>(block);
    case PMS_TYPE_COUNTER64: return make<CPmsCounter64>(block);
    case PMS_TYPE_IPV6_ADDRESS: return make<CPmsIpv6Address>(block);
    // Three types share one class, so the number is handed to the constructor; the other classes
    // are made without arguments.
    case PMS_TYPE_NO_SUCH_OBJECT:
    case PMS_TYPE_NO_SUCH_INSTANCE:
    case PMS_TYPE_END_OF_MIB_VIEW: return make<CPmsExceptionValue>(block, type);
    case PMS_TYPE_UDP_ADDRESS: return make<CPmsUdpAddress>(block);
    case PMS_TYPE_IPX_ADDRESS: return make<CPmsIpxAddress>(block);
    default: return nullptr;
    }
}

template <class T>
constexpr std::size_t room_for()
{
    // The worst case adds the padding needed to reach T's alignment from any address: a size of 40
    // with alignment 8 gives 47, up to 7 bytes of it padding.
    return sizeof(T) + alignof(T) - 1;
}

// Must list the same types as make_value. A type added only there would be reported as
// PMC_E_INVALID_ARG when memory runs out.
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

IPmsValue* pms_create_value_in(long type, CPmsObjectBlock* block, long* err)
{
    CPmsValue* value = make_value(type, block);
    if (!value) {
        pms_set_error(err, known_type(type) ? PMC_E_NO_MEMORY : PMC_E_INVALID_ARG);
        return nullptr;
    }
    long rc = value->initialize();
    if (rc != PMC_OK) {
        // release suits both homes of the value, block or heap, so a failed initialize needs no
        // separate clean-up for each.
        value->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    pms_set_error(err, PMC_OK);
    return value;
}

IPmsValue* pms_create_value(long type, long* err) { return pms_create_value_in(type, nullptr, err); }

IPmsOid* pms_create_oid_in(CPmsObjectBlock* block, long* err)
{
    // Held as CPmsValue, since make returns that for every class; get_oid below then supplies the
    // IPmsOid view the caller wants.
    CPmsValue* oid = make<CPmsOid>(block);
    pms_set_error(err, oid ? PMC_OK : PMC_E_NO_MEMORY);
    return oid ? oid->get_oid() : nullptr;
}

// When creation fails, err already holds the reason. When set_long refuses the number, its code
// replaces the PMC_OK that creation stored, and the half-made value is released.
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
    // A class may take the text and still hold no valid value; that case is turned into
    // PMC_E_INVALID_ARG, so a caller gets a valid value or null.
    if (rc == PMC_OK && !value->is_valid())
        rc = PMC_E_INVALID_ARG;
    if (rc != PMC_OK) {
        value->release();
        pms_set_error(err, rc);
        return nullptr;
    }
    return value;
}

// Needs the same class for each type as make_value, or a block sized from these figures could be
// too small and send values to the heap.
std::size_t pms_value_size_in_block(long type)
{
    switch (type) {
    case PMS_TYPE_INTEGER: return room_for<CPmsInteger>();
    case PMS_TYPE_OCTET_STRING: return room_for<CPmsOctetString>();
    case PMS_TYPE_NULL: return room_for<CPmsNull>();
    case PMS_TYPE_OID: return room_for<CPmsOid>();
    case PMS_TYPE_IP_ADDRESS: return room_for<CPmsIpAddress>();
    case PMS_TYPE_COUNTER32: return room_for<CPmsCounter32>();
    case PMS_TYPE_GAUGE32: return room_for<CPmsGauge32>();
    case PMS_TYPE_TIME_TICKS: return room_for<CPmsTimeTicks>();
    case PMS_TYPE_OPAQUE: return room_for<CPmsOpaque>();
    case PMS_TYPE_COUNTER64: return room_for<CPmsCounter64>();
    case PMS_TYPE_IPV6_ADDRESS: return room_for<CPmsIpv6Address>();
    case PMS_TYPE_NO_SUCH_OBJECT:
    case PMS_TYPE_NO_SUCH_INSTANCE:
    case PMS_TYPE_END_OF_MIB_VIEW: return room_for<CPmsExceptionValue>();
    case PMS_TYPE_UDP_ADDRESS: return room_for<CPmsUdpAddress>();
    case PMS_TYPE_IPX_ADDRESS: return room_for<CPmsIpxAddress>();
    default: return 0;
    }
}
