// The two DEVMODE forms differ only in their two names: the fields between and after them are
// copied as they are, and the driver's private bytes follow unchanged.
#include "platform/spooler/devmode_ansi.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/win32/ansi_text.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

constexpr std::size_t kNameGrowth = sizeof(DEVMODEW) - sizeof(DEVMODEA);  // two names of 32 more bytes each
static_assert(kNameGrowth == 64);
// The fields between the names, and those after the form name, in each form.
constexpr std::size_t kWideMiddle = offsetof(DEVMODEW, dmSpecVersion), kAnsiMiddle = offsetof(DEVMODEA, dmSpecVersion);
constexpr std::size_t kMiddleBytes = offsetof(DEVMODEW, dmFormName) - kWideMiddle;
constexpr std::size_t kWideTail = offsetof(DEVMODEW, dmLogPixels), kAnsiTail = offsetof(DEVMODEA, dmLogPixels);
// The middle fields must be equally long in both forms, since one memcpy length serves both
// directions.
static_assert(offsetof(DEVMODEA, dmFormName) - kAnsiMiddle == kMiddleBytes);

// Works in either direction, depending on the offsets passed. A record that ends right where the
// tail begins has no tail to copy.
void copy_fields(const BYTE* from, std::size_t from_middle, std::size_t from_tail, std::size_t from_size, BYTE* to,
                 std::size_t to_middle, std::size_t to_tail)
{
    std::memcpy(to + to_middle, from + from_middle, kMiddleBytes);
    if (from_size > from_tail)
        std::memcpy(to + to_tail, from + from_tail, from_size - from_tail);
}

}  // namespace

std::vector<BYTE> devmode_to_ansi(const DEVMODEW* wide)
{
    // The lower limit ensures that both names are wholly present, the upper one that the tail copy
    // stays within the structure.
    if (wide == nullptr || wide->dmSize < kWideTail || wide->dmSize > sizeof(DEVMODEW))
        return {};
    // With dmSize 220 and 100 private bytes, the result is 156 + 100 = 256 bytes.
    const std::size_t size = wide->dmSize - kNameGrowth;
    std::vector<BYTE> out(size + wide->dmDriverExtra);
    const auto* from = reinterpret_cast<const BYTE*>(wide);
    copy_fields(from, kWideMiddle, kWideTail, wide->dmSize, out.data(), kAnsiMiddle, kAnsiTail);
    auto* ansi = reinterpret_cast<DEVMODEA*>(out.data());
    // A name that fills its whole field has no terminator, so the search for its end is bounded by
    // the field.
    const std::string device = win32::wide_to_ansi({wide->dmDeviceName, win32::wide_length_bounded(wide->dmDeviceName, CCHDEVICENAME)});
    const std::string form = win32::wide_to_ansi({wide->dmFormName, win32::wide_length_bounded(wide->dmFormName, CCHFORMNAME)});
    win32::copy_ansi_cut(device, reinterpret_cast<LPSTR>(ansi->dmDeviceName), CCHDEVICENAME);
    win32::copy_ansi_cut(form, reinterpret_cast<LPSTR>(ansi->dmFormName), CCHFORMNAME);
    // Must follow copy_fields, which brought the wide dmSize over with the middle fields.
    ansi->dmSize = static_cast<WORD>(size);
    // The private bytes start at dmSize, not at the structure's full size, in both forms.
    std::memcpy(out.data() + size, from + wide->dmSize, wide->dmDriverExtra);
    return out;
}

std::vector<BYTE> devmode_to_wide(const DEVMODEA* ansi)
{
    if (ansi == nullptr || ansi->dmSize < kAnsiTail || ansi->dmSize > sizeof(DEVMODEA))
        return {};
    // The reverse of the above: 156 grows to 220.
    const std::size_t size = ansi->dmSize + kNameGrowth;
    std::vector<BYTE> out(size + ansi->dmDriverExtra);
    const auto* from = reinterpret_cast<const BYTE*>(ansi);
    copy_fields(from, kAnsiMiddle, kAnsiTail, ansi->dmSize, out.data(), kWideMiddle, kWideTail);
    auto* wide = reinterpret_cast<DEVMODEW*>(out.data());
    // Converts one name and cuts it to 31 characters; the last one stays zero from the vector's
    // initial fill and ends the name.
    auto name = [](const BYTE* bytes, WCHAR* into, std::size_t width) {
        std::u16string text;
        win32::ansi_to_wide(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), width), text);
        text.resize(std::min(text.size(), width - 1));
        std::memcpy(into, text.data(), text.size() * sizeof(WCHAR));
    };
    name(ansi->dmDeviceName, wide->dmDeviceName, CCHDEVICENAME);
    name(ansi->dmFormName, wide->dmFormName, CCHFORMNAME);
    // Replaces the ANSI size that copy_fields carried over; dmDriverExtra came with it and is
    // already right.
    wide->dmSize = static_cast<WORD>(size);
    std::memcpy(out.data() + size, from + ansi->dmSize, ansi->dmDriverExtra);
    return out;
}

}  // namespace spooler
