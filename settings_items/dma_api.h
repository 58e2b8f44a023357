/* Public C interface of the settings item library: the handle, result codes and exports. */
#ifndef SETTINGS_ITEMS_DMA_API_H
#define SETTINGS_ITEMS_DMA_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define DMA_API extern "C" __attribute__((visibility("default")))
#define DMA_STATIC_ASSERT static_assert
#else
#define DMA_API extern __attribute__((visibility("default")))
#define DMA_STATIC_ASSERT _Static_assert
#endif

/* Public result codes. */
#define DMA_OK 1
#define DMA_ERR_UNKNOWN_ID (-1)
#define DMA_ERR_TEXT_ITEM (-2)
#define DMA_ERR_NOT_TEXT_OR_FONT (-3)
#define DMA_ERR_BUFFER (-5)
#define DMA_ERR_TOO_LONG (-6)
#define DMA_ERR_FONT_ITEM (-7)
#define DMA_ERR_FAILED (-10)
#define DMA_ERR_FILE_OPEN (-13)
#define DMA_ERR_FILE_WRITE (-14)
#define DMA_ERR_FILE_READ (-15)
#define DMA_ERR_FILE_MALFORMED (-16)
#define DMA_ERR_ONETIME_CREATE (-17)
#define DMA_ERR_ONETIME_WRITE (-18)
#define DMA_ERR_UNKNOWN_KIND (-19)
#define DMA_ERR_NO_FAX_ENTRY (-20)
#define DMA_ERR_NO_MARGIN_ENTRY (-21)
#define DMA_ERR_NO_NAMED_ENTRY (-22)
#define DMA_ERR_UNKNOWN_MODE (-23)

/* Record kinds of the presets and the size query. */
#define DMA_KIND_ALL_ITEMS 1
#define DMA_KIND_WATERMARK 2
#define DMA_KIND_TEXT 3
#define DMA_KIND_MARGIN 4
#define DMA_KIND_FAX 5
#define DMA_KIND_FAX_HEADER 6

/* The two texts of the fax block header, which have no item. */
#define DMA_ID_FAX_HEADER_1 0xA001
#define DMA_ID_FAX_HEADER_2 0xA002

/* One list of presets owned by the caller: a status byte per entry (0 empty, 1 used,
   2 deleted) and the entries, entry_size bytes apart. */
typedef struct DmaPresetList {
    uint32_t count;
    uint32_t entry_size;
    uint8_t* status;
    uint8_t* entries;
} DmaPresetList;

/* The caller's handle; the library writes only into the buffers it points to. */
typedef struct DmaHandle {
    uint8_t reserved1[264];
    char user_name[260];       /* ANSI */
    uint8_t* devmode;          /* DevmodeBuffer, 5552 bytes */
    uint8_t* settings_block;   /* SettingsBlock, 5432 bytes */
    uint8_t reserved2[8];
    uint8_t* fax_block;        /* FaxBlock: 1442-byte header and its entries */
    DmaPresetList fax_entries;       /* kind 5 */
    DmaPresetList margin_entries;    /* kind 4 */
    DmaPresetList watermark_entries; /* kind 2 */
    DmaPresetList text_entries;      /* kind 3 */
} DmaHandle;

/* The buffers of the document-property file's three blocks. */
typedef struct DmaBlock {
    void* data;
    uint32_t size;
} DmaBlock;
typedef struct DmaDocPropBlocks {
    DmaBlock ndev;  /* "NDEV001" */
    DmaBlock tmb;   /* "TMBINFO" */
    DmaBlock fax;   /* "DFAX001" */
} DmaDocPropBlocks;

