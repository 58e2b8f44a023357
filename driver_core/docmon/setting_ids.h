// Setting ids (FuncIDs) that the document-monitor job record tests, beside those of the settings.
#pragma once

#include "driver_core/settings/setting_ids.h"
#include "platform/win32/types.h"

constexpr WORD FUNC_STAPLE = 320;
constexpr WORD FUNC_STORED_JOB_NAME = 338;
constexpr WORD FUNC_FAX_COVER_ONLY = 381;  // only the cover sheet is sent
constexpr WORD FUNC_BOX_NUMBER = 435;
constexpr WORD FUNC_DELAY_HOUR = 451;
constexpr WORD FUNC_DELAY_MINUTE = 452;
constexpr WORD FUNC_FAX_SEND_AT = 1800;  // 1: the fax goes at the time of 1801 and 1802
constexpr WORD FUNC_FAX_SEND_HOUR = 1801;
constexpr WORD FUNC_FAX_SEND_MINUTE = 1802;
// The job owner: its kind chooses between the two owner names.
constexpr WORD FUNC_OWNER_NAME = 5121;
constexpr WORD FUNC_OWNER_KIND = 5127;
constexpr WORD FUNC_ACCOUNT_NAME = 5150;
