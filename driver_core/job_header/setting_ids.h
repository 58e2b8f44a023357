// Setting ids (FuncIDs) that the job header tests, beside those of the document monitor.
#pragma once

#include "driver_core/docmon/setting_ids.h"
#include "platform/win32/types.h"

// Layout.
constexpr WORD FUNC_PAGES_PER_SHEET = 295;
constexpr WORD FUNC_POSTER_SIZE = 296;
constexpr WORD FUNC_SPECIAL_LAYOUT = 321;  // 1 poster, 2 booklet
constexpr WORD FUNC_BOOKLET_ALLOWED = 446;
constexpr WORD FUNC_BOOKLET_ALTERNATE = 465;  // the booklet switch on models with flag 45
constexpr WORD FUNC_BOOKLET = 1328;

// Cover, insert and slip sheets: their switches, trays, papers and feed directions.
constexpr WORD FUNC_FRONT_COVER = 404;
constexpr WORD FUNC_BACK_COVER = 405;
constexpr WORD FUNC_INSERT_SHEETS = 406;
constexpr WORD FUNC_FRONT_COVER_TRAY = 407;
constexpr WORD FUNC_BACK_COVER_TRAY = 408;
constexpr WORD FUNC_INSERT_TRAY = 409;
constexpr WORD FUNC_BYPASS_PAPER = 410;      // the paper of sheets from the bypass tray
constexpr WORD FUNC_INTERPOSER_PAPER = 411;  // and from the interposer
constexpr WORD FUNC_BYPASS_FEED_DIRECTION = 412;
constexpr WORD FUNC_INTERPOSER_FEED_DIRECTION = 413;
constexpr WORD FUNC_FEED_DIRECTION = 438;

// Job texts and the document name.
constexpr WORD FUNC_ONE_TIME_TEXT = 329;
constexpr WORD FUNC_DOCUMENT_NAME_MODE = 335;  // 1: the document name goes as item 1831
constexpr WORD FUNC_DOCUMENT_NAME_TEXT = 1831;
constexpr WORD FUNC_PAGE_LIST_FIRST = 1834;  // twenty page numbers
constexpr WORD FUNC_PAGE_LIST_LAST = 1853;
constexpr WORD FUNC_JOB_USER_NAME = 8193;
constexpr WORD FUNC_DELAYED_PRINT_TIME = 0x8010;
constexpr WORD FUNC_DOCUMENT_NAME = 0x9026;

// The document monitor and job storage.
constexpr WORD FUNC_DOCUMENT_MONITOR = 1321;
constexpr WORD FUNC_JOB_STORAGE = 1333;
constexpr WORD FUNC_DOCMON_SUPPORT = 8201;  // the model offers the document monitor

// Fax.
constexpr WORD FUNC_FAX_ADDRESS_COUNT = 380;
constexpr WORD FUNC_FAX_ACCESS_CODE = 1865;  // written in its obscured form
constexpr WORD FUNC_OPTION_FAX_KIT = 4125;
// The dial prefixes of the sender: the prefix of each kind and its switch, and the switch
// without a prefix.
constexpr WORD FUNC_DIAL_PREFIX_2 = 5141;
constexpr WORD FUNC_DIAL_PREFIX_2_ON = 5142;
constexpr WORD FUNC_DIAL_PREFIX_1 = 5143;
constexpr WORD FUNC_DIAL_PREFIX_1_ON = 5144;
constexpr WORD FUNC_DIAL_NO_PREFIX = 5145;

// Job owner and options.
constexpr WORD FUNC_OPTION_HARD_DISK = 4099;
constexpr WORD FUNC_ACCOUNT_MODE = 5163;
constexpr WORD FUNC_OWNER_TEXT = 5174;
constexpr WORD FUNC_ACCOUNT_OWNER_KIND = 5178;  // the owner kind in account mode
constexpr WORD FUNC_OWNER_UNKNOWN = 5183;  // the owner text is "UnknownUser"
constexpr WORD FUNC_OWNER_PROMPT = 5203;
constexpr WORD FUNC_DEVICE_COLLATE = 8211;  // with it, or a hard disk, the printer makes the copies
