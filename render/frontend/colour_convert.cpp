// The colour conversion of text and graphics colours and of images drawn at once: the steps a
// conversion takes, chosen from the context and the settings read at each conversion, applied
// in their fixed order.
#include <cstring>

#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/setting_ids.h"
#include "render/compose/overlay_queries.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/colour_helpers.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/pdev_access.h"
#include "render/setting_ids.h"

namespace {

// Each conversion first works out a set of step bits and then runs those steps in place on the
// output buffer. For text and graphics the context's matrices and tables are combined with device
// settings read afresh on each call, and the steps taken are noted in the context. Images instead
// use the steps clr_BeginImage left in `image_steps`, so that call must come first. Results are
// either triplets or one ink byte each, and the return value tells the caller which.
constexpr LONG kGrayscaleMode = 1;
// Besides limiting each side, this keeps the pixel count within a DWORD: 65535 x 65535 is
// 4,294,836,225, just under 2^32.
constexpr DWORD kMaxImageSide = 65535;

// What one text or graphics conversion works with.
struct ColourRoute {
    bool gray_detection;
    bool forced_black;
    const ColorAdjustMatrix* matrix;
    const GrayAdjust* gray;
};

// The setting is 1 for text, 2 for graphics and 3 for both; any other value switches it off.
bool for_kind(LONG setting, int kind)
{
    return setting == 3 || setting == (kind == CLR_KIND_TEXT ? 1 : 2);
}

ColourRoute route_of(const ColorContext* context, const PDEV* pdev, int kind, bool grayscale)
{
    ColourRoute route{};
    // Detection is pointless when the whole document is already grayscale, so the gray route is
    // not taken in that mode.
    route.gray_detection = for_kind(pdev_Number(pdev, FUNC_GRAY_DETECTION), kind) && !grayscale;
    route.forced_black = for_kind(pdev_Number(pdev, FUNC_FORCED_BLACK), kind);
    route.matrix = kind == CLR_KIND_TEXT ? context->text_matrix : context->graphics_matrix;
    route.gray = kind == CLR_KIND_TEXT ? context->text_gray : context->graphics_gray;
    return route;
}

// The steps of one text or graphics conversion; none while an overlay is drawn.
WORD clr_PlanSteps(const ColorContext* context, const ColourRoute& route, const PDEV* pdev, bool grayscale,
                   const DWORD* state, const BYTE* data, LONG width, LONG height, int trust_state)
{
    // With no steps clr_ApplySteps merely copies the triplets and answers CLR_COLOUR.
    if (job_InOverlay(pdev))
        return 0;
    WORD steps = 0;
    // The colours are examined only when detection is on, which spares the scan otherwise.
    if (route.gray_detection &&
        img_IsGrayImage(state, data, width, height, IMG_KIND_TRIPLETS, 24, trust_state) ==
            static_cast<int>(IMG_STATE_GRAY)) {
        steps |= CLR_STEP_GRAY_ROUTE;
        if (route.gray)
            steps |= CLR_STEP_GRAY_ADJUST;
    }
    // In colour mode the gray route replaces the matrix and tables. In grayscale mode that route
    // never runs, and forced black is what leaves them out, so the mask then works on the
    // unadjusted colours.
    const bool tables = grayscale ? !route.forced_black : !(steps & CLR_STEP_GRAY_ROUTE);
    if (tables) {
        if (route.matrix)
            steps |= CLR_STEP_MATRIX;
        if (context->white_point_table)
            steps |= CLR_STEP_WHITE_POINT;
        if (context->profile_table)
            steps |= CLR_STEP_PROFILE;
    }
    if (route.forced_black)
        steps |= CLR_STEP_FORCED_BLACK;
    return steps;
}

// The steps in their order; CLR_GRAY when the gray route ran.
int clr_ApplySteps(const ColorContext* context, const ColourRoute& route, WORD steps, const BYTE* data, BYTE* out,
                   LONG width, LONG height)
{
    const DWORD pixels = static_cast<DWORD>(clr_RunLength(width, height));
    if (steps & CLR_STEP_GRAY_ROUTE) {
        RgbToGray(data, out, pixels, 1);
        // The adjustment must run before the inversion: it is built for light values, where 255 is
        // white and stays fixed under contrast, while the result counts ink.
        if (steps & CLR_STEP_GRAY_ADJUST)
            for (DWORD i = 0; i < pixels; ++i)
                out[i] = clr_AdjustGray(route.gray, out[i]);
        clr_InvertBytes(out, out, width, height);
        // Forced black on ink values: paper white stays, any other gray prints solid.
        if (steps & CLR_STEP_FORCED_BLACK)
            for (DWORD i = 0; i < pixels; ++i)
                out[i] = out[i] ? 0xFF : 0x00;
        return CLR_GRAY;
    }
    // `out` may be `data` itself, hence memmove. From here on the steps work in place.
    if (out != data)
        std::memmove(out, data, static_cast<std::size_t>(pixels) * 3);
    if (steps & CLR_STEP_WHITE_POINT)
        icc_ConvertRun(context->white_point_table, out, out, pixels);
    if (steps & CLR_STEP_PROFILE)
        icc_ConvertRun(context->profile_table, out, out, pixels);
    // The matrix comes after the tables, so the user's adjustment acts on corrected colours;
    // changing the order would change the result.
    if (steps & CLR_STEP_MATRIX)
        clr_ApplyMatrix(route.matrix, out, out, pixels);
    if (steps & CLR_STEP_FORCED_BLACK)
        clr_MaskToWhite(out, out, width, height);
    return CLR_COLOUR;
}

}  // namespace

