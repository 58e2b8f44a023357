// The class and interface of the COM tests' in-process server: objects that add two numbers.
#pragma once

#include "platform/win32/com.h"

namespace com_test {

// {6F1D2C84-3A5B-4E07-9C1D-2B3A4C5D6E7F}
inline constexpr CLSID kAdderClass = {0x6F1D2C84, 0x3A5B, 0x4E07, {0x9C, 0x1D, 0x2B, 0x3A, 0x4C, 0x5D, 0x6E, 0x7F}};
// {0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}
inline constexpr IID kAdderInterface = {0x0A1B2C3D, 0x4E5F, 0x4061, {0x82, 0x73, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9}};

struct Adder;
struct AdderVtbl {
    HRESULT (*QueryInterface)(Adder* self, REFIID iid, void** out);
    ULONG (*AddRef)(Adder* self);
    ULONG (*Release)(Adder* self);
    HRESULT (*Add)(Adder* self, int a, int b, int* sum);
};
struct Adder {
    const AdderVtbl* lpVtbl;
};

}  // namespace com_test
