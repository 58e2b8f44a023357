// The values the manager itself makes, from their sources: the spooler's jobs and printer, the
// language monitor's "PrinterStatus" and "PrinterExtStatus", the provider's presence and a
// standing "Wake Up".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace status_manager {

struct Session;

// Which sources a file change stands for.
enum OwnSource : unsigned {
    SOURCE_JOBS = 0x1,          // "<state>/spool/jobs.txt"
    SOURCE_PRINTERS = 0x2,      // "<state>/spooler.txt"
    SOURCE_MONITOR = 0x4,       // "PrinterStatus", "PrinterExtStatus"
    SOURCE_PROVIDER = 0x8,      // a provider came or went
    SOURCE_WAKE_UP = 0x10,      // a "Wake Up" began or ended
    SOURCE_QUEUE_TRIGGER = 0x20, // the monitor's 4-byte "PrinterQueue"
};

// The value as the manager makes it, when `lower` (a value file name) is one of its own.
// A value a provider wrote stands in place of the made one for now, except the monitor's
// 4-byte "PrinterQueue", which only asks for the list to be made again.
std::optional<std::string> own_value(Session* session, const std::string& lower);

// The own values a change of `sources` may have changed whose bytes did change since they
// were last made for the session (value file names); the session's copies are renewed.
std::vector<std::string> own_values_changed(Session* session, unsigned sources);

// The source a value file name stands for, 0 for none.
unsigned own_source_of_value(const std::string& lower);

// Marker files in the printer's directory that the watchers follow.
constexpr const char* kProviderMarker = "provider.changed";
constexpr const char* kWakeUpMarker = "wake_up";

}  // namespace status_manager