#if UINTPTR_MAX > 0xFFFFFFFFu
DMA_STATIC_ASSERT(offsetof(DmaHandle, devmode) == 528, "x64 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, fax_block) == 552, "x64 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, fax_entries) == 560, "x64 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, margin_entries) == 584, "x64 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, watermark_entries) == 608, "x64 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, text_entries) == 632, "x64 handle layout");
DMA_STATIC_ASSERT(sizeof(DmaHandle) == 656, "x64 handle layout");
DMA_STATIC_ASSERT(sizeof(DmaDocPropBlocks) == 48, "x64 block record");
#else
DMA_STATIC_ASSERT(offsetof(DmaHandle, devmode) == 524, "x86 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, settings_block) == 528, "x86 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, fax_block) == 540, "x86 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, fax_entries) == 544, "x86 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, margin_entries) == 560, "x86 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, watermark_entries) == 576, "x86 handle layout");
DMA_STATIC_ASSERT(offsetof(DmaHandle, text_entries) == 592, "x86 handle layout");
DMA_STATIC_ASSERT(sizeof(DmaHandle) == 608, "x86 handle layout");
DMA_STATIC_ASSERT(sizeof(DmaDocPropBlocks) == 24, "x86 block record");
#endif
DMA_STATIC_ASSERT(offsetof(DmaHandle, user_name) == 264, "handle layout");

/* Values, texts (ANSI, lengths in bytes), fonts (60-byte LOGFONTA). */
DMA_API int32_t DMA_GetValue(const DmaHandle* handle, uint16_t dmaid, int32_t* value);
DMA_API int32_t DMA_SetValue(const DmaHandle* handle, uint16_t dmaid, int32_t value);
DMA_API int32_t DMA_GetStringData(const DmaHandle* handle, uint16_t dmaid, char* text, int32_t* length);
DMA_API int32_t DMA_GetStringData_StrLength(const DmaHandle* handle, uint16_t dmaid, char* text,
                                            int32_t* length);
DMA_API int32_t DMA_SetStringData(const DmaHandle* handle, uint16_t dmaid, const char* text, int32_t length);
DMA_API int32_t DMA_SetStringData_StrLength(const DmaHandle* handle, uint16_t dmaid, const char* text);
DMA_API int32_t DMA_GetLogFontData(const DmaHandle* handle, uint16_t dmaid, void* logfont, int32_t* length);
DMA_API int32_t DMA_SetLogFontData(const DmaHandle* handle, uint16_t dmaid, const void* logfont, int32_t size);
DMA_API int32_t DMA_GetFaxAddressNum(const void* fax_block, int32_t* count);
DMA_API int32_t DMA_SetFaxAddressNum(const DmaHandle* handle, int32_t number, int32_t relative);
/* The record's own version word decides whether 556 or 980 bytes are read: the caller
   must pass a buffer of the size its version implies. */
DMA_API int32_t DMA_GetUserSettingInfo(const DmaHandle* handle, void* record, int32_t* length);
DMA_API int32_t DMA_SetUserSettingInfo(const DmaHandle* handle, const void* record);
DMA_API int32_t DMA_QueryStructSize(int32_t kind);

/* Document-property file, presets and the enumeration of public ids. */
DMA_API int32_t DMA_ExtractDocProp(const DmaHandle* handle, const DmaDocPropBlocks* blocks);
DMA_API int32_t DMA_ExtractOneTime(const DmaHandle* handle, const DmaDocPropBlocks* blocks);
DMA_API int32_t DMA_ReplaceDocProp(const DmaHandle* handle, DmaDocPropBlocks* blocks);
DMA_API int32_t DMA_EnumDMAID_ByTargetInfo(const DmaHandle* handle, int32_t kind, uint16_t* count,
                                           uint32_t* pairs);
/* For kind 5 the key carries a 1-based entry number in its low 16 bits. */
DMA_API int32_t DMA_AccessibleData(const DmaHandle* handle, int32_t kind, const char* key);
DMA_API int32_t DMA_DeleteData(const DmaHandle* handle, int32_t kind, const char* key);
DMA_API int32_t DMA_ApplyData(const DmaHandle* handle, int32_t kind, int32_t mode, const char* key);
DMA_API int32_t DMA_GetNameFromInfo(const void* entry, int32_t kind, int32_t* length, char* text);

#endif
