// The shared record of the recording test modules.
#include "platform/gdi/testing/recorder.h"

#include <mutex>

namespace gdi_recorder {
namespace {

// Keeps the one record that the tests and the recording modules share. Calls are appended by
// record and drained by take, and reset puts everything back to its defaults; these three hold the
// lock. The remaining functions return references into the record, which callers read and write
// outside the lock.
struct Record {
    std::mutex lock;
    Settings settings;
    std::vector<std::string> calls;
    std::vector<const DEVMODEW*> handed;
    std::vector<BYTE> enabled;
    HANDLE event_printer = nullptr;
    HANDLE driver_printer = nullptr;
    EscapeAnswer escape_answer;
    DriverDocument document;
};

Record& the_record()
{
    // The record is never deleted, so it stays usable for calls that arrive while static objects
    // are being destroyed.
    static Record* r = new Record;
    return *r;
}

}  // namespace

void reset()
{
    Record& r = the_record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.settings = Settings{};
    r.calls.clear();
    r.handed.clear();
    r.enabled.clear();
    r.event_printer = r.driver_printer = nullptr;
    r.escape_answer = nullptr;
    r.document = DriverDocument{};
}

Settings& settings() { return the_record().settings; }

void record(const std::string& line)
{
    Record& r = the_record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.calls.push_back(line);
}

std::vector<std::string> take()
{
    Record& r = the_record();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<std::string> out;
    // The swap empties only the list of calls; settings, handles and DEVMODEs stay until reset.
    out.swap(r.calls);
    return out;
}

std::vector<const DEVMODEW*>& handed_devmodes() { return the_record().handed; }
std::vector<BYTE>& enabled_devmode() { return the_record().enabled; }
HANDLE& event_printer() { return the_record().event_printer; }
HANDLE& driver_printer() { return the_record().driver_printer; }
EscapeAnswer& escape_answer() { return the_record().escape_answer; }
DriverDocument& driver_document() { return the_record().document; }

}  // namespace gdi_recorder
