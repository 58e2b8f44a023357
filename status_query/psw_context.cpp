// The context behind the handle: discovery and device opening over the finder, options and reader.
#include "status_query/psw_context.h"

#include <new>

// Only code 5 changes its number, to 4. An incoming 4 is not an interface code and gives -1, so
// never pass a framework code through here twice.
int psw_map_protocol(int protocol)
{
    switch (protocol) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    default: return -1;
    }
}

// ff02::1 is the IPv6 all-nodes multicast address on the local link, as IPv6 has no broadcast.
const char* psw_default_target(int framework) { return framework == 4 ? "ff02::1" : "255.255.255.255"; }

CPSWContext::~CPSWContext()
{
    // destroy() and release() are method calls and need the null checks; delete accepts null by
    // itself.
    if (option) option->destroy();
    delete finder;
    delete device;
    // The user objects go last: the objects above point into them.
    if (device_usm) device_usm->release();
    if (usm) usm->release();
}

int CPSWContext::find_devices(const char* address, int protocol, int version, const PSWSnmpV3Param* param,
                              unsigned timeout_ms, unsigned retries, int* count)
{
    const int framework = psw_map_protocol(protocol);
    if (framework < 0) return PMC_E_INVALID_ARG;
    if (framework == 3) return PMC_E_NOT_SUPPORTED;
    // The checks come before usm->set(), so refused parameters leave the user object of the last
    // discovery as it was.
    if (const int checked = psw_check_v3_param(version, param); checked != PMC_OK) return checked;
    const char* target = address ? address : psw_default_target(framework);
    usm->set(version, param);
    if (find_community[0]) finder->set_community(find_community);
    const int result = finder->prepare(framework, target, usm, timeout_ms, retries, 0);
    if (result != PMC_OK) {
        *count = 0;
        return result;
    }
    return finder->find(PSWSupportedModelTable, count);
}

int CPSWContext::init_device(const char* address, int protocol, int version, const PSWSnmpV3Param* param,
                             unsigned timeout_ms, unsigned retries)
{
    // Reserved code 3 passes this mapping, unlike in find_devices(); CPSWDevice::init() refuses it
    // if no earlier step has.
    const int framework = psw_map_protocol(protocol);
    if (framework < 0) return PMC_E_INVALID_ARG;
    if (const int checked = psw_check_v3_param(version, param); checked != PMC_OK) return checked;
    // The old option and device are dropped before their user object is replaced, since they point
    // into it.
    if (option) {
        option->destroy();
        option = nullptr;
    }
    delete device;
    device = nullptr;
    option = new (std::nothrow) CPSWSolvaVTCQXOption();
    if (!option) return PMC_E_NO_MEMORY;
    // Held in a local until the allocation has succeeded, so device_usm stays valid for the
    // destructor if it fails.
    CPSWDefaultUSM* opened = new (std::nothrow) CPSWDefaultUSM();
    if (!opened) return PMC_E_NO_MEMORY;
    // The old user object may go now: nothing points into it any more.
    if (device_usm) device_usm->release();
    device_usm = opened;
    device_usm->set(version, param);
    // An empty community is skipped and leaves the option's own default in place.
    if (option_community[0]) option->SetCommunityStr(option_community);
    // The framework code is cast straight to EProtocol, so psw_map_protocol() and that enum must
    // keep the same numbers.
    const long checked = option->Init(static_cast<IPmcNetworkAddress::EProtocol>(framework), address, device_usm,
                                      timeout_ms, retries, 0);
    if (checked != PMC_OK) return static_cast<int>(checked);
    device = new (std::nothrow) CPSWDevice();
    if (!device) return PMC_E_NO_MEMORY;
    if (option_community[0]) device->set_read_community(option_community);
    if (write_community[0]) device->set_write_community(write_community);
    return device->init(framework, address, device_usm, timeout_ms, retries, 0);
}
