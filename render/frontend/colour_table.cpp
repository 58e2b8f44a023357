// Colour tables: the white-point tables, the conversion of pixel runs through a matrix or a
// grid in 12-bit integer arithmetic, and the shared sRGB output curve. All floating-point work
// is done when a table is built.
#include "render/frontend/colour_table.h"

#include <cmath>
#include <cstring>

#include "platform/win32/global_memory.h"

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to its file.
const double kXyzToSrgb[3][3] = {
    {3.2410, -1.5374, -0.4986},
    {-0.9692, 1.8760, 0.0416},
    {0.0556, -0.2040, 1.0570},
};

namespace {

// RGB to XYZ of the white points, rows X, Y, Z.
struct WhitePoint {
    LONG kelvin;
    double to_xyz[3][3];
    // Each row of to_xyz sums to the white's own X, Y or Z, with Y = 1. At 5000 K the sums are
    // 0.9643, 1 and 0.8294, which kXyzToSrgb turns into about 1.17, 0.98 and 0.73: a yellowish
    // white. The flag asks for the top-cube blend that leads back to pure white.
    LONG white_adapted;
};
const WhitePoint kWhitePoints[] = {
    // kelvin  X row                      Y row                      Z row                   adapted
    {5000, {{0.4333, 0.3961, 0.1349}, {0.2178, 0.7125, 0.0697}, {0.0147, 0.0911, 0.7236}}, 1},
    {6500, {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}, 0},
    {9300, {{0.3918, 0.3208, 0.2368}, {0.2074, 0.7177, 0.0749}, {0.0249, 0.1534, 1.2275}}, 1},
};
const LONG kGammasX10[] = {10, 14, 18, 22, 26};

// The cone response basis of the adaptation (Bradford). Profiles adapt their colorants to the
// D50 connection space with it, so only the same basis takes them back to D65 without tinting
// saturated colours.
const double kBradford[3][3] = {
    {0.8951, 0.2664, -0.1614},
    {-0.7502, 1.7135, 0.0367},
    {0.0389, -0.0685, 1.0296},
};
// The chromaticity of D65, the target white of icc_AdaptationToD65.
constexpr double kD65x = 0.31270358;
constexpr double kD65y = 0.32902313;

constexpr LONG kMax12 = 4095;
// The two ends of the top cube lie 0x1000 apart, one full range of the 12-bit fraction.
constexpr WORD kTopCubeLow = 0xEFFF;
constexpr WORD kTopCubeHigh = 0xFFFF;
constexpr DWORD kFractionMask = 0xFFF;
constexpr LONG kFullWeight = 4096;

double srgb_encode(double x)
{
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

// A 12-bit value limited to its range, through the output curve.
BYTE encode12(LONGLONG value)
{
    // Matrix rows with negative coefficients can give results below 0, and others can pass 4095;
    // without the limits they would index outside the 4096-entry curve.
    const LONG v = value < 0 ? 0 : value > kMax12 ? kMax12 : static_cast<LONG>(value);
    return icc_OutputCurve()[v];
}

// The four corners of a unit cube and their weights in 1/4096 for fractions in 0..4095, the
// tetrahedron chosen by the order of the fractions. Corner bits: 4 red, 2 green, 1 blue.
struct Blend {
    int corner[4];
    LONG weight[4];
};

// Walks from corner 0 to corner 7, stepping first along the axis with the largest fraction.
// Fractions 3000, 2000, 1000 give corners 0, 4, 6, 7 with weights 1096, 1000, 1000, 1000. The
// weights add up to 4096 in each case, and for equal fractions the corner on which two orders
// differ gets weight 0, so the choice of branch does not matter.
Blend tetrahedron(LONG fr, LONG fg, LONG fb)
{
    if (fr >= fg) {
        if (fg >= fb)
            return {{0, 4, 6, 7}, {kFullWeight - fr, fr - fg, fg - fb, fb}};
        if (fr >= fb)
            return {{0, 4, 5, 7}, {kFullWeight - fr, fr - fb, fb - fg, fg}};
        return {{0, 1, 5, 7}, {kFullWeight - fb, fb - fr, fr - fg, fg}};
    }
    if (fr >= fb)
        return {{0, 2, 6, 7}, {kFullWeight - fg, fg - fr, fr - fb, fb}};
    if (fg >= fb)
        return {{0, 2, 3, 7}, {kFullWeight - fg, fg - fb, fb - fr, fr}};
    return {{0, 1, 3, 7}, {kFullWeight - fb, fb - fg, fg - fr, fr}};
}

// One row of the matrix over three 16-bit values, in the 16-bit scale.
LONGLONG matrix_row16(const LONG* m, LONGLONG r, LONGLONG g, LONGLONG b)
{
    // Dropping two bits leaves 14 fraction bits in the coefficient, which the final shift removes:
    // for 1.0, 65535 x 16384 >> 14 is 65535 again. The 64-bit operands keep the sum from
    // overflowing.
    return (r * (m[0] >> 2) + g * (m[1] >> 2) + b * (m[2] >> 2)) >> 14;
}

// The results at the corners of the top cube: the corner of three 0xFFFF is white, the others
// are the matrix's answers, so that paper white stays white under a white-adapted matrix.
void compute_corners(ColourTable* table)
{
    for (int c = 0; c < kTableCorners; ++c) {
        // The bits of c follow the corner numbering of tetrahedron(): c = 4 has red high, green
        // and blue low.
        const LONGLONG r = c & 4 ? kTopCubeHigh : kTopCubeLow;
        const LONGLONG g = c & 2 ? kTopCubeHigh : kTopCubeLow;
        const LONGLONG b = c & 1 ? kTopCubeHigh : kTopCubeLow;
        for (int ch = 0; ch < 3; ++ch)
            table->corners[c * 3 + ch] =
                c == kTableCorners - 1 ? kTopCubeHigh
                                       : static_cast<LONG>(matrix_row16(table->matrix + 3 * ch, r, g, b));
    }
}

void convert_matrix(const ColourTable* t, const BYTE* in, BYTE* out)
{
    // Pixels are stored blue, green, red, while the curves and the matrix count from red, hence
    // the crossed indices.
    const LONGLONG r = t->curves[0][in[2]];
    const LONGLONG g = t->curves[1][in[1]];
    const LONGLONG b = t->curves[2][in[0]];
    LONGLONG result[3];
    // The blend applies only when all three values exceed 0xEFFF; a bright but saturated colour
    // still goes through the matrix. For three 0xFFFF the fractions are 4095, so corner 7 has
    // weight 4095 and corner 0 weight 1, and the white result is pulled to the top of the range.
    if (t->white_adapted && r > kTopCubeLow && g > kTopCubeLow && b > kTopCubeLow) {
        const Blend blend = tetrahedron(static_cast<LONG>(r & kFractionMask), static_cast<LONG>(g & kFractionMask),
                                        static_cast<LONG>(b & kFractionMask));
        for (int ch = 0; ch < 3; ++ch) {
            LONGLONG sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<LONGLONG>(blend.weight[k]) * t->corners[blend.corner[k] * 3 + ch];
            // A weight total of 4096 times a 16-bit corner is a 28-bit value; shifting by 16
            // leaves the 12 bits encode12 takes.
            result[ch] = sum >> 16;
        }
    } else {
        for (int ch = 0; ch < 3; ++ch) {
            const LONG* m = t->matrix + 3 * ch;
            // Four bits more than in matrix_row16 take the 16-bit scale down to 12 bits: for 1.0,
            // 65535 x 16384 >> 18 is 4095.
            result[ch] = (r * (m[0] >> 2) + g * (m[1] >> 2) + b * (m[2] >> 2)) >> 18;
        }
    }
    const BYTE red = encode12(result[0]), green = encode12(result[1]), blue = encode12(result[2]);
    out[0] = blue;
    out[1] = green;
    out[2] = red;
}

void convert_grid(const ColourTable* t, const BYTE* in, BYTE* out)
{
    const DWORD r = t->curves[0][in[2]];
    const DWORD g = t->curves[1][in[1]];
    const DWORD b = t->curves[2][in[0]];
    // A curve value of 0xFFFF gives cell 15, so the upper neighbour is at most node 16 of 0..16.
    // The farthest corner is node 4605 + 307 = 4912, the last of the 4913, and no read leaves the
    // grid.
    const DWORD base = ((r >> 12) * kGridNodes * kGridNodes + (g >> 12) * kGridNodes + (b >> 12)) * 3;
    // Indexed by the corner bits of tetrahedron(): blue moves by 1 node, green by 17 and red by
    // 289, with three values per node.
    const DWORD corner_offset[kTableCorners] = {
        0,
        3,
        kGridNodes * 3,
        (kGridNodes + 1) * 3,
        kGridNodes * kGridNodes * 3,
        (kGridNodes * kGridNodes + 1) * 3,
        (kGridNodes * kGridNodes + kGridNodes) * 3,
        (kGridNodes * kGridNodes + kGridNodes + 1) * 3,
    };
    const Blend blend = tetrahedron(static_cast<LONG>(r & kFractionMask), static_cast<LONG>(g & kFractionMask),
                                    static_cast<LONG>(b & kFractionMask));
    BYTE result[3];
    for (int ch = 0; ch < 3; ++ch) {
        LONGLONG sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += static_cast<LONGLONG>(blend.weight[k]) * t->grid[base + corner_offset[blend.corner[k]] + ch];
        // The grid holds linear 16-bit values, so the blend is reduced to 12 bits and still needs
        // the output curve.
        result[ch] = encode12(sum >> 16);
    }
    out[0] = result[2];
    out[1] = result[1];
    out[2] = result[0];
}

// Cofactors divided by the determinant. The matrix must be invertible, as kBradford is, and out
// must be another array, since m is read again after the first results are stored.
void invert3(const double m[3][3], double out[3][3])
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

}  // namespace

const BYTE* icc_OutputCurve()
{
    // Built by the first call and kept until the program ends, so callers may hold the pointer.
    // Entry 4095 stands for 1.0 and encodes to 255.
    static const struct Curve {
        BYTE entries[kOutputCurveEntries];
        Curve()
        {
            for (int i = 0; i < kOutputCurveEntries; ++i)
                entries[i] = static_cast<BYTE>(std::lround(255.0 * srgb_encode(i / 4095.0)));
        }
    } curve;
    return curve.entries;
}

void icc_InitTable(ColourTable* table)
{
    // An existing grid handle is overwritten, not freed, so this is for tables that own no grid.
    std::memset(table, 0, sizeof *table);
    // The cleared bytes alone would read as TABLE_MATRIX, which is 0.
    table->mode = TABLE_NONE;
}

void icc_MultiplyMatrix(const double a[3][3], const double b[3][3], double out[3][3])
{
    // The product is collected aside so that out may be a or b.
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, m, sizeof m);
}

