// The ICC profile reader: the header checks, the tag table, the curve, colorant and lookup-table
// tags, and the matrix or grid built from them. Every number in a profile is big-endian.
#include "render/frontend/icc_profile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/code_page.h"
#include "platform/win32/file_io.h"

namespace {

constexpr DWORD kHeaderBytes = 128;
constexpr DWORD kTagEntryBytes = 12;
constexpr DWORD kCurveHeaderBytes = 12;
constexpr DWORD kXyzTagBytes = 20;
constexpr DWORD kLut8HeaderBytes = 48;
constexpr DWORD kLut16HeaderBytes = 52;
constexpr DWORD kLut8TableEntries = 256;
constexpr DWORD kLutMinEntries = 2;
constexpr DWORD kLutMaxEntries = 4096;
constexpr DWORD kMinGridPoints = 2;
constexpr DWORD kMaxGridPoints = 255;

// The connection space's reference white D50 (ICC: Z is 0.8249).
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};

// The tags a table is made from, in the order of `kWantedTags`.
enum TagIndex { TAG_RTRC, TAG_GTRC, TAG_BTRC, TAG_RXYZ, TAG_GXYZ, TAG_BXYZ, TAG_WTPT, TAG_A2B0, TAG_COUNT };
const char kWantedTags[TAG_COUNT][5] = {"rTRC", "gTRC", "bTRC", "rXYZ", "gXYZ", "bXYZ", "wtpt", "A2B0"};

struct Tag {
    BYTE* data;
    DWORD size;
};

// The tags read from one profile, freed on every path.
struct ProfileTags {
    Tag tags[TAG_COUNT] = {};
    bool pcs_lab = false;
    bool scanner = false;
    ~ProfileTags()
    {
        for (Tag& t : tags)
            std::free(t.data);
    }
    const Tag& operator[](int i) const { return tags[i]; }
};

WORD be16(const BYTE* at)
{
    return static_cast<WORD>(at[0] << 8 | at[1]);
}

DWORD be32(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) << 24 | static_cast<DWORD>(at[1]) << 16 | static_cast<DWORD>(at[2]) << 8 | at[3];
}

double s15fixed16(const BYTE* at)
{
    return static_cast<LONG>(be32(at)) / 65536.0;
}

bool is_signature(const BYTE* at, const char* text)
{
    return std::memcmp(at, text, 4) == 0;
}

// True when the tag is there and its type signature is `type`.
bool is_type(const Tag& tag, const char* type)
{
    return tag.data && tag.size >= 4 && is_signature(tag.data, type);
}

WORD clamp_to_word(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 65535.0 ? 0xFFFF : static_cast<WORD>(std::lround(v));
}

// ----- reading -------------------------------------------------------------------------------

bool read_at(HANDLE file, DWORD offset, BYTE* buffer, DWORD count)
{
    if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    DWORD read = 0;
    return ReadFile(file, buffer, count, &read, nullptr) && read == count;
}

// The header checks, in the order of their results.
int check_header(const BYTE* header, ProfileTags* tags)
{
    if (!is_signature(header + 36, "acsp"))
        return ICC_NOT_A_PROFILE;
    if (!is_signature(header + 16, "RGB "))
        return ICC_NOT_ACCEPTED;
    const bool xyz = is_signature(header + 20, "XYZ ");
    const bool lab = is_signature(header + 20, "Lab ");
    if (!xyz && !lab)
        return ICC_NO_TABLE;
    if (is_signature(header + 12, "mntr")) {
        if (!xyz)
            return ICC_NOT_ACCEPTED;
    } else if (is_signature(header + 12, "scnr")) {
        tags->scanner = true;
    } else {
        return ICC_NOT_ACCEPTED;
    }
    tags->pcs_lab = lab;
    return ICC_OK;
}