int clr_ConvertColors(ColorContext* context, const DWORD* state, PDEV* pdev, const BYTE* data, BYTE* out, LONG width,
                      LONG height, int kind, int trust_state)
{
    // A run length of 0 is refused here, so the steps below have at least one pixel.
    if (!context || !pdev || !data || !out || (kind != CLR_KIND_TEXT && kind != CLR_KIND_GRAPHICS) ||
        clr_RunLength(width, height) == 0)
        return -1;
    const bool grayscale = pdev_Number(pdev, FUNC_COLOR_MODE) == kGrayscaleMode;
    const ColourRoute route = route_of(context, pdev, kind, grayscale);
    const WORD steps = clr_PlanSteps(context, route, pdev, grayscale, state, data, width, height, trust_state);
    (kind == CLR_KIND_TEXT ? context->text_steps : context->graphics_steps) = steps;
    const int result = clr_ApplySteps(context, route, steps, data, out, width, height);
    // Only triplets are noted; after the gray route `out` holds one byte a pixel and would be
    // misread. A failure here gives -1 although `out` has already been converted.
    if (result == CLR_COLOUR && img_NoteMarkColours(pdev, out, width, height) != 0)
        return -1;
    return result;
}

int clr_ConvertImage(ColorContext* context, const BYTE* data, BYTE* out, LONG width, LONG height, const BYTE* palette,
                     BYTE* palette_out, DWORD entries, LONG colour_kind, LONG bits, int black_and_white)
{
    if (!context || width <= 0 || height <= 0)
        return -1;
    if (static_cast<DWORD>(width) > kMaxImageSide || static_cast<DWORD>(height) > kMaxImageSide)
        return CLR_TOO_LARGE;
    const bool indexed = colour_kind == IMG_KIND_INDEXED_COLOUR && (bits == 1 || bits == 4 || bits == 8);
    const bool triplets = colour_kind == IMG_KIND_TRIPLETS && bits == 24;
    if (!indexed && !triplets)
        return -1;
    // For an indexed image only the palette is converted and the pixels keep their indices: a
    // 256-entry palette means 256 triplets whatever the image's size.
    const BYTE* in = indexed ? palette : data;
    BYTE* to = indexed ? palette_out : out;
    const DWORD count = indexed ? entries : static_cast<DWORD>(width) * static_cast<DWORD>(height);
    if (!in || !to || count == 0)
        return -1;
    // The mask drops the library step, which belongs to queued images. The tables and matrix are
    // used below without a null check, so the step bits must agree with the context's pointers.
    WORD steps = context->image_steps & (CLR_STEP_WHITE_POINT | CLR_STEP_PROFILE | CLR_STEP_MATRIX | CLR_STEP_GRAY_OUTPUT);
    if (black_and_white)
        steps |= CLR_STEP_GRAY_OUTPUT;
    if (to != in)
        std::memmove(to, in, static_cast<std::size_t>(count) * 3);
    if (steps & CLR_STEP_WHITE_POINT)
        icc_ConvertRun(context->white_point_table, to, to, count);
    // Images use their own profile pointer, which may share the text and graphics table or be null
    // while that one is set.
    if (steps & CLR_STEP_PROFILE)
        icc_ConvertRun(context->image_profile_table, to, to, count);
    if (steps & CLR_STEP_MATRIX)
        clr_ApplyMatrix(context->image_matrix, to, to, count);
    // This comes last because it packs each triplet into one byte, after which the colour steps
    // could no longer read the buffer. The pixels are passed as a single row of `count`.
    if (steps & CLR_STEP_GRAY_OUTPUT) {
        clr_LumaToInk(to, to, static_cast<LONG>(count), 1);
        return CLR_GRAY;
    }
    return CLR_COLOUR;
}
