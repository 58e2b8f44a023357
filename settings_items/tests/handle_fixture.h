// A DmaHandle over fresh buffers (DevmodeBuffer, SettingsBlock, FaxBlock) for the public tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/code_page.h"
#include "platform/win32/wide_string.h"
#include "settings_items/dma_api.h"
#include "settings_items/item_engine.h"

// Points a DmaHandle at three zeroed buffers owned by the test, so the handle's users and the
// engine helpers work on the same bytes. The handle holds raw pointers into the vectors, so a test
// must not resize them after SetUp. ASSERT failures in the set helpers leave only the helper, and
// the calling test runs on.
class HandleTest : public ::testing::Test {
protected:
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> block = std::vector<BYTE>(kSettingsBlockSize, 0);
    std::vector<BYTE> fax = std::vector<BYTE>(1442 + 4 * 742, 0);
    DmaHandle handle{};

    void SetUp() override {
        win32::set_ansi_code_page(1252);
        handle.devmode = devmode.data();
        handle.settings_block = block.data();
        handle.fax_block = fax.data();
    }
    void TearDown() override { win32::set_ansi_code_page(0); }

    // Reads an item through the engine (the number or the text's area offset).
    UINT_PTR item(WORD func_id) {
        WORD type, area;
        LONG length;
        UINT_PTR value = 0;
        EXPECT_EQ(dma_GetValue(func_id, devmode.data(), block.data(), &type, &length, &value, &area), ITEM_DONE)
            << func_id;
        return value;
    }
    void set_item(WORD func_id, DWORD value) {
        ItemLocation at;
        ASSERT_EQ(dma_FindItem(func_id, devmode.data(), block.data(), &at), ITEM_DONE);
        // A non-zero exchange type takes precedence over the stored type, and the size is derived
        // from the chosen type so that the two agree.
        WORD type = at.item->exchange_type ? static_cast<WORD>(at.item->exchange_type) : at.item->value_type;
        ASSERT_EQ(dma_SetValue(func_id, devmode.data(), block.data(), type, dma_GetTypeSize(type), &value), ITEM_DONE)
            << func_id;
    }
    std::u16string text_item(WORD func_id) {
        ItemLocation at;
        EXPECT_EQ(dma_FindItem(func_id, devmode.data(), block.data(), &at), ITEM_DONE);
        std::u16string out;
        // Stops at the terminator or the field's end. An odd field of 49 bytes yields at most 24
        // characters, and its last byte is not read.
        for (LONG i = 0; i + 1 < at.item->max_bytes; i += 2) {
            char16_t c;
            std::memcpy(&c, at.address + i, 2);
            if (c == 0) break;
            out.push_back(c);
        }
        return out;
    }
    void set_text_item(WORD func_id, const std::u16string& text) {
        const char16_t* p = text.c_str();
        ItemLocation at;
        ASSERT_EQ(dma_FindItem(func_id, devmode.data(), block.data(), &at), ITEM_DONE);
        // Passing the full field size leaves room for the longest text the field can hold with its
        // terminator.
        ASSERT_EQ(dma_SetValue(func_id, devmode.data(), block.data(), VALUE_WTEXT, at.item->max_bytes, &p), ITEM_DONE);
    }
    // Seven characters and the terminator make 8 UTF-16 units, hence 16 bytes.
    void tag_fax_block() { std::memcpy(fax.data(), u"DFAX001", 16); }
};