// Reads the tag table and the data of the tags a table needs (the first of each name); the
// others are skipped. Tags must lie inside the file.
int read_tags(HANDLE file, DWORD file_size, DWORD count, ProfileTags* tags)
{
    const ULONGLONG table_bytes = static_cast<ULONGLONG>(count) * kTagEntryBytes;
    if (kHeaderBytes + 4 + table_bytes > file_size)
        return ICC_READ_FAILED;
    BYTE* table = static_cast<BYTE*>(std::malloc(table_bytes ? table_bytes : 1));
    if (!table)
        return ICC_NO_MEMORY;
    int result = read_at(file, kHeaderBytes + 4, table, static_cast<DWORD>(table_bytes)) ? ICC_OK : ICC_READ_FAILED;
    for (DWORD i = 0; i < count && result == ICC_OK; ++i) {
        const BYTE* entry = table + i * kTagEntryBytes;
        const DWORD offset = be32(entry + 4), size = be32(entry + 8);
        for (int t = 0; t < TAG_COUNT; ++t) {
            if (!is_signature(entry, kWantedTags[t]) || tags->tags[t].data)
                continue;
            if (static_cast<ULONGLONG>(offset) + size > file_size || size == 0) {
                result = ICC_READ_FAILED;
                break;
            }
            tags->tags[t].data = static_cast<BYTE*>(std::malloc(size));
            if (!tags->tags[t].data) {
                result = ICC_NO_MEMORY;
                break;
            }
            tags->tags[t].size = size;
            if (!read_at(file, offset, tags->tags[t].data, size))
                result = ICC_READ_FAILED;
            break;
        }
    }
    std::free(table);
    return result;
}

// ----- curves and resampling -----------------------------------------------------------------

// Entry i of a table of n 8- or 16-bit values (8-bit values count as value x 256).
DWORD table_entry(const BYTE* values, DWORD i, int entry_bytes)
{
    return entry_bytes == 1 ? values[i] * 256u : be16(values + 2 * i);
}

// Resamples n >= 2 values to `out_count`: the first and the last kept, the others interpolated
// linearly between their neighbours and truncated.
void resample(const BYTE* values, DWORD n, int entry_bytes, WORD* out, DWORD out_count)
{
    out[0] = static_cast<WORD>(table_entry(values, 0, entry_bytes));
    out[out_count - 1] = static_cast<WORD>(table_entry(values, n - 1, entry_bytes));
    for (DWORD i = 1; i + 1 < out_count; ++i) {
        const double position = static_cast<double>(i) * (n - 1) / (out_count - 1);
        const DWORD j = static_cast<DWORD>(position);
        const double low = table_entry(values, j, entry_bytes);
        const double high = j + 1 < n ? table_entry(values, j + 1, entry_bytes) : low;
        out[i] = static_cast<WORD>(low + (high - low) * (position - j));
    }
}

// A curve tag into a 256-entry input curve: no entries the identity, one a gamma, 256 as they
// are, any other count resampled. The count must fit the tag.
bool read_curve(const Tag& tag, WORD* curve)
{
    if (tag.size < kCurveHeaderBytes || !is_signature(tag.data, "curv"))
        return false;
    const DWORD count = be32(tag.data + 8);
    if (static_cast<ULONGLONG>(count) * 2 + kCurveHeaderBytes > tag.size)
        return false;
    const BYTE* values = tag.data + kCurveHeaderBytes;
    if (count == 0) {
        for (int i = 0; i < kTableCurveEntries; ++i)
            curve[i] = static_cast<WORD>(i * 257);
    } else if (count == 1) {
        const double gamma = be16(values) / 256.0;
        for (int i = 0; i < kTableCurveEntries; ++i) {
            double v = std::pow(i / 255.0, gamma);
            v = v < 0 ? 0 : v > 1 ? 1 : v;
            curve[i] = static_cast<WORD>(65535.0 * v);
        }
    } else {
        resample(values, count, 2, curve, kTableCurveEntries);
    }
    return true;
}

// The three numbers of an XYZ tag.
bool read_xyz(const Tag& tag, double out[3])
{
    if (tag.size < kXyzTagBytes || !is_signature(tag.data, "XYZ "))
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = s15fixed16(tag.data + 8 + 4 * i);
    return true;
}

// ----- the matrix of a matrix/TRC profile ----------------------------------------------------

// A white an adaptation can start from: positive luminance and chromaticity sum.
bool usable_white(const double w[3])
{
    return w[1] > 0 && w[0] + w[1] + w[2] > 0 && std::isfinite(w[0] + w[1] + w[2]);
}

