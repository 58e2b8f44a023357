// The settings the rendering module's code reads by FuncID, by name.
#pragma once

#include "platform/win32/types.h"

// The public DEVMODE fields.
constexpr WORD SETTING_DRIVER_EXTRA = 5;     // dmDriverExtra
constexpr WORD SETTING_FIELDS = 6;           // dmFields
constexpr WORD SETTING_ORIENTATION = 7;      // dmOrientation
constexpr WORD SETTING_PAPER_SIZE = 8;       // dmPaperSize
constexpr WORD SETTING_PAPER_LENGTH = 9;     // dmPaperLength, 0.1 mm
constexpr WORD SETTING_PAPER_WIDTH = 10;     // dmPaperWidth, 0.1 mm
constexpr WORD SETTING_SCALE = 11;           // dmScale, percent
constexpr WORD SETTING_COPIES = 12;          // dmCopies
constexpr WORD SETTING_COLOR = 15;           // dmColor: 2 colour
constexpr WORD SETTING_FORM_NAME = 19;       // dmFormName
constexpr WORD SETTING_PRINT_QUALITY = 20;   // dmPrintQuality, dots per inch

// The private part.
constexpr WORD SETTING_FORMAT_MARKER = 257;  // 21048
constexpr WORD SETTING_FORMAT_VERSION = 258; // 4103
constexpr WORD SETTING_OUTPUT_PAPER = 262;   // 267: the document's own paper
constexpr WORD SETTING_COLOUR_MODE = 270;    // 1 monochrome
constexpr WORD SETTING_ANSI_TEXT = 329;      // a text kept as ANSI bytes
constexpr WORD SETTING_NO_MARGINS = 383;     // 1: the whole paper is printable
constexpr WORD SETTING_USER_MARGINS = 387;   // 1: the trailer carries the user's margins
constexpr WORD SETTING_FULL_COLOUR = 464;    // 1: true colour is announced
constexpr WORD SETTING_PAGE_MARK_PROTOCOL = 1332;  // on: the page-mark escapes speak the job's protocol
constexpr WORD SETTING_DOCUMENT_MONITOR = 1333;    // on: the job goes to the document monitor

// The settings block.
constexpr WORD SETTING_DUPLEX_SUPPORT = 4103;
constexpr WORD SETTING_ENGINE_PROTOCOL = 8205;

// Values.
constexpr WORD OUTPUT_PAPER_OF_DOCUMENT = 267;
