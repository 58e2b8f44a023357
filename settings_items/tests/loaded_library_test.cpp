// The settings item library as an outside program uses it: loaded by path with dlopen and
// called through its exports, over a handle of the caller's own buffers.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings_items/dma_api.h"
#include "settings_items/scramble.h"

namespace {

using GetString = int32_t (*)(const DmaHandle*, uint16_t, char*, int32_t*);
using SetString = int32_t (*)(const DmaHandle*, uint16_t, const char*, int32_t);

class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = ::dlopen(SETTINGS_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        get_string = reinterpret_cast<GetString>(::dlsym(library_, "DMA_GetStringData"));
        get_exact = reinterpret_cast<GetString>(::dlsym(library_, "DMA_GetStringData_StrLength"));
        set_string = reinterpret_cast<SetString>(::dlsym(library_, "DMA_SetStringData"));
        ASSERT_TRUE(get_string && get_exact && set_string);
        handle.devmode = devmode.data();
        handle.settings_block = block.data();
    }
    void TearDown() override
    {
        if (library_ != nullptr)
            ::dlclose(library_);
    }

    std::vector<uint8_t> devmode = std::vector<uint8_t>(5552, 0);
    std::vector<uint8_t> block = std::vector<uint8_t>(5432, 0);
    DmaHandle handle{};
    GetString get_string = nullptr, get_exact = nullptr;
    SetString set_string = nullptr;

private:
    void* library_ = nullptr;
};

// A scrambled text is written through its scrambled id; its plain id hands out the stored
// form (base64 of the scrambled bytes) with both readers, and takes a stored form as it is,
// while the scrambled id keeps the clear text in.
TEST_F(LoadedLibrary, AScrambledItemReadsThroughItsPlainIdAsItsStoredForm)
{
    const struct {
        uint16_t scrambled, plain;
        const char* clear;
        int32_t limit, field_chars;
        std::size_t stored_chars, padding;
    } cases[] = {
        {0x9005, 0x0228, "01234567890123456789", 21, 29, 28, 1}, {0x9001, 0x0427, "A1b2C3d4E5f6", 13, 17, 16, 0},
        {0x9002, 0x0428, "Pin1234", 13, 17, 12, 2},              {0x9003, 0x0429, "Pin1234", 13, 17, 12, 2},
        {0x9004, 0x0437, "Pin1234", 13, 17, 12, 2},              {0x9006, 0x043D, "Pin1234", 13, 17, 12, 2},
        {0x9007, 0x043E, "Pin1234", 13, 17, 12, 2},              {0x9008, 0x0441, "Pin1234", 13, 17, 12, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.plain));
        const int32_t clear_bytes = static_cast<int32_t>(std::strlen(c.clear)) + 1;
        ASSERT_EQ(set_string(&handle, c.scrambled, c.clear, clear_bytes), DMA_OK);
        const int32_t size = static_cast<int32_t>(c.stored_chars) + 1;
        std::string stored;
        for (GetString get : {get_string, get_exact}) {
            int32_t length = 0;
            EXPECT_EQ(get(&handle, c.plain, nullptr, &length), DMA_ERR_BUFFER);
            // The field's characters, or the stored text's exact size.
            EXPECT_EQ(length, get == get_string ? c.field_chars : size);
            char text[64] = {};
            length = size - 1;
            EXPECT_EQ(get(&handle, c.plain, text, &length), DMA_ERR_BUFFER);
            length = sizeof text;
            ASSERT_EQ(get(&handle, c.plain, text, &length), DMA_OK);
            stored = text;
            ASSERT_EQ(stored.size(), c.stored_chars) << stored;
            EXPECT_EQ(stored.size() - stored.find_last_not_of('='), c.padding + 1) << stored;
            std::string clear;
            ASSERT_TRUE(dma_UnscrambleStoredText(std::u16string(stored.begin(), stored.end()), &clear));
            EXPECT_EQ(clear, c.clear);
        }
        // The exact-size reader takes the scrambled id as a plain text item too.
        char text[64] = {};
        int32_t length = sizeof text;
        ASSERT_EQ(get_exact(&handle, c.scrambled, text, &length), DMA_OK);
        EXPECT_EQ(std::string(text), stored);

        std::memset(text, 'Z', sizeof text);
        length = sizeof text;
        EXPECT_EQ(get_string(&handle, c.scrambled, text, &length), DMA_ERR_FAILED);
        EXPECT_EQ(text[0], 'Z');
        length = 0;
        EXPECT_EQ(get_string(&handle, c.scrambled, nullptr, &length), DMA_ERR_BUFFER);
        EXPECT_EQ(length, c.limit);

        // A stored form written through the plain id is kept as it is.
        ASSERT_EQ(set_string(&handle, c.plain, "QUJD", 5), DMA_OK);
        length = sizeof text;
        ASSERT_EQ(get_string(&handle, c.plain, text, &length), DMA_OK);
        EXPECT_STREQ(text, "QUJD");
    }
}

}  // namespace
