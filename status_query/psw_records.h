// The fixed little-endian records that the status query library hands to its callers.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
// Lays out the plain C structs that carry status data out of the library, plus the one block,
// PSWSnmpV3Param, that a caller passes in. The fields are 8, 16 or 32 bits wide and ordered so
// that no padding appears, and the check after each struct stops the build when its total size
// changes. Swapping two fields of equal width passes that check, so field order has to be kept by
// hand.
#define PSW_RECORD_SIZE(type, size) static_assert(sizeof(type) == size, #type)
extern "C" {
#else
#define PSW_RECORD_SIZE(type, size) _Static_assert(sizeof(type) == size, #type)
#endif

typedef struct PSWStorageInfo {
    int32_t type;               // code from PSWStorageTypeTable, 0 when unknown
    int32_t allocation_units;
    // Counted in allocation units, not bytes: 1000 units of 4096 are 4,096,000 bytes. Multiply in
    // 64 bits, since the product can exceed int32_t.
    int32_t size;
    char description[256];
} PSWStorageInfo;
PSW_RECORD_SIZE(PSWStorageInfo, 268);

typedef struct PSWDeviceInfo {
    int32_t type;               // code from PSWDeviceTypeTable, 0 when unknown
    int32_t status;
    char description[256];
} PSWDeviceInfo;
PSW_RECORD_SIZE(PSWDeviceInfo, 264);

typedef struct PSWInputTrayInfo {
    int32_t type;
    int32_t dim_unit;
    int32_t dim_feed_declared;
    int32_t dim_xfeed_declared;
    int32_t dim_feed_chosen;
    int32_t dim_xfeed_chosen;
    int32_t capacity_unit;
    int32_t max_capacity;
    int32_t current_level;
    int32_t status;
    char media_name[64];
    char name[64];
    char description[256];
    char media_type[64];
    char media_color[64];
} PSWInputTrayInfo;
PSW_RECORD_SIZE(PSWInputTrayInfo, 552);

typedef struct PSWOutputTrayInfo {
    int32_t type;
    int32_t status;
    char name[64];
    char description[256];
} PSWOutputTrayInfo;
PSW_RECORD_SIZE(PSWOutputTrayInfo, 328);

typedef struct PSWTonerInfo {
    int32_t supply_unit;
    int32_t max_capacity;
    // Passed on as read. The Printer MIB uses negative numbers for special cases such as an
    // unknown level, so test the sign before working out a percentage of max_capacity.
    int32_t level;
    char description[256];
} PSWTonerInfo;
PSW_RECORD_SIZE(PSWTonerInfo, 268);

typedef struct PSWAlertInfo {
    int32_t severity;
    int32_t group;
    int32_t group_index;
    int32_t location;
    int32_t code;
    char description[256];
} PSWAlertInfo;
PSW_RECORD_SIZE(PSWAlertInfo, 276);

typedef struct PSWJobInfo {
    int32_t kind;               // code from PSWJobKindTable, 0 when unknown
    int32_t state;
    int32_t value_10;
    uint32_t counter_5;
    uint32_t counter_6;
    char text_5[256];           // localized texts
    char text_6[256];
    char text_7[256];
    char index_text[256];
    char text_3[256];
    int16_t date_10[6];         // year, month, day, hour, minute, second
    int16_t date_4[6];
    int16_t date_7[6];
} PSWJobInfo;
// 5 numbers of 4 bytes, 5 texts of 256 and 3 dates of 12 give 20 + 1280 + 36 = 1336, a multiple of
// 4, so no tail padding is added.
PSW_RECORD_SIZE(PSWJobInfo, 1336);

typedef struct PSWPrinterInfo {
    int32_t status;             // hrPrinterStatus
    uint8_t error_state[4];     // first octets of hrPrinterDetectedErrorState
} PSWPrinterInfo;
PSW_RECORD_SIZE(PSWPrinterInfo, 8);

typedef struct PSWSnmpV3Param {
    char user[64];
    int32_t security_level;     // 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv
    int32_t auth_protocol;      // 1 HMAC-MD5-96, 2 HMAC-SHA-96
    int32_t priv_protocol;      // 1 DES-CBC, 2 AES-128-CFB
    char auth_pass_phrase[64];
    char priv_pass_phrase[64];
    char context[512];
} PSWSnmpV3Param;
PSW_RECORD_SIZE(PSWSnmpV3Param, 716);

#ifdef __cplusplus
}  // extern "C"
#endif
