// Setting ids (FuncIDs) that the runtime services test: the fields of the standard DEVMODE
// and the private items.
#pragma once

#include "platform/win32/types.h"

// The fields of the standard wide DEVMODE, in their order.
constexpr WORD FUNC_DM_DEVICE_NAME = 1;
constexpr WORD FUNC_DM_SPEC_VERSION = 2;
constexpr WORD FUNC_DM_DRIVER_VERSION = 3;
constexpr WORD FUNC_DM_SIZE = 4;
constexpr WORD FUNC_DM_DRIVER_EXTRA = 5;
constexpr WORD FUNC_DM_FIELDS = 6;
constexpr WORD FUNC_DM_ORIENTATION = 7;
constexpr WORD FUNC_DM_PAPER_SIZE = 8;
constexpr WORD FUNC_DM_PAPER_LENGTH = 9;
constexpr WORD FUNC_DM_PAPER_WIDTH = 10;
constexpr WORD FUNC_DM_SCALE = 11;
constexpr WORD FUNC_DM_COPIES = 12;
constexpr WORD FUNC_DM_DEFAULT_SOURCE = 13;
constexpr WORD FUNC_DM_RESOLUTION = 14;  // dmPrintQuality in the high word, dmYResolution in the low
constexpr WORD FUNC_DM_COLOR = 15;
constexpr WORD FUNC_DM_DUPLEX = 16;
constexpr WORD FUNC_DM_TT_OPTION = 17;
constexpr WORD FUNC_DM_COLLATE = 18;
constexpr WORD FUNC_DM_FORM_NAME = 19;
constexpr WORD FUNC_DM_PRINT_QUALITY = 20;
constexpr WORD FUNC_DM_Y_RESOLUTION = 21;
constexpr WORD FUNC_DM_ICM_METHOD = 22;
constexpr WORD FUNC_DM_ICM_INTENT = 23;
constexpr WORD FUNC_DM_MEDIA_TYPE = 24;
constexpr WORD FUNC_DM_DITHER_TYPE = 25;

// The format number and version that the driver's records carry: the private DEVMODE (items
// 257 and 258), the settings block (8204 and 8203), the extension (1793) and its NDEV block.
constexpr WORD kCurrentFormat = 21048;
constexpr WORD kCurrentVersion = 4103;

// The private items of the driver's part of the DEVMODE: its format number and version first.
constexpr WORD FUNC_PRIVATE_FORMAT = 257;
constexpr WORD FUNC_PRIVATE_VERSION = 258;
constexpr WORD FUNC_PRIVATE_LAST = 471;

// Ids outside the item table that single-setting access answers itself.
constexpr WORD FUNC_CONSTANT_ONE = 0x9029;
constexpr WORD FUNC_CONSTANT_FOUR = 0x9031;

// The secret settings (pass codes and access codes): never traced, never in favourites or
// printer-wide data.
inline constexpr WORD kSecretSettings[] = {436, 1858, 5130, 5159, 5175, 5185};
inline bool IsSecretSetting(WORD func_id)
{
    for (WORD id : kSecretSettings)
        if (id == func_id)
            return true;
    return false;
}
