// A request of the host's channel as bytes: its record, the printer's name, the value name,
// the input bytes and the caller's buffer, each of the size the record gives.
#include <cstring>

#include "platform/spooler/host_channel.h"

namespace spooler {
namespace {

// host_decode_request refuses a record with a bit outside this mask, so a new flag has to be added
// here too.
constexpr DWORD kKnownFlags = HOST_HAS_NAME | HOST_HAS_IN | HOST_HAS_OUT | HOST_HAS_RETURNED;

// With nothing to add, `data` may be null, as from an empty vector, and is not touched.
void append(std::string& bytes, const void* data, std::size_t size)
{
    if (size != 0) bytes.append(static_cast<const char*>(data), size);
}

// The value name goes to the monitor as a C string, so a name with a null inside would pass the
// length checks and arrive shortened.
bool holds_no_terminator(const std::u16string& text) { return text.find(u'\0') == std::u16string::npos; }

}  // namespace

// Sizes come from the containers except `out_size`, which is sent even when there is no buffer.
// The caller keeps the names within their limits, as the counts are narrowed to WORD, and fills
// `out` with exactly `out_size` bytes when HOST_HAS_OUT is set.
std::string host_encode_request(const HostRequest& request)
{
    HostPortDataRequest record{};
    record.control_id = request.control_id;
    record.flags = request.flags;
    record.returned = request.returned;
    record.in_size = static_cast<DWORD>(request.in.size());
    record.out_size = request.out_size;
    record.printer_chars = static_cast<WORD>(request.printer.size());
    record.name_chars = static_cast<WORD>(request.name.size());
    std::string body;
    append(body, &record, sizeof record);
    append(body, request.printer.data(), 2 * request.printer.size());
    append(body, request.name.data(), 2 * request.name.size());
    append(body, request.in.data(), request.in.size());
    append(body, request.out.data(), request.out.size());
    return body;
}

// Checks every size before the first copy. On false `request` may already be filled, since the
// names are searched for nulls last.
bool host_decode_request(const std::string& body, HostRequest& request)
{
    HostPortDataRequest record{};
    if (body.size() < sizeof record || body.size() > kHostMostBody) return false;
    std::memcpy(&record, body.data(), sizeof record);
    const bool has_name = (record.flags & HOST_HAS_NAME) != 0;
    const bool has_in = (record.flags & HOST_HAS_IN) != 0;
    const bool has_out = (record.flags & HOST_HAS_OUT) != 0;
    // Added up as size_t, because in_size and out_size are unchecked 32-bit values at this point.
    // A printer of 3 characters, a name of 4, 10 input bytes and a 16-byte buffer must give the
    // record and 14 + 10 + 16 = 40 bytes; without HOST_HAS_OUT, 24.
    const std::size_t expected = sizeof record + 2 * (std::size_t{record.printer_chars} + record.name_chars) +
                                 std::size_t{record.in_size} + (has_out ? std::size_t{record.out_size} : 0);
    // Data without its flag is refused, but a flag without data is valid: it means an empty name
    // or input, not a null one.
    if ((record.flags & ~kKnownFlags) != 0 || record.printer_chars == 0 || record.printer_chars > kHostMostNameChars ||
        record.name_chars > kHostMostNameChars || (!has_name && record.name_chars != 0) ||
        record.in_size > kHostMostInBytes || (!has_in && record.in_size != 0) || record.out_size > kHostMostOutBytes ||
        expected != body.size())
        return false;
    const char* at = body.data() + sizeof record;
    request = HostRequest{};
    request.control_id = record.control_id;
    request.flags = record.flags;
    request.returned = record.returned;
    request.out_size = record.out_size;
    request.printer.resize(record.printer_chars);
    std::memcpy(request.printer.data(), at, 2 * request.printer.size());
    at += 2 * request.printer.size();
    request.name.resize(record.name_chars);
    std::memcpy(request.name.data(), at, 2 * request.name.size());
    at += 2 * request.name.size();
    request.in.assign(at, at + record.in_size);
    at += record.in_size;
    if (has_out) request.out.assign(at, at + record.out_size);
    return holds_no_terminator(request.printer) && holds_no_terminator(request.name);
}

}  // namespace spooler
