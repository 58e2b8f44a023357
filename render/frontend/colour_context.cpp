// The colour context's life: the settings read into build flags, the matrices, gray
// adjustments and tables they ask for, the colour library bound by the model data's names, and
// the box of a profile that cannot be used.
#include "render/frontend/colour_context.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/ui/window.h"
#include "platform/win32/byte_order.h"
#include "render/base/text_helpers.h"
#include "render/frontend/icc_profile.h"
#include "render/setting_ids.h"
#include "settings_items/item_types.h"

namespace {

// ---- Constants --------------------------------------------------------------------------------

constexpr LONG kGrayscaleMode = 1;
constexpr LONG kMatchWhitePoint = 1;
constexpr LONG kMatchProfiles = 2;
// Bits of the `kinds` setting, tested one by one in build_flags: 5 means text and images but not
// graphics.
constexpr LONG kAdjustText = 1, kAdjustGraphics = 2, kAdjustImages = 4;
// The white points and gammas of settings 287 and 288, by value.
constexpr LONG kWhitePointKelvin[] = {5000, 6500, 9300};
// Ten times the gamma, so 18 stands for 1.8. Both arrays are indexed straight by the setting's
// value, and the range tests in build_flags must follow their lengths.
constexpr LONG kGammaTimesTen[] = {10, 14, 18, 22, 26};
// The ANSI form of a profile path, terminator included.
constexpr DWORD kProfilePathBytes = 258;
// The text of the refused-profile box when the resource module has none.
constexpr char16_t kProfileRefusedText[] = u"ICC Profile cannot be used. \nDocuments will be printed without color correction.";
constexpr char16_t kProfileRefusedCaption[] = u"Error";
constexpr UINT kProfileRefusedString = 1;  // a format taking the profile's path (%s)
constexpr int kProfileRefusedCapacity = 1024;

// Brightness, saturation and contrast by object kind: common, text, graphics, image.
enum AdjustKind { kCommon, kText, kGraphics, kImage, kAdjustKinds };

// One snapshot of the settings, taken once so that build_flags and clr_Build decide from the same
// values. The three arrays are indexed by AdjustKind. clr_OpenContext zeroes it first, so a field
// that was not reached by a failed read stays 0 or empty.
struct ColourSettings {
    LONG mode;
    LONG per_kind;
    LONG kinds;
    SHORT brightness[kAdjustKinds];
    SHORT saturation[kAdjustKinds];
    SHORT contrast[kAdjustKinds];
    LONG text_gray;
    LONG graphics_gray;
    LONG matching;
    LONG white_point;
    LONG gamma;
    LONG profile_1;
    LONG profile_2;
    LONG profile_2_shared;
    std::u16string path_1;
    std::u16string path_2;
    LONG library_mode;
};

// ---- Settings ---------------------------------------------------------------------------------

bool read_number(const BYTE* image, const BYTE* block, WORD func_id, LONG* out)
{
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR cell = 0;
    // Text and font values are turned down because ValueAsLong is to be given numbers only. `out`
    // is left untouched on failure.
    if (dm_GetEffectiveItem(func_id, image, block, &type, &size, &cell) != 0 || type == VALUE_WTEXT ||
        type == VALUE_LOGFONT)
        return false;
    *out = ValueAsLong(&cell, type);
    return true;
}

bool read_text(const BYTE* image, const BYTE* block, WORD func_id, std::u16string* out)
{
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR cell = 0;
    if (dm_GetEffectiveItem(func_id, image, block, &type, &size, &cell) != 0 || type != VALUE_WTEXT)
        return false;
    // A null field counts as read and gives an empty path. That is why build_flags tests the paths
    // for being empty rather than relying on the read's success.
    const auto* field = reinterpret_cast<const BYTE*>(cell);
    *out = field ? load_wide_text(field, size > 0 ? static_cast<std::size_t>(size) : 0) : std::u16string();
    return true;
}

// All the settings the build reads; false when one cannot be read.
bool clr_ReadSettings(const BYTE* image, const BYTE* block, ColourSettings* s)
{
    // The twelve ids must be consecutive from FUNC_COMMON_BRIGHTNESS: four brightnesses, four
    // saturations, four contrasts, each group in AdjustKind order. Entry 6, for example, is
    // saturation[2], the saturation of graphics. A new kind would shift the 4 and 8 used below.
    LONG adjust[12] = {};
    for (int i = 0; i < 12; ++i)
        if (!read_number(image, block, static_cast<WORD>(FUNC_COMMON_BRIGHTNESS + i), &adjust[i]))
            return false;
    for (int k = 0; k < kAdjustKinds; ++k) {
        s->brightness[k] = static_cast<SHORT>(adjust[k]);
        s->saturation[k] = static_cast<SHORT>(adjust[4 + k]);
        s->contrast[k] = static_cast<SHORT>(adjust[8 + k]);
    }
    // The chain stops at the first failure. The library mode is read last, so it is still 0
    // whenever this returns false, and clr_OpenContext can copy it without a check.
    return read_number(image, block, FUNC_COLOR_MODE, &s->mode) &&
           read_number(image, block, FUNC_ADJUST_PER_RANGE, &s->per_kind) &&
           read_number(image, block, FUNC_ADJUST_KINDS, &s->kinds) &&
           read_number(image, block, FUNC_TEXT_GRAY_ADJUST, &s->text_gray) &&
           read_number(image, block, FUNC_GRAPHICS_GRAY_ADJUST, &s->graphics_gray) &&
           read_number(image, block, FUNC_MATCHING_KIND, &s->matching) &&
           read_number(image, block, FUNC_WHITE_POINT, &s->white_point) &&
           read_number(image, block, FUNC_GAMMA, &s->gamma) &&
           read_number(image, block, FUNC_PROFILE_1_ON, &s->profile_1) &&
           read_number(image, block, FUNC_PROFILE_2_ON, &s->profile_2) &&
           read_number(image, block, FUNC_PROFILE_2_SHARED, &s->profile_2_shared) &&
           read_text(image, block, FUNC_PROFILE_1_PATH, &s->path_1) &&
           read_text(image, block, FUNC_PROFILE_2_PATH, &s->path_2) &&
           read_number(image, block, FUNC_LIBRARY_MODE, &s->library_mode);
}

// With all three at 0 there is nothing to adjust, so no matrix is asked for and the conversions
// skip that step.
bool any_set(const ColourSettings& s, AdjustKind k)
{
    return s.brightness[k] != 0 || s.saturation[k] != 0 || s.contrast[k] != 0;
}

// Turns the settings into the list of things to build; clr_Build and clr_OpenContext then act on
// the flags alone. The per-kind and common branches exclude each other, which lets the text and
// the common adjustment share slot 0 of the matrices and grays.
WORD build_flags(const ColourSettings& s)
{
    WORD flags = 0;
    const bool colour_output = s.mode != kGrayscaleMode;
    if (s.per_kind == 1) {
        if ((s.kinds & kAdjustText) && any_set(s, kText)) {
            // A gray adjustment is asked for only along with its matrix. It is left out in
            // grayscale mode, where the conversions do not run gray detection and so would not
            // reach it.
            flags |= CLR_BUILD_TEXT_MATRIX;
            if (colour_output && s.text_gray == 1)
                flags |= CLR_BUILD_TEXT_GRAY;
        }
        if ((s.kinds & kAdjustGraphics) && any_set(s, kGraphics)) {
            flags |= CLR_BUILD_GRAPHICS_MATRIX;
            if (colour_output && s.graphics_gray == 1)
                flags |= CLR_BUILD_GRAPHICS_GRAY;
        }
        if ((s.kinds & kAdjustImages) && any_set(s, kImage))
            flags |= CLR_BUILD_IMAGE_MATRIX;
    } else if ((s.kinds & (kAdjustText | kAdjustGraphics | kAdjustImages)) && any_set(s, kCommon)) {
        flags |= CLR_BUILD_COMMON_MATRIX;
        if (colour_output && (s.text_gray == 1 || s.graphics_gray == 1))
            flags |= CLR_BUILD_COMMON_GRAY;
    }
    // The ranges protect the array lookups in clr_Build: white point 1 with gamma 3 gives 6500 and
    // 22, while a gamma of 5 would read past the end and so asks for no table.
    if (s.matching == kMatchWhitePoint && s.white_point >= 0 && s.white_point < 3 && s.gamma >= 0 && s.gamma < 5)
        flags |= CLR_BUILD_WHITE_POINT;
    // `matching` holds one value, so a white-point table and a profile are not asked for together.
    // Both can therefore be built in tables[0].
    if (s.matching == kMatchProfiles && s.profile_1 == 1 && !s.path_1.empty())
        flags |= CLR_BUILD_PROFILE_1;
    // The image profile needs the path it will really read: the first one when shared, its own
    // when not. It does not depend on profile 1 being on, so this flag can stand without
    // CLR_BUILD_PROFILE_1.
    if (s.matching == kMatchProfiles && s.profile_2 == 1 &&
        ((s.profile_2_shared == 1 && !s.path_1.empty()) || (s.profile_2_shared == 0 && !s.path_2.empty())))
        flags |= CLR_BUILD_PROFILE_2;
    if (s.library_mode != 0)
        flags |= CLR_BUILD_LIBRARY;
    return flags;
}

// ---- Building ---------------------------------------------------------------------------------

bool load_profile(ColourTable* table, const std::u16string& path)
{
    // A path that cannot be put into the ANSI field is reported like a profile that fails to load,
    // so the user sees the same box for both.
    char ansi[kProfilePathBytes];
    if (!txt_WideToAnsiField(ansi, sizeof ansi, path.c_str()))
        return false;
    return icc_LoadProfile(table, ansi) == ICC_OK;
}

void build_matrix(ColorContext* c, int slot, const ColourSettings& s, AdjustKind k)
{
    clr_BuildAdjustMatrix(&c->matrices[slot], s.brightness[k], s.saturation[k], s.contrast[k]);
}

// The matrices, gray adjustments and tables; 0, or the code of the profile that was refused
// (the rest is built all the same). The refused profile's path goes to `refused`.
int clr_Build(ColorContext* c, const ColourSettings& s, std::u16string* refused)
{
    // Each pointer in the context is set only after its object is built. A pointer left null tells
    // the conversions to skip the step, so build and pointer must stay together.
    const WORD flags = c->build_flags;
    if (flags & CLR_BUILD_TEXT_MATRIX) {
        build_matrix(c, 0, s, kText);
        c->text_matrix = &c->matrices[0];
    }
    if (flags & CLR_BUILD_TEXT_GRAY) {
        clr_BuildGrayAdjust(&c->gray[0], s.brightness[kText], s.contrast[kText]);
        c->text_gray = &c->gray[0];
    }
    if (flags & CLR_BUILD_GRAPHICS_MATRIX) {
        build_matrix(c, 1, s, kGraphics);
        c->graphics_matrix = &c->matrices[1];
    }
    if (flags & CLR_BUILD_GRAPHICS_GRAY) {
        clr_BuildGrayAdjust(&c->gray[1], s.brightness[kGraphics], s.contrast[kGraphics]);
        c->graphics_gray = &c->gray[1];
    }
    if (flags & CLR_BUILD_IMAGE_MATRIX) {
        build_matrix(c, 2, s, kImage);
        c->image_matrix = &c->matrices[2];
    }
    if (flags & CLR_BUILD_COMMON_MATRIX) {
        build_matrix(c, 0, s, kCommon);
        // All three kinds point to the one matrix; the matrices are inline in the context, so
        // sharing needs no ownership rule.
        c->text_matrix = c->graphics_matrix = c->image_matrix = &c->matrices[0];
    }
    if (flags & CLR_BUILD_COMMON_GRAY) {
        clr_BuildGrayAdjust(&c->gray[0], s.brightness[kCommon], s.contrast[kCommon]);
        c->text_gray = c->graphics_gray = &c->gray[0];
    }
    // A white-point table that cannot be built is not reported: the pointer stays null and
    // documents go on without that step.
    if ((flags & CLR_BUILD_WHITE_POINT) &&
        icc_BuildWhitePointTable(&c->tables[0], kWhitePointKelvin[s.white_point], kGammaTimesTen[s.gamma]) == 0)
        c->white_point_table = &c->tables[0];
    // Profiles come after the matrices and grays, so a refusal leaves those ready if the user goes
    // on. A refused profile 1 returns before profile 2 is tried, so images then have no profile
    // table either.
    if (flags & CLR_BUILD_PROFILE_1) {
        if (!load_profile(&c->tables[0], s.path_1)) {
            *refused = s.path_1;
            return CLR_PROFILE_1_REFUSED;
        }
        c->profile_table = &c->tables[0];
    }
    if (flags & CLR_BUILD_PROFILE_2) {
        if (s.profile_2_shared == 1) {
            // Profile 1 for images too; read here when text and graphics do not use it.
            if (!c->profile_table && !load_profile(&c->tables[0], s.path_1)) {
                *refused = s.path_1;
                return CLR_PROFILE_2_REFUSED;
            }
            // When profile 1 was loaded above, this makes two pointers to one table.
            // clr_CloseContext therefore frees the table objects, not the pointers.
            c->image_profile_table = &c->tables[0];
        } else {
            // A separate table, because tables[0] may already hold profile 1 for text and
            // graphics.
            if (!load_profile(&c->tables[1], s.path_2)) {
                *refused = s.path_2;
                return CLR_PROFILE_2_REFUSED;
            }
            c->image_profile_table = &c->tables[1];
        }
    }
    return 0;
}

// Loads the colour library the model data names and, with all seven entry points, its engine
// over the profile the model data names. A library that cannot serve is silently not used.
void bind_library(ColorContext* c, HANDLE printer)
{
    WCHAR* module_path = ddd_GetDLLName(printer, kColourLibraryFileNumber);
    if (!module_path)
        return;
    // The handle is kept in the context even if a later step gives up; clr_CloseContext unloads
    // it.
    c->library = LoadLibraryW(module_path);
    std::free(module_path);
    if (!c->library)
        return;
    // Entry points are gathered in a local array and copied only when all seven are found, so
    // `vlx` is either complete or all null. The copy relies on kVlxEntryNames listing the names in
    // the order of the members of VlxEntryPoints.
    FARPROC found[7] = {};
    for (int i = 0; i < 7; ++i)
        if (!(found[i] = GetProcAddress(c->library, kVlxEntryNames[i])))
            return;
    static_assert(sizeof found == sizeof c->vlx);
    std::memcpy(&c->vlx, found, sizeof found);
    WCHAR* profile = ddd_GetDLLName(printer, kColourProfileFileNumber);
    if (!profile)
        return;
    // A nonzero engine is the sign that the library is in use. If this gives 0, the module stays
    // loaded but unused until the context is closed.
    c->engine = c->vlx.load(profile);
    std::free(profile);
}

// The refused-profile box, its text formatted with the profile's path (the one argument after
// `resources`): true when the user chose to print without the profile (OK).
bool accept_without_profile(HMODULE resources, ...)
{
    // Stays null when there is no resource module or the text cannot be formatted; the built-in
    // text is shown then, and freeing null does nothing.
    WCHAR* formatted = nullptr;
    va_list args;
    va_start(args, resources);
    const bool have_text = resources && FormatResourceText(resources, kProfileRefusedString, kProfileRefusedCapacity,
                                                           args, std::malloc, &formatted) == 1;
    va_end(args);
    const int answer = ShowMessage(GetActiveWindow(), have_text ? formatted : kProfileRefusedText,
                                   kProfileRefusedCaption, MB_OKCANCEL | MB_ICONINFORMATION);
    std::free(formatted);
    // Any answer but Cancel counts as consent.
    return answer != IDCANCEL;
}

}  // namespace