// The colorants are adapted from the white they add up to: the connection space's D50 for a
// profile that follows the format (its white point tag then names the medium, not the
// colorants' white), the white point itself for one whose colorants were never adapted.
int build_matrix(const ProfileTags& tags, ColourTable* table)
{
    double primaries[3][3];  // columns red, green, blue; rows X, Y, Z
    double white[3];
    for (int c = 0; c < 3; ++c) {
        double xyz[3];
        if (!read_xyz(tags[TAG_RXYZ + c], xyz) || !read_curve(tags[TAG_RTRC + c], table->curves[c]))
            return ICC_NO_TABLE;
        for (int r = 0; r < 3; ++r)
            primaries[r][c] = xyz[r];
    }
    if (!read_xyz(tags[TAG_WTPT], white))
        return ICC_NO_TABLE;
    double colorant_white[3];
    for (int r = 0; r < 3; ++r)
        colorant_white[r] = primaries[r][0] + primaries[r][1] + primaries[r][2];
    if (!usable_white(colorant_white))
        return ICC_NO_TABLE;
    double adaptation[3][3], m[3][3];
    icc_AdaptationToD65(colorant_white, adaptation);
    icc_MultiplyMatrix(kXyzToSrgb, adaptation, m);
    icc_MultiplyMatrix(m, primaries, m);
    if (!icc_StoreMatrix(table, m))
        return ICC_NO_TABLE;
    table->white_adapted = 0;
    table->mode = TABLE_MATRIX;
    return ICC_OK;
}

// ----- the grid of a lookup table ------------------------------------------------------------

// A lut8 or lut16 tag, its sizes checked against the tag.
struct Lut {
    int entry_bytes;       // 1 lut8, 2 lut16
    DWORD points;          // grid points a side
    DWORD input_entries;
    DWORD output_entries;
    const BYTE* input;     // three input tables
    const BYTE* grid;      // points^3 x 3 values
    const BYTE* output;    // three output tables
};

bool parse_lut(const Tag& tag, Lut* lut)
{
    if (tag.size < kLut8HeaderBytes)
        return false;
    const BYTE* d = tag.data;
    DWORD header;
    if (is_signature(d, "mft1")) {
        lut->entry_bytes = 1;
        lut->input_entries = lut->output_entries = kLut8TableEntries;
        header = kLut8HeaderBytes;
    } else if (is_signature(d, "mft2")) {
        if (tag.size < kLut16HeaderBytes)
            return false;
        lut->entry_bytes = 2;
        lut->input_entries = be16(d + 48);
        lut->output_entries = be16(d + 50);
        header = kLut16HeaderBytes;
    } else {
        return false;
    }
    lut->points = d[10];
    if (d[8] != 3 || d[9] != 3 || lut->points < kMinGridPoints || lut->points > kMaxGridPoints)
        return false;
    for (DWORD n : {lut->input_entries, lut->output_entries})
        if (n < kLutMinEntries || n > kLutMaxEntries)
            return false;
    const ULONGLONG entry = static_cast<ULONGLONG>(lut->entry_bytes);
    const ULONGLONG input_bytes = 3 * lut->input_entries * entry;
    const ULONGLONG grid_bytes = static_cast<ULONGLONG>(lut->points) * lut->points * lut->points * 3 * entry;
    const ULONGLONG output_bytes = 3 * lut->output_entries * entry;
    if (header + input_bytes + grid_bytes + output_bytes > tag.size)
        return false;
    lut->input = d + header;
    lut->grid = lut->input + input_bytes;
    lut->output = lut->grid + grid_bytes;
    return true;
}

// The profile's grid at (x, y, z) in 0..1, by tetrahedral interpolation, in the 16-bit scale.
void evaluate_lut(const Lut& lut, const double at[3], double out[3])
{
    const DWORD g = lut.points;
    DWORD cell[3];
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double p = at[i] * (g - 1);
        cell[i] = p >= g - 1 ? g - 2 : static_cast<DWORD>(p);
        f[i] = p - cell[i];
    }
    auto node = [&](int corner, int ch) {
        const DWORD r = cell[0] + (corner >> 2 & 1), gg = cell[1] + (corner >> 1 & 1), b = cell[2] + (corner & 1);
        return static_cast<double>(table_entry(lut.grid, ((r * g + gg) * g + b) * 3 + ch, lut.entry_bytes));
    };
    // The tetrahedron by the order of the fractions: corners from (0,0,0) to (1,1,1).
    int order[3] = {0, 1, 2};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2 - i; ++j)
            if (f[order[j]] < f[order[j + 1]]) {
                const int t = order[j];
                order[j] = order[j + 1];
                order[j + 1] = t;
            }
    const int bit[3] = {4, 2, 1};
    const int c1 = bit[order[0]], c2 = c1 | bit[order[1]];
    const double w0 = 1 - f[order[0]], w1 = f[order[0]] - f[order[1]], w2 = f[order[1]] - f[order[2]],
                 w3 = f[order[2]];
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = w0 * node(0, ch) + w1 * node(c1, ch) + w2 * node(c2, ch) + w3 * node(7, ch);
}

