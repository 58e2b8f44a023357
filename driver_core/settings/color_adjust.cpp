// Building and applying the colour adjustment matrix, and checking ICC profile headers.
#include "driver_core/settings/color_adjust.h"

#include <cstring>

#include "driver_core/base/runtime_codepage.h"
#include "driver_core/base/runtime_utils.h"
#include "platform/win32/code_page.h"
#include "platform/win32/file_io.h"

namespace {

// Turns brightness, saturation and contrast into a 3x3 matrix with offsets, and runs pixels
// through it in fixed point. clr_BuildAdjustMatrix does the floating-point work once;
// clr_ApplyMatrix then needs only integers for each pixel. Apart from that, an ICC file is judged
// by signatures in its first 132 bytes, where the narrow-path check converts the path and hands
// over to the wide one. No state is kept between calls.
constexpr double kWeightRed = 0.3;
constexpr double kWeightGreen = 0.59;
constexpr double kWeightBlue = 0.11;

LONG fixed(double value)
{
    return static_cast<LONG>(value * 65536.0);  // truncated toward zero
}

int clamp100(int v)
{
    return v < -100 ? -100 : (v > 100 ? 100 : v);
}

bool signature_is(const unsigned char* header, int at, const char* four)
{
    return std::memcmp(header + at, four, 4) == 0;
}

}  // namespace

int clr_BuildAdjustMatrix(ColorAdjustMatrix* out, SHORT brightness, SHORT saturation, SHORT contrast)
{
    if (out == nullptr)
        return -1;
    const double b = clamp100(brightness);
    const double s = clamp100(saturation);
    const double c = clamp100(contrast);
    // S runs from 0.5 at -100 to 2 at +100, so the lowest saturation still keeps half of the
    // colour. K runs from 0.7 to 1.3.
    const double S = s >= 0 ? 1 + s * 0.01 : 1 + s * 0.005;
    const double K = 1 + c * 0.003;
    // The second part holds white in place when contrast changes: at contrast 100, K is 1.3 and O
    // is -76.5, and 255 * 1.3 - 76.5 is 255 again.
    const double O = b * 0.5 + (1 - K) * 255;
    const double weights[3] = {kWeightRed, kWeightGreen, kWeightBlue};
    // The weights add up to 1, so each row adds up to K. Equal inputs therefore give equal
    // outputs: greys stay grey whatever the saturation.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out->m[row * 3 + col] = fixed(row == col ? (1 - weights[col]) * S + weights[col] * K : weights[col] * (K - S));
    for (LONG& offset : out->offset)
        offset = fixed(O);
    return 0;
}

void clr_ApplyMatrix(const ColorAdjustMatrix* matrix, const BYTE* source, BYTE* destination, DWORD pixels)
{
    if (source == nullptr || destination == nullptr)
        return;
    if (matrix == nullptr) {
        std::memmove(destination, source, static_cast<std::size_t>(pixels) * 3);
        return;
    }
    for (DWORD i = 0; i < pixels; ++i) {
        // All three channels are read before any is written, so source and destination may be the
        // same buffer.
        const BYTE* in = source + 3 * static_cast<std::size_t>(i);
        // Channels in R, G, B order, widened to 16 bits.
        const long long rgb[3] = {in[2] * 257LL, in[1] * 257LL, in[0] * 257LL};
        int out[3];
        for (int row = 0; row < 3; ++row) {
            // 64-bit sums: at the strongest saturation a 32-bit sum would come close to overflowing.
            long long sum = 0;
            for (int col = 0; col < 3; ++col)
                sum += static_cast<long long>(matrix->m[row * 3 + col] >> 2) * rgb[col];
            // The shift by 22 undoes the 16 fraction bits less the 2 dropped above, and the
            // widening by 8 bits. For a coefficient of 1.0 and a byte of 255: 16384 * 65535 >> 22
            // is 255, so an identity matrix changes nothing.
            const long long v = (sum >> 22) + (matrix->offset[row] >> 16);
            out[row] = v < 1 ? 0 : (v >= 255 ? 255 : static_cast<int>(v));
        }
        BYTE* o = destination + 3 * static_cast<std::size_t>(i);
        o[0] = static_cast<BYTE>(out[2]);
        o[1] = static_cast<BYTE>(out[1]);
        o[2] = static_cast<BYTE>(out[0]);
    }
}

// The path is the ANSI text of a Windows path the user named, so the file opens through the
// platform's files.
int clr_CheckIccProfile(const char* path)
{
    if (path == nullptr)
        return -1;
    int chars = 0;
    WCHAR* wide = nullptr;
    // A path that cannot be converted gets the same answer as a file that cannot be opened.
    if (!CodePageToWide(path, &wide, &chars, CP_ACP))
        return -2;
    const int result = clr_CheckIccProfileW(wide);
    FreeIfSet(wide);
    return result;
}

int clr_CheckIccProfileW(const WCHAR* path)
{
    if (path == nullptr)
        return -1;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -2;
    unsigned char header[132];
    DWORD got = 0;
    int result = 0;
    // The first failed test decides the result, so the length must come first: the later tests
    // read header bytes that a short file would leave unset.
    if (!ReadFile(file, header, sizeof header, &got, nullptr) || got < sizeof header)
        result = -3;
    else if (!signature_is(header, 36, "acsp"))
        result = -5;
    else if (!signature_is(header, 16, "RGB "))
        result = -6;
    else if (!signature_is(header, 20, "XYZ ") && !signature_is(header, 20, "Lab "))
        result = -7;
    else if (!signature_is(header, 12, "mntr") && !signature_is(header, 12, "scnr"))
        result = -6;
    // A failed close is reported only for a header that passed; otherwise the earlier reason is
    // kept.
    if (!CloseHandle(file) && result == 0)
        result = -4;
    return result;
}
