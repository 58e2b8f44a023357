// A simulated printer on loopback: raw TCP jobs (the 9100 service) and a USB-style link,
// PJL status answers for a condition the test sets, a device id, the count and a kept part of
// the bytes it got, and the pages it decoded from the PCL XL streams of its jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"

namespace printer_sim {

enum class Condition { ready, paper_out, cover_open, toner_low, offline, busy, slow };

// One tray with paper in it, as the device id lists it: the eight words the language monitor
// answers for a tray.
struct LoadedTray {
    int number = 0;          // from 1
    int capacity_class = 0;  // 3 a 250-sheet tray, 4 a 500-sheet tray
    int variant = 0;         // 1 the large form of a class-3 tray
    int media_code = 0;      // the monitor's media-type code
    int reserved = 0;        // a word the driver does not read
    int feed = 0;            // the paper along the feed, tenths of a millimetre; -1 unknown
    int cross = 0;           // across the feed
    int direction = 0;       // media direction
};

// The input trays the printer reports. The status record of its device id has room for the
// manual-feed tray alone: its class index (1 to 3; 0 when there is none) and whether paper is
// loaded in it. Loaded trays, when there are any, are listed in a pair of their own.
struct InputTrays {
    int manual_feed_class = 0;
    bool manual_feed_paper = false;
    std::vector<LoadedTray> loaded;
};

// Keeps all of what it names: received bytes or decoded pages.
constexpr std::size_t kKeepAll = SIZE_MAX;

struct Options {
    std::string manufacturer = "SIMULATED";
    std::string model = "Colour Laser";
    std::string command_set = "PJL,PCLXL,POSTSCRIPT";
    // Real milliseconds a reply waits in the slow condition.
    int slow_reply_ms = 300;
    PclxlLimits page_limits;
    // What the printer keeps of what it gets, so that its memory does not grow with its jobs:
    // the first `kept_bytes` bytes received (every byte is counted) and the first `kept_pages`
    // pages decoded. A test that reads them whole asks for kKeepAll.
    std::size_t kept_bytes = 64 * 1024;
    std::size_t kept_pages = 4;
    // And of the "@PJL" command lines, at least the latest `kept_commands` (older ones go in
    // batches once there are twice as many).
    std::size_t kept_commands = 4096;
    // False: a kept page keeps all but its pixels (media, sides, forms and texts), for tests
    // that count and read many pages.
    bool keep_pixels = true;
};

struct Printer;

// Listens on 127.0.0.1 with free ports; NULL when a socket cannot be made.
Printer* start(const Options& options = {});
// Closes every connection and joins every thread.
void stop(Printer* printer);

std::uint16_t tcp_port(const Printer* printer);
std::uint16_t usb_port(const Printer* printer);

// Sets the PJL status answers and the status record of the device id: ready 0x1400; paper out
// 0x1002 with error 024-963, the manual-feed tray (2001) empty and A4 plain paper wanted; cover
// open 0x0F00 with the cover's bit; toner low 0x1308 with 093-426 and the black toner marked
// low; off-line 0x1100; busy 0x1200. The fields go over the record the test set, which a
// later set_status_record replaces whole.
void set_condition(Printer* printer, Condition condition);
// The "STS:" field of the device id, used as given (its length is not checked, so tests
// can send a broken one).
void set_status_field(Printer* printer, const std::string& field);
// The status record (at most 60 bytes, zero-filled) the "STS:" field carries; all zero at
// the start.
void set_status_record(Printer* printer, const std::vector<std::uint8_t>& record);
// Writes the trays into the status record (its manual-feed tray word at byte 30, big-endian),
// lists the loaded ones in the device id ("TRAYS:" with one entry a tray, entries parted by
// '/', words by ','), and reports them from then on.
void set_input_trays(Printer* printer, const InputTrays& trays);
// The 82-character field that carries `record` (at most 60 bytes) in base64.
std::string status_field_from_record(const std::vector<std::uint8_t>& record);
std::string device_id(Printer* printer);

// The bytes received on both channels, in order of arrival, as far as they are kept.
std::string received(Printer* printer);
// How many bytes were received on both channels.
std::size_t received_count(Printer* printer);
// The "@PJL" command lines received, without their line ends, as far as they are kept.
std::vector<std::string> pjl_commands(Printer* printer);
// Waits (real time, bounded) until at least `bytes` were received.
bool wait_received(Printer* printer, std::size_t bytes, int timeout_ms = 5000);
// Waits (real time, bounded) until the "@PJL" command line `command` was received.
bool wait_pjl_command(Printer* printer, const std::string& command, int timeout_ms = 2000);

// Pages decoded from the PCL XL streams of all jobs, in order of arrival, as far as they are kept.
std::vector<DecodedPage> pages(Printer* printer);
// How many pages were decoded.
std::size_t pages_decoded(Printer* printer);
// Faults met while decoding them, in order.
std::vector<PclxlErrorRecord> page_errors(Printer* printer);
// Waits (real time, bounded) until `count` PCL XL streams have ended (at their exit or as
// their connection closed).
bool wait_streams(Printer* printer, int count, int timeout_ms = 5000);

// The USB link takes at most this many bytes per write (0: all).
void set_write_limit(Printer* printer, std::uint32_t bytes);
// A silent printer takes no data and sends nothing: USB writes time out, TCP data is
// not read.
void set_silent(Printer* printer, bool silent);
// Closes the open connections; later connections are served again.
void drop_connections(Printer* printer);
int connections_accepted(Printer* printer);
// Waits (real time, bounded) until no connection is open and each closed one has been read
// to its end.
bool wait_idle(Printer* printer, int timeout_ms);

}  // namespace printer_sim
