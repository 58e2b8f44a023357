// The image analysis: gray tests of triplet and indexed images, stopping at the first pixel
// that decides them, the image-state word and the page colour state.
#include "render/frontend/image_analysis.h"

#include <algorithm>
#include <cstdlib>

#include "render/device/colour_set.h"
#include "render/frontend/colour_helpers.h"

namespace {

// The job flags that must all be set for a page to be undecided: document open, page open,
// sheet composition begun.
constexpr DWORD kPageOpenFlags = JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN;
// Tolerances of the near-gray band by the mean's quarter of the range.
constexpr double kNearGrayTolerance[4] = {5, 5, 5, 2};

// What a test finds before it is written into the state word; 4 also means it could not run.
constexpr int kTestColour = 1;
constexpr int kTestUntestable = 4;

bool is_gray(const BYTE* t)
{
    return t[0] == t[1] && t[1] == t[2];
}

bool passes(const BYTE* t, int test)
{
    return test == IMG_TEST_EXACT ? is_gray(t) : img_IsNearGray(t[0], t[1], t[2]) != 0;
}

// The answers equal the image-state values, so img_AnalyseColors can store a test's result
// directly in the state word.
int gray_answer(int test)
{
    return test == IMG_TEST_EXACT ? static_cast<int>(IMG_STATE_GRAY) : static_cast<int>(IMG_STATE_NEAR_GRAY);
}

// Reads the pixels as one unbroken run of three-byte groups, without padding between rows.
int test_triplets(const BYTE* data, LONG width, LONG height, int test)
{
    const size_t pixels = clr_RunLength(width, height);
    for (size_t i = 0; i < pixels; ++i)
        if (!passes(data + 3 * i, test))
            return kTestColour;
    return gray_answer(test);
}

// The palette first; when an entry fails, the pixels decide (rows packed, most significant bits
// first). An index past the palette cannot be tested.
int test_indexed(const BYTE* data, LONG width, LONG height, LONG bits, const BYTE* palette, DWORD entries, int test)
{
    bool all_pass = true;
    for (DWORD e = 0; e < entries && all_pass; ++e)
        all_pass = passes(palette + 3 * e, test);
    // When each entry passes, no pixel can be coloured, so the indices are not read and one past
    // the palette goes unnoticed. An empty palette also ends here.
    if (all_pass)
        return gray_answer(test);
    if (width <= 0 || height <= 0)
        return gray_answer(test);
    // Rows are padded to whole bytes only: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    const size_t row_bytes = (static_cast<size_t>(width) * bits + 7) / 8;
    const int per_byte = 8 / bits;
    const BYTE mask = static_cast<BYTE>((1u << bits) - 1);
    for (LONG y = 0; y < height; ++y) {
        const BYTE* row = data + row_bytes * static_cast<size_t>(y);
        for (LONG x = 0; x < width; ++x) {
            // With 4 bits, pixel 0 is shifted by 4 and pixel 1 by 0, so the high nibble comes
            // first.
            const int shift = 8 - bits * (x % per_byte + 1);
            const DWORD index = (row[x / per_byte] >> shift) & mask;
            if (index >= entries)
                return kTestUntestable;
            // Only entries that pixels use count, so a coloured entry no pixel refers to does not
            // make the image colour.
            if (!passes(palette + 3 * index, test))
                return kTestColour;
        }
    }
    return gray_answer(test);
}

// Restricting the depth to 1, 4 or 8 keeps the pixels-per-byte division in test_indexed exact and
// its divisor above zero. Gray and JPEG kinds are untestable here.
int run_test(const BYTE* data, LONG width, LONG height, const BYTE* palette, DWORD entries, LONG kind, LONG bits,
             int test)
{
    if (kind == IMG_KIND_TRIPLETS && bits == 24)
        return test_triplets(data, width, height, test);
    if (kind == IMG_KIND_INDEXED_COLOUR && (bits == 1 || bits == 4 || bits == 8) && palette)
        return test_indexed(data, width, height, bits, palette, entries, test);
    return kTestUntestable;
}

}  // namespace