void icc_AdaptationToD65(const double white[3], double out[3][3])
{
    double cones_to_xyz[3][3];
    invert3(kBradford, cones_to_xyz);
    const double sum = white[0] + white[1] + white[2];
    // Only the white's chromaticity counts, not its brightness: (0.9642, 1, 0.8249) gives about
    // 0.3457 and 0.3585. The three values must not sum to zero.
    const double xs = white[0] / sum, ys = white[1] / sum;
    const double source[3] = {xs, ys, 1 - xs - ys};
    const double target[3] = {kD65x, kD65y, 1 - kD65x - kD65y};
    double scaled[3][3];  // diag(s) x the basis, s the ratio of the whites' responses at equal Y
    for (int row = 0; row < 3; ++row) {
        const double* k = kBradford[row];
        const double s = (k[0] * target[0] + k[1] * target[1] + k[2] * target[2]) /
                         (k[0] * source[0] + k[1] * source[1] + k[2] * source[2]) * ys / kD65y;
        for (int j = 0; j < 3; ++j)
            scaled[row][j] = s * k[j];
    }
    // Read from right to left: XYZ to cone responses, each response scaled, then back to XYZ.
    icc_MultiplyMatrix(cones_to_xyz, scaled, out);
}

bool icc_StoreMatrix(ColourTable* table, const double m[3][3])
{
    constexpr double kLimit = 32767.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(m[i][j]) < kLimit))
                return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            table->matrix[i * 3 + j] = static_cast<LONG>(m[i][j] * 65536.0);
    return true;
}