// The offset's second part keeps 255, the light end, in place whatever the contrast, so contrast
// moves the darker values. Brightness 20 and contrast 50 give a gain of 1.15 and an offset of 10 -
// 38.25 = -28.25, both stored times 65536.
void clr_BuildGrayAdjust(GrayAdjust* out, SHORT brightness, SHORT contrast)
{
    const double b = brightness < -100 ? -100 : (brightness > 100 ? 100 : brightness);
    const double c = contrast < -100 ? -100 : (contrast > 100 ? 100 : contrast);
    const double gain = 1 + c * 0.003;
    const double offset = b * 0.5 + (1 - gain) * 255;
    out->gain = static_cast<LONG>(gain * 65536);
    out->offset = static_cast<LONG>(offset * 65536);
}

BYTE clr_AdjustGray(const GrayAdjust* adjust, BYTE value)
{
    // The factor 257 spreads the byte over 16 bits and the gain keeps 14 fraction bits, so a shift
    // by 22 brings back the byte scale. With gain 1.15 and offset -28.25, 128 gives 147 - 29 =
    // 118: both parts round down. Gain 1 and offset 0 return each byte unchanged.
    const long long v = (adjust->offset >> 16) + ((value * 257LL * (adjust->gain >> 2)) >> 22);
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

int clr_OpenContext(ColorContext** out, const BYTE* settings_image, const BYTE* settings_block, HMODULE resources,
                    HANDLE printer)
{
    if (!out || !settings_image)
        return CLR_BAD_ARGUMENTS;
    *out = nullptr;
    // Zeroed memory is what the rest relies on: null pointers mean a step is not wanted, and
    // clr_CloseContext can run on a half-built context.
    auto* context = static_cast<ColorContext*>(std::calloc(1, sizeof(ColorContext)));
    if (!context)
        return CLR_NO_MEMORY;
    // Both tables are initialised before anything can fail, since clr_CloseContext frees both
    // whether or not they were filled.
    icc_InitTable(&context->tables[0]);
    icc_InitTable(&context->tables[1]);
    ColourSettings settings{};
    // Unreadable settings are not an error: the flags stay 0, nothing is built, and the caller
    // gets a context that adjusts nothing.
    if (clr_ReadSettings(settings_image, settings_block, &settings))
        context->build_flags = build_flags(settings);
    context->library_mode = static_cast<BYTE>(settings.library_mode);
    std::u16string refused;
    const int built = clr_Build(context, settings, &refused);
    if ((context->build_flags & CLR_BUILD_LIBRARY) && context->engine == 0)
        bind_library(context, printer);
    // The box appears only for a refused profile. On OK the context is handed over with that table
    // pointer null; on Cancel everything built so far is released, the library included, and the
    // profile's code is returned.
    if (built != 0 && !accept_without_profile(resources, refused.c_str())) {
        clr_CloseContext(context);
        return built;
    }
    *out = context;
    return 0;
}

void clr_CloseContext(ColorContext* context)
{
    if (!context)
        return;
    // Every table is one of the two inline objects, however many pointers share it.
    context->white_point_table = context->profile_table = context->image_profile_table = nullptr;
    icc_FreeTable(&context->tables[0]);
    icc_FreeTable(&context->tables[1]);
    // The engine goes first, while the library's code is still loaded; after FreeLibrary these
    // entry points would point into unmapped memory.
    if (context->engine) {
        context->vlx.remove(context->engine);
        context->vlx.free(context->engine);
        context->engine = 0;
    }
    // Tested apart from the engine, because bind_library can leave a loaded module without one.
    if (context->library)
        FreeLibrary(context->library);
    context->library = nullptr;
    context->vlx = VlxEntryPoints{};
    std::free(context);
}
