// The image analysis: whether an image or a colour is gray, the image-state word that holds the
// latest answer, and the page colour state it sets when a page turns out to carry colour.
#pragma once

#include "platform/win32/types.h"
#include "render/pdev.h"

// The image-state word.
constexpr DWORD IMG_STATE_COLOUR = 1;
constexpr DWORD IMG_STATE_GRAY = 2;       // every pixel has equal components
constexpr DWORD IMG_STATE_NEAR_GRAY = 3;  // every pixel lies within the near-gray band
constexpr DWORD IMG_STATE_UNKNOWN = 4;    // not analysed

// Colour kinds of image data.
constexpr LONG IMG_KIND_GRAY = 3;             // one byte a pixel, counting ink (0 white)
constexpr LONG IMG_KIND_TRIPLETS = 4;         // blue, green, red
constexpr LONG IMG_KIND_JPEG = 5;             // JPEG data
constexpr LONG IMG_KIND_INDEXED_GRAY = 10;    // indices into a palette of one-byte gray values
constexpr LONG IMG_KIND_INDEXED_COLOUR = 11;  // indices into a palette of triplets

// Gray test kinds.
constexpr int IMG_TEST_EXACT = 1;
constexpr int IMG_TEST_NEAR = 2;

// The page colour state the analysis writes.
constexpr DWORD PAGE_COLOUR_UNDECIDED = 0;
constexpr DWORD PAGE_COLOUR_FOUND = 2;

// A new zeroed image-state word (called at the document start), or null; freed at its end.
DWORD* img_AllocStateWord();
void img_FreeStateWord(DWORD* state);

// True while the page's colour is decided: the page is undecided only while document, page and
// sheet composition are all open and the page colour state is still 0.
bool img_PageColourDecided(const PDEV* pdev);
// IMG_TEST_NEAR when the job plan's near-gray option is on, else IMG_TEST_EXACT.
int img_GrayTestKind(const PDEV* pdev);
// Marks the page as carrying colour; 0, or -1 without a PDEV.
int img_MarkPageColour(PDEV* pdev);
// Marks an undecided page as carrying colour when a run of converted text or graphics colours
// (triplets) is not gray by the page's gray test kind: a page is colour when anything drawn on
// it is not gray. 0, or -1 without a PDEV or data.
int img_NoteMarkColours(PDEV* pdev, const BYTE* triplets, LONG width, LONG height);

// 1 when the three bytes are equal or lie within the near-gray band around their mean (5 below
// a mean of 192, 2 from there on), else 0.
int img_IsNearGray(BYTE a, BYTE b, BYTE c);

// Analyses an image for an undecided page: triplets (colour kind 4, 24 bits) pixel by pixel,
// indexed data (kind 11, 1, 4 or 8 bits) by its palette of `palette_entries` triplets first.
// Writes the result into the state word, marks the page on colour and adds the image's colours
// to the colour set (the page's PageAttributeRecord) while it is active. 0, or -1 (missing state word; missing PDEV, set or data
// with the state word 4; an image an undecided page cannot test; a failed colour set).
int img_AnalyseColors(DWORD* state, PageAttributeRecord* set, PDEV* pdev, const BYTE* data, LONG width, LONG height,
                      const BYTE* palette, DWORD palette_entries, LONG colour_kind, LONG bits);

// Whether triplet data is gray: with `trust_state` 1 a state word of 1 answers 1 and one of 2
// answers 2 without a look; otherwise 24-bit triplets get the exact test (1 colour, 2 gray).
// -1 for anything else.
int img_IsGrayImage(const DWORD* state, const BYTE* data, LONG width, LONG height, LONG colour_kind, LONG bits,
                    int trust_state);