bool icc_AllocGrid(ColourTable* table)
{
    // The table must own no grid at this point, since the handle is overwritten. The block stays
    // locked until icc_FreeTable.
    table->grid_memory = GlobalAlloc(GHND, kGridBytes);
    if (!table->grid_memory)
        return false;
    table->grid = static_cast<WORD*>(GlobalLock(table->grid_memory));
    if (!table->grid) {
        GlobalFree(table->grid_memory);
        // Cleared so that a later icc_FreeTable does not free the block again.
        table->grid_memory = nullptr;
        return false;
    }
    return true;
}

int icc_BuildWhitePointTable(ColourTable* table, LONG kelvin, LONG gamma_x10)
{
    if (!table)
        return -1;
    // Runs before the arguments are checked, so a refused value leaves mode TABLE_NONE. It reads
    // the grid handle, so the table must have gone through icc_InitTable.
    icc_FreeTable(table);
    const WhitePoint* white = nullptr;
    for (const WhitePoint& w : kWhitePoints)
        if (w.kelvin == kelvin)
            white = &w;
    bool gamma_known = false;
    for (LONG g : kGammasX10)
        gamma_known = gamma_known || g == gamma_x10;
    if (!white || !gamma_known)
        return -1;
    const double gamma = gamma_x10 / 10.0;
    for (int i = 0; i < kTableCurveEntries; ++i) {
        // With gamma 2.2, input 128 gives 65535 x (128 / 255)^2.2, about 14386.
        const auto v = static_cast<WORD>(std::lround(65535.0 * std::pow(i / 255.0, gamma)));
        table->curves[0][i] = table->curves[1][i] = table->curves[2][i] = v;
    }
    double m[3][3];
    icc_MultiplyMatrix(kXyzToSrgb, white->to_xyz, m);
    icc_StoreMatrix(table, m);
    table->white_adapted = white->white_adapted;
    // Needs the matrix stored just above, from which the corners are computed.
    if (table->white_adapted)
        compute_corners(table);
    table->mode = TABLE_MATRIX;
    return 0;
}

