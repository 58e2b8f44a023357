// Setting ids (FuncIDs) that the rendering module's code tests, beside those of the settings
// core.
#pragma once

#include "driver_core/rules/setting_ids.h"
#include "platform/win32/types.h"

// Paper.
constexpr WORD kOutputPaperOfDocument = 267;  // FUNC_OUTPUT_PAPER: print on the document's paper
constexpr WORD FUNC_NO_MARGINS = 383;          // 1: the whole paper is printable
constexpr WORD FUNC_USER_MARGINS = 387;        // 1: the DEVMODE's trailer carries the user's margins

// Colour.
constexpr WORD FUNC_FULL_COLOR = 464;  // 1: the device announces true colour

// The page-mark escapes.
constexpr WORD FUNC_PAGE_MARK_PROTOCOL = 1332;  // on: they speak the job's protocol version
constexpr WORD FUNC_OPTION_DUPLEX = 4103;       // the duplex unit ("Option_Duplex")
