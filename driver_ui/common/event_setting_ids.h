// Setting ids (FuncIDs) that the document events, the page marks and the print-time entry
// test, beside those of the settings core.
#pragma once

#include "driver_core/rules/setting_ids.h"
#include "platform/win32/types.h"

// The job's preparation (what turns job storage off, and what it turns off itself).
constexpr WORD FUNC_STORAGE_CONFLICT_A = 339;     // not 0: job storage goes off
constexpr WORD FUNC_STORAGE_CONFLICT_B = 1332;    // 1: job storage goes off
constexpr WORD FUNC_STORAGE_CLEARED = 5146;       // set to 0 while job storage stays on
constexpr WORD FUNC_PAPER_TRAILER = 387;          // byte: the DC's DEVMODE carries the paper trailer
constexpr WORD FUNC_MARGINS_PER_USER = 463;       // byte: the paper margins are the user's own

// The document-property read-back.
constexpr WORD FUNC_DOCPROP_FILE = 374;       // the printing-preferences file of the application
constexpr WORD FUNC_DOCPROP_PER_USER = 439;   // byte 1: from the user's key, else the printer's data
constexpr WORD FUNC_DOCPROP_EXTRA = 1339;     // bit: the third block is wanted too

// Fax destinations.
constexpr WORD FUNC_FAX_ONE_JOB = 379;  // 0: one job per destination

// Header and footer texts: the items printed, then their font and colour.
constexpr WORD FUNC_PRINT_USER = 1296;
constexpr WORD FUNC_PRINT_USER_HOST = 1297;
constexpr WORD FUNC_PRINT_DOCUMENT = 1298;
constexpr WORD FUNC_PRINT_PAGE_NUMBER = 1299;
constexpr WORD FUNC_PRINT_DATE = 1300;
constexpr WORD FUNC_PRINT_TIME = 1301;
constexpr WORD FUNC_ITEM_FONT = 357;
constexpr WORD FUNC_ITEM_COLOR = 373;

// The stamp overlay.
constexpr WORD FUNC_STAMP_TEXT = 299;
constexpr WORD FUNC_STAMP_FRAME = 302;
constexpr WORD FUNC_STAMP_FONT = 304;
constexpr WORD FUNC_STAMP_OVERLAY = 1287;  // a picture combines with the page (SRCAND)

// The print-time entry: the prompt flags chosen by FUNC_ACCOUNT_MODE, the entries and the
// entry dialog's switches.
constexpr WORD FUNC_PROMPT_PERSONAL = 5164;
constexpr WORD FUNC_PROMPT_ACCOUNT = 5165;
constexpr WORD FUNC_ENTRY_MODE = FUNC_OWNER_UNKNOWN;  // 5183, byte: 0 the first entries, 1 the group ones
constexpr WORD FUNC_ENTRY_SECRET = 5175;              // stored obscured, never traced
constexpr WORD FUNC_ENTRY_THIRD = 5176;
constexpr WORD FUNC_GROUP_ENTRY = 5184;
constexpr WORD FUNC_GROUP_SECRET = 5185;              // stored obscured, never traced

// Job mode values (FUNC_JOB_TYPE) that need a user name (FUNC_USER_NAME).
constexpr LONG kJobTypeSecure = 1;
constexpr LONG kJobTypeSample = 2;