DWORD* img_AllocStateWord()
{
    return static_cast<DWORD*>(std::calloc(1, sizeof(DWORD)));
}

void img_FreeStateWord(DWORD* state)
{
    // Pairs with the calloc in img_AllocStateWord; a null pointer is accepted.
    std::free(state);
}

bool img_PageColourDecided(const PDEV* pdev)
{
    const JobState& job = pdev->job.state;
    return (job.flags & kPageOpenFlags) != kPageOpenFlags || job.page_colour_kind != PAGE_COLOUR_UNDECIDED;
}

int img_GrayTestKind(const PDEV* pdev)
{
    return pdev->job.plan.colour_table != 0 ? IMG_TEST_NEAR : IMG_TEST_EXACT;
}

int img_MarkPageColour(PDEV* pdev)
{
    if (!pdev)
        return -1;
    pdev->job.state.page_colour_kind = PAGE_COLOUR_FOUND;
    return 0;
}

int img_NoteMarkColours(PDEV* pdev, const BYTE* triplets, LONG width, LONG height)
{
    if (!pdev || !triplets)
        return -1;
    // The page state is checked first, so a decided page costs no scan. Gray marks leave the page
    // undecided, because later ones may still be coloured.
    if (img_PageColourDecided(pdev) || test_triplets(triplets, width, height, img_GrayTestKind(pdev)) != kTestColour)
        return 0;
    return img_MarkPageColour(pdev);
}

int img_IsNearGray(BYTE a, BYTE b, BYTE c)
{
    if (a == b && b == c)
        return 1;
    const double mean = (a + b + c) / 3.0;
    // The mean's top two bits choose the tolerance. For 100, 104, 108 the mean 104 gives index 1
    // and tolerance 5, so they pass; for 200, 203, 206 the mean 203 gives index 3 and tolerance 2,
    // and 200 lies below 201.
    const double tolerance = kNearGrayTolerance[(static_cast<int>(mean) >> 6) & 3];
    const BYTE low = std::min({a, b, c});
    const BYTE high = std::max({a, b, c});
    return low >= mean - tolerance && high <= mean + tolerance ? 1 : 0;
}

int img_AnalyseColors(DWORD* state, PageAttributeRecord* set, PDEV* pdev, const BYTE* data, LONG width, LONG height,
                      const BYTE* palette, DWORD palette_entries, LONG colour_kind, LONG bits)
{
    if (!state)
        return -1;
    *state = IMG_STATE_UNKNOWN;
    if (!pdev || !set || !data)
        return -1;
    // On a decided page the test is skipped and the state word stays IMG_STATE_UNKNOWN, even
    // though the call can succeed.
    if (!img_PageColourDecided(pdev)) {
        const int found =
            run_test(data, width, height, palette, palette_entries, colour_kind, bits, img_GrayTestKind(pdev));
        // Returns before the colour set is touched, so an untestable image adds no colours to it.
        if (found == kTestUntestable)
            return -1;
        *state = static_cast<DWORD>(found);
        if (found == kTestColour && img_MarkPageColour(pdev) != 0)
            return -1;
    }
    // Independent of the page's colour state: images on decided pages still contribute their
    // colours.
    if (set->analyse_colours) {
        const bool colour = colour_kind == IMG_KIND_TRIPLETS || colour_kind == IMG_KIND_INDEXED_COLOUR;
        if (img_AddImageColors(set, data, width, height, bits, colour, palette, palette_entries) != 0)
            return -1;
    }
    return 0;
}

int img_IsGrayImage(const DWORD* state, const BYTE* data, LONG width, LONG height, LONG colour_kind, LONG bits,
                    int trust_state)
{
    // The trusted answers come before the data check, so they need no image data. A state of near
    // gray or unknown is not trusted and falls through to the exact test, where a near-gray image
    // with unequal components counts as colour.
    if (trust_state == 1 && state && *state == IMG_STATE_COLOUR)
        return 1;
    if (trust_state == 1 && state && *state == IMG_STATE_GRAY)
        return 2;
    if (!data || colour_kind != IMG_KIND_TRIPLETS || bits != 24)
        return -1;
    return test_triplets(data, width, height, IMG_TEST_EXACT);
}
