// The external coder's contract: the calls and their arguments, output kept only when smaller,
// end after every begun image, and the image untouched whenever a callback fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/frontend/compression_stage.h"
#include "render/frontend/external_coder.h"

namespace {

// A coder that records its calls and answers what the test set.
struct FakeCoder {
    std::string calls;
    LONG mode = 0;
    DWORD width = 0, height = 0, row_bytes = 0;
    DWORD coded_size = 3;
    LONG fail_begin = 0, fail_encode = 0, fail_fetch = 0, fail_end = 0;

    static FakeCoder& of(void* user) { return *static_cast<FakeCoder*>(user); }
    // The callbacks capture nothing, so they reach this object only through `user`. It must
    // therefore outlive the returned coder and stay at the same address.
    ImageCoder record()
    {
        ImageCoder c{};
        c.user = this;
        c.begin = [](void* u, LONG mode, DWORD w, DWORD h, DWORD row) -> LONG {
            FakeCoder& f = of(u);
            f.calls += "b";
            f.mode = mode, f.width = w, f.height = h, f.row_bytes = row;
            return f.fail_begin;
        };
        c.encode = [](void* u, const BYTE*, DWORD, DWORD* size) -> LONG {
            of(u).calls += "e";
            *size = of(u).coded_size;
            // The size is stored even when this returns a failure, so a failing encode still
            // reports 3 bytes, less than the image's 12. Only the return code tells the caller to
            // stop.
            return of(u).fail_encode;
        };
        c.fetch = [](void* u, BYTE* out) -> LONG {
            FakeCoder& f = of(u);
            f.calls += "f";
            std::memset(out, 0xC0, f.fail_fetch ? f.coded_size / 2 : f.coded_size);  // a failing fetch stops half-way
            return f.fail_fetch;
        };
        c.end = [](void* u) -> LONG {
            of(u).calls += "x";
            return of(u).fail_end;
        };
        return c;
    }
};

class ExternalCoder : public ::testing::Test {
protected:
    int code(int method, const ImageCoder* coder)
    {
        return img_ExternalCode(method, coder, 20, 4, &compression_, &size_, data_.data());
    }
    // A row of 20 bits takes 2.5 bytes, rounded up to 3, and 4 rows make the 12 bytes that `size_`
    // starts with.
    std::vector<BYTE> data_ = std::vector<BYTE>(12, 0x11);  // 20 x 4 at 1 bit: 3 bytes a row
    // Copied from `data_`, so it must stay declared after it.
    std::vector<BYTE> original_ = data_;
    DWORD size_ = 12;
    BYTE compression_ = 1;
    FakeCoder fake_;
};

TEST_F(ExternalCoder, ASmallerResultReplacesTheImage)
{
    const ImageCoder coder = fake_.record();
    EXPECT_EQ(code(7, &coder), IMG_COMPRESSED);
    EXPECT_EQ(fake_.calls, "befx");
    EXPECT_EQ(fake_.mode, EXT_MODE_METHOD_7);
    EXPECT_EQ(fake_.width, 20u);
    EXPECT_EQ(fake_.row_bytes, 3u);
    EXPECT_EQ(size_, 3u);
    EXPECT_EQ(compression_, 7);
    EXPECT_EQ(data_[0], 0xC0);
    // Only the 3 coded bytes are overwritten; the fourth still holds the old image.
    EXPECT_EQ(data_[3], 0x11);

    FakeCoder six;
    const ImageCoder coder6 = six.record();
    // The first call left `size_` at 3, and a coded size of 3 would then not count as smaller.
    size_ = 12;
    EXPECT_EQ(code(6, &coder6), IMG_COMPRESSED);
    EXPECT_EQ(six.mode, EXT_MODE_METHOD_6);
    EXPECT_EQ(compression_, 6);
}

TEST_F(ExternalCoder, AnyFailureLeavesTheImageAsItWas)
{
    struct Case {
        const char* what;
        // Selects the callback that fails; null leaves them all succeeding.
        LONG FakeCoder::*fail;
        DWORD coded_size;
        int result;
        const char* calls;
    } const cases[] = {
        {"begin fails", &FakeCoder::fail_begin, 3, IMG_NO_CODER, "b"},
        {"encode fails", &FakeCoder::fail_encode, 3, IMG_NO_CODER, "bex"},
        {"not smaller", nullptr, 12, IMG_NOT_SMALLER, "bex"},
        {"fetch fails half-way", &FakeCoder::fail_fetch, 4, IMG_NO_CODER, "befx"},
        {"end fails", &FakeCoder::fail_end, 3, IMG_NO_CODER, "befx"},
    };
    for (const Case& c : cases) {
        // A new coder for each case starts with no recorded calls and no failure set. The
        // fixture's image is shared, so a case that changed it would also upset the later ones.
        FakeCoder fake;
        if (c.fail)
            fake.*c.fail = 1;
        // A size of 12 equals the image's and is refused before fetch. With 4, the failing fetch
        // has already written 2 bytes, which must not show in `data_`.
        fake.coded_size = c.coded_size;
        const ImageCoder coder = fake.record();
        EXPECT_EQ(code(7, &coder), c.result) << c.what;
        EXPECT_EQ(fake.calls, c.calls) << c.what;
        EXPECT_EQ(data_, original_) << c.what;
        EXPECT_EQ(size_, 12u) << c.what;
        EXPECT_EQ(compression_, 1) << c.what;
    }
    EXPECT_EQ(code(7, nullptr), IMG_NO_CODER);
    const ImageCoder coder = fake_.record();
    EXPECT_EQ(code(8, &coder), IMG_NO_CODER) << "only methods 6 and 7 are external";
    // The loop used its own coders, so an empty record shows that method 8 was refused before
    // begin.
    EXPECT_EQ(fake_.calls, "");
}

}  // namespace
