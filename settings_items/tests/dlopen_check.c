/* An outside C program: loads the settings item library by path and checks its exports. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "settings_items/dma_api.h"

/* Loads the library as a plain C client would, using dlopen and dlsym, and makes real calls
   through the pointers it gets. Failed checks add to one counter that becomes the exit status. The
   names are resolved first and the program stops if any check failed, since the calls after that
   point go through those pointers. The calls share one handle over two zeroed buffers, so later
   reads see what earlier writes stored. */
static int failures = 0;

/* Counts a failure and carries on, so one run reports several. The do/while form makes it a single
   statement that takes a semicolon, also under an if without braces. */
#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                               \
        }                                                             \
    } while (0)

/* dlsym returns an untyped pointer, so the compiler can't check these types against the library;
   they must be kept equal to the real signatures by hand. */
typedef int32_t (*get_value_fn)(const DmaHandle*, uint16_t, int32_t*);
typedef int32_t (*set_value_fn)(const DmaHandle*, uint16_t, int32_t);
typedef int32_t (*get_string_fn)(const DmaHandle*, uint16_t, char*, int32_t*);
typedef int32_t (*set_string_fn)(const DmaHandle*, uint16_t, const char*, int32_t);
typedef int32_t (*size_fn)(int32_t);
typedef uint16_t (*engine_set_fn)(uint16_t, void*, void*, uint16_t, int32_t, const void*);

/* C names are case-sensitive: DMA_GetValue and dma_GetValue are two separate exports, and both are
   required. */
static const char* const kExports[] = {
    "DMA_GetValue", "DMA_SetValue", "DMA_GetStringData", "DMA_GetStringData_StrLength",
    "DMA_SetStringData", "DMA_SetStringData_StrLength", "DMA_GetLogFontData", "DMA_SetLogFontData",
    "DMA_GetFaxAddressNum", "DMA_SetFaxAddressNum", "DMA_GetUserSettingInfo", "DMA_SetUserSettingInfo",
    "DMA_QueryStructSize", "DMA_ExtractDocProp", "DMA_ExtractOneTime", "DMA_ReplaceDocProp",
    "DMA_EnumDMAID_ByTargetInfo", "DMA_AccessibleData", "DMA_DeleteData", "DMA_ApplyData",
    "DMA_GetNameFromInfo", "dma_GetValue", "dma_SetValue",
};

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s path-of-library\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW resolves undefined functions at load time, so a missing dependency shows up here
       and not in a later call. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    for (size_t i = 0; i < sizeof(kExports) / sizeof(kExports[0]); ++i) {
        if (dlsym(library, kExports[i]) == NULL) {
            fprintf(stderr, "missing export %s\n", kExports[i]);
            ++failures;
        }
    }
    /* Internal operations stay inside the library. */
    CHECK(dlsym(library, "dma_FindItem") == NULL);
    CHECK(dlsym(library, "dma_DMAIDToFuncID") == NULL);
    CHECK(dlsym(library, "SettingItemTable") == NULL);

    get_value_fn get_value = (get_value_fn)dlsym(library, "DMA_GetValue");
    set_value_fn set_value = (set_value_fn)dlsym(library, "DMA_SetValue");
    get_string_fn get_string = (get_string_fn)dlsym(library, "DMA_GetStringData");
    set_string_fn set_string = (set_string_fn)dlsym(library, "DMA_SetStringData");
    size_fn struct_size = (size_fn)dlsym(library, "DMA_QueryStructSize");
    engine_set_fn engine_set = (engine_set_fn)dlsym(library, "dma_SetValue");
    /* A null pointer from dlsym must not be called, so any failure so far ends the run. */
    if (failures != 0) return 1;

    unsigned char* devmode = calloc(5552, 1);
    unsigned char* block = calloc(5432, 1);
    DmaHandle handle;
    memset(&handle, 0, sizeof(handle));
    handle.devmode = devmode;
    handle.settings_block = block;

    uint16_t marker = 21048;
    /* Stores two bytes through the engine export, then reads them back by public id 0x0101, which
       maps to item 257. */
    CHECK(engine_set(257, devmode, block, 3, 2, &marker) == 0);
    int32_t value = 0;
    CHECK(get_value(&handle, 0x0101, &value) == DMA_OK);
    CHECK(value == 21048);
    CHECK(get_value(&handle, 0x9031, &value) == DMA_ERR_UNKNOWN_ID);
    CHECK(set_value(&handle, 0x0001, 1) == DMA_ERR_TEXT_ITEM);
    CHECK(set_value(&handle, 0x0130, 1) == DMA_ERR_FONT_ITEM);
    CHECK(set_value(&handle, 0x0108, 0x0105) == DMA_OK);
    /* Of the value 0x0105 the low byte 0x05 is expected at offset 300 of devmode. */
    CHECK(devmode[300] == 0x05);

    int32_t length = 0;
    /* A null buffer with length 0 asks for the needed size, 32 here; with length 4 the same null
       buffer is an error. */
    CHECK(get_string(&handle, 0x0103, NULL, &length) == DMA_ERR_BUFFER);
    CHECK(length == 32);
    length = 4;
    CHECK(get_string(&handle, 0x0103, NULL, &length) == DMA_ERR_FAILED);
    /* The length counts the ending NUL: 12 characters and 1 make 13. */
    CHECK(set_string(&handle, 0x0103, "Colour Laser", 13) == DMA_OK);
    char text[32];
    length = sizeof(text);
    CHECK(get_string(&handle, 0x0103, text, &length) == DMA_OK);
    CHECK(strcmp(text, "Colour Laser") == 0);
    /* Twenty digits and the NUL make 21, the longest length this item takes; 22 is refused. */
    CHECK(set_string(&handle, 0x9005, "01234567890123456789", 21) == DMA_OK);
    CHECK(set_string(&handle, 0x9005, "01234567890123456789", 22) == DMA_ERR_TOO_LONG);
    length = sizeof(text);
    /* The buffer again offers 32 bytes, so the refusal is not about room. */
    CHECK(get_string(&handle, 0x9001, text, &length) == DMA_ERR_FAILED);

    CHECK(struct_size(2) == 308 && struct_size(5) == 742 && struct_size(6) == 1442 && struct_size(1) == 0);

    free(devmode);
    free(block);
    /* Comes after the last call, because the function pointers are invalid once the library is
       unloaded. */
    dlclose(library);
    if (failures == 0) printf("settings item library: all exports answer as expected\n");
    return failures == 0 ? 0 : 1;
}
