// What starting the "Spooler" service does here: the hook the service manager runs in the
// process that starts it. Nothing is reread yet; the port keys will be read here.
#include "platform/win32/service.h"

namespace spooler {
namespace {

// Called by StartServiceA("Spooler") once the start was taken, in the starting process.
void service_started() {}

// Set when the library is loaded, so that every process that can start the spooler has it.
const bool hook_set = (win32::set_service_start_hook("Spooler", &service_started), true);

}  // namespace
}  // namespace spooler
