// The compression stage of the image route: the method an image gets from its queue's method
// byte, its colour kind, depth and ROP, and the hand-over to the coder of that method.
#pragma once

#include "platform/win32/types.h"

struct ImageCoder;
struct ImageSpill;

// Method codes, also the compression byte of a compressed image's header.
constexpr LONG IMG_METHOD_NONE = 1;
constexpr LONG IMG_METHOD_JPEG = 4;
constexpr LONG IMG_METHOD_EXTERNAL_6 = 6;
constexpr LONG IMG_METHOD_EXTERNAL_7 = 7;
constexpr LONG IMG_METHOD_LINE_CODER = 8;

// Results of the coders.
constexpr int IMG_COMPRESSED = 0;
constexpr int IMG_NO_CODER = 2;          // no coder, or the coder refused
constexpr int IMG_NOT_SMALLER = 3;
constexpr int IMG_NO_MEMORY = 4;
constexpr int IMG_TEMP_FILE_FAILED = 5;
constexpr int IMG_BAD_ARGUMENTS = 16;
constexpr int IMG_READ_BACK_FAILED = 0x1005;  // the data may be damaged
constexpr int IMG_HARD_FAILURE_BIT = 0x1000;

// Results of img_Compress.
constexpr int IMG_STAGE_COMPRESSED = 0;
constexpr int IMG_STAGE_UNCOMPRESSED = 1;
constexpr int IMG_STAGE_HARD_FAILURE = 4096;

// Images below this many bytes are never compressed.
constexpr DWORD kMinCompressBytes = 1024;
// The ROP under which JPEG may be used: a plain source copy.
constexpr LONG kRopKindBinary = 2;
constexpr LONG kRopSourceCopy = 0xCC;

// What the image route asks of the stage for one image.
struct CompressRequest {
    LONG has_data;          // pixel data is present
    LONG bits;              // 24 for triplets, else the header's bits per component
    DWORD width;
    DWORD height;
    LONG method;            // the requested method, the queue's method byte
    LONG colour_kind;       // in/out
    DWORD data_size;        // in/out
    BYTE compression;       // out: the header's compression byte
    ImageSpill* spill;      // the ImageQueue's temporary file, for the coders that need it
    LONG rop_kind;
    LONG rop_value;
    const BYTE* palette;    // of one-byte gray values (colour kind 10) or triplets (11)
    LONG entry_kind;
    DWORD entries;
    DWORD palette_size;
    const ImageCoder* coder;  // the external coder, or none
};

// The method an image gets (IMG_METHOD_*); IMG_METHOD_NONE for anything the coders cannot take.
LONG img_ChooseMethod(const CompressRequest* request);

// Compresses the image in `data` (data_size bytes) in place by the chosen method. Answers
// IMG_STAGE_COMPRESSED with the data, its size, colour kind and compression byte replaced;
// IMG_STAGE_UNCOMPRESSED when the image stays as it was (no coder, not smaller, no memory or
// temporary file), except that indexed gray data meant for JPEG stays mapped through its
// palette, as its colour kind (now 3) says; IMG_STAGE_HARD_FAILURE when a coder could not read
// its output back, the data then being lost.
int img_Compress(CompressRequest* request, BYTE* data);