// A connection-space colour of three 16-bit values to XYZ on D50.
void pcs_to_xyz(const WORD v[3], bool lab, double xyz[3])
{
    if (!lab) {
        for (int i = 0; i < 3; ++i)
            xyz[i] = v[i] / 32768.0;
        return;
    }
    const double l = v[0] / 652.8, a = v[1] / 256.0 - 128, b = v[2] / 256.0 - 128;
    const double fy = (l + 16) / 116;
    const double f[3] = {fy + a / 500, fy, fy - b / 200};
    for (int i = 0; i < 3; ++i) {
        const double t = f[i] > 0.206893 ? f[i] * f[i] * f[i] : (f[i] - 16.0 / 116) / 7.787;
        xyz[i] = t * kD50[i];
    }
}

int build_grid(const ProfileTags& tags, ColourTable* table)
{
    Lut lut;
    double white[3];
    if (!parse_lut(tags[TAG_A2B0], &lut) || !read_xyz(tags[TAG_WTPT], white))
        return ICC_NO_TABLE;
    WORD* output = static_cast<WORD*>(std::malloc(3 * kOutputCurveEntries * sizeof(WORD)));
    if (!output)
        return ICC_NO_MEMORY;
    for (int c = 0; c < 3; ++c) {
        const size_t input_offset = static_cast<size_t>(c) * lut.input_entries * lut.entry_bytes;
        const size_t output_offset = static_cast<size_t>(c) * lut.output_entries * lut.entry_bytes;
        resample(lut.input + input_offset, lut.input_entries, lut.entry_bytes, table->curves[c], kTableCurveEntries);
        resample(lut.output + output_offset, lut.output_entries, lut.entry_bytes, output + c * kOutputCurveEntries,
                 kOutputCurveEntries);
    }
    // The table's connection space is relative to D50 whatever the medium's white.
    double adaptation[3][3], m[3][3];
    icc_AdaptationToD65(kD50, adaptation);
    icc_MultiplyMatrix(kXyzToSrgb, adaptation, m);
    if (!icc_AllocGrid(table)) {
        std::free(output);
        return ICC_NO_MEMORY;
    }
    WORD* node = table->grid;
    for (int i = 0; i < kGridNodes; ++i)
        for (int j = 0; j < kGridNodes; ++j)
            for (int k = 0; k < kGridNodes; ++k) {
                const double at[3] = {i / 16.0, j / 16.0, k / 16.0};
                double value[3], xyz[3];
                evaluate_lut(lut, at, value);
                WORD pcs[3];
                for (int c = 0; c < 3; ++c)
                    pcs[c] = output[c * kOutputCurveEntries + clamp_to_word(value[c]) / 16];
                pcs_to_xyz(pcs, tags.pcs_lab, xyz);
                for (int c = 0; c < 3; ++c)
                    *node++ = clamp_to_word((m[c][0] * xyz[0] + m[c][1] * xyz[1] + m[c][2] * xyz[2]) * 65535.0);
            }
    std::free(output);
    table->white_adapted = 0;
    table->mode = TABLE_GRID;
    return ICC_OK;
}

int read_profile(HANDLE file, ColourTable* table)
{
    const DWORD file_size = GetFileSize(file, nullptr);
    BYTE header[kHeaderBytes + 4];
    if (file_size == INVALID_FILE_SIZE || file_size < sizeof header || !read_at(file, 0, header, sizeof header))
        return ICC_READ_FAILED;
    ProfileTags tags;
    int result = check_header(header, &tags);
    if (result == ICC_OK)
        result = read_tags(file, file_size, be32(header + kHeaderBytes), &tags);
    if (result != ICC_OK)
        return result;
    if (tags.scanner && tags[TAG_WTPT].data && (is_type(tags[TAG_A2B0], "mft1") || is_type(tags[TAG_A2B0], "mft2")))
        return build_grid(tags, table);
    for (int t = TAG_RTRC; t <= TAG_WTPT; ++t)
        if (!tags[t].data)
            return ICC_NO_TABLE;
    return build_matrix(tags, table);
}

}  // namespace

int icc_LoadProfile(ColourTable* table, const char* path)
{
    if (!table)
        return ICC_NO_MEMORY;
    icc_FreeTable(table);
    if (!path || !*path)
        return ICC_CANNOT_OPEN;
    const int chars = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (chars <= 0)
        return ICC_CANNOT_OPEN;
    std::u16string wide(static_cast<size_t>(chars), u'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), chars);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ICC_CANNOT_OPEN;
    int result = read_profile(file, table);
    if (!CloseHandle(file) && result == ICC_OK)
        result = ICC_CLOSE_FAILED;
    if (result != ICC_OK)
        icc_FreeTable(table);
    return result;
}