void icc_ConvertRun(const ColourTable* table, const BYTE* in, BYTE* out, DWORD count)
{
    if (!in || !out)
        return;
    const LONG mode = table ? table->mode : TABLE_NONE;
    if (mode == TABLE_MATRIX) {
        for (DWORD i = 0; i < count; ++i)
            convert_matrix(table, in + 3 * static_cast<size_t>(i), out + 3 * static_cast<size_t>(i));
    } else if (mode == TABLE_GRID && table->grid) {
        // A table in grid mode without a grid falls through to the plain copy.
        for (DWORD i = 0; i < count; ++i)
            convert_grid(table, in + 3 * static_cast<size_t>(i), out + 3 * static_cast<size_t>(i));
    } else if (in != out) {
        std::memmove(out, in, 3 * static_cast<size_t>(count));
    }
}

void icc_FreeTable(ColourTable* table)
{
    if (!table)
        return;
    // The curves and the matrix keep their old values; the mode is what stops their use. With the
    // handle cleared, a second call frees nothing.
    if (table->grid_memory) {
        GlobalUnlock(table->grid_memory);
        GlobalFree(table->grid_memory);
    }
    table->grid_memory = nullptr;
    table->grid = nullptr;
    table->mode = TABLE_NONE;
    table->white_adapted = 0;
}
