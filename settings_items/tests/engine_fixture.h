// Fresh zeroed DevmodeBuffer and SettingsBlock with short helpers over the item engine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "settings_items/item_engine.h"

// Runs item engine calls against two zero-filled byte buffers that belong to the running test, so
// no test sees another's writes. A read comes back as one ItemRead, whose 0xFFFF area stands out
// if a call leaves it unset, while the 16- and 32-bit accessors reach the raw bytes without going
// through the engine.
struct ItemRead {
    WORD result = 0xFFFF;
    WORD type = 0;
    LONG length = 0;
    UINT_PTR value = 0;
    WORD area = 0xFFFF;
};

class EngineTest : public ::testing::Test {
protected:
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> block = std::vector<BYTE>(kSettingsBlockSize, 0);

    ItemRead get(WORD id) {
        ItemRead r;
        r.result = dma_GetValue(id, devmode.data(), block.data(), &r.type, &r.length, &r.value, &r.area);
        return r;
    }
    WORD set(WORD id, WORD type, LONG size, DWORD value) {
        return dma_SetValue(id, devmode.data(), block.data(), type, size, &value);
    }
    // A text travels as the address of a pointer to it, and size is passed on unchecked so that a
    // test can state a wrong one.
    WORD set_text(WORD id, const std::u16string& text, LONG size) {
        const char16_t* p = text.c_str();
        return dma_SetValue(id, devmode.data(), block.data(), VALUE_WTEXT, size, &p);
    }
    DWORD dev32(std::size_t off) const { DWORD v; std::memcpy(&v, &devmode[off], 4); return v; }
    WORD dev16(std::size_t off) const { WORD v; std::memcpy(&v, &devmode[off], 2); return v; }
    void put_dev16(std::size_t off, WORD v) { std::memcpy(&devmode[off], &v, 2); }
    void put_dev32(std::size_t off, DWORD v) { std::memcpy(&devmode[off], &v, 4); }
};
