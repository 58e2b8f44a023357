// Records in the user's key of the printer: a size value and the whole record.
#include <gtest/gtest.h>

#include <vector>

#include "driver_core/tests/printer_data/blob_fixture.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/registry.h"

namespace {

using blob_test::Blobs;

// WriteUserBlob keeps the bytes under the given name and their count under that name with "Size"
// added. ReadUserBlob returns the record only when the two agree, in a buffer the caller releases
// with GlobalFree.
TEST_F(Blobs, UserBlobIsASizeAndOneValueThatMustAgree)
{
    std::vector<BYTE> record(5000);
    // Values wrap at 256: index 37 gives 259, stored as 3.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<BYTE>(i * 7);
    BYTE* back = nullptr;
    DWORD size = 0;
    EXPECT_EQ(ReadUserBlob(printer, context, &back, &size, u"Sample"), 0) << "nothing stored yet";
    ASSERT_EQ(WriteUserBlob(printer, context, record.data(), static_cast<DWORD>(record.size()), u"Sample"), 1);
    DWORD stored = 0, length = 0;
    ASSERT_EQ(usr_ReadUserValue(printer, context, &stored, sizeof stored, nullptr, u"SampleSize", &length), 0);
    EXPECT_EQ(stored, 5000u);
    ASSERT_EQ(ReadUserBlob(printer, context, &back, &size, u"Sample"), 1);
    EXPECT_EQ(std::vector<BYTE>(back, back + size), record);
    GlobalFree(back);

    // A record and a size that disagree (a write cut between the two) read as missing.
    DWORD wrong = 4999;
    // Only the size is replaced: it now says 4999 while the record still has 5000 bytes.
    ASSERT_EQ(usr_WriteUserValue(printer, context, &wrong, sizeof wrong, REG_DWORD, nullptr, u"SampleSize"), 1);
    EXPECT_EQ(ReadUserBlob(printer, context, &back, &size, u"Sample"), 0);
    // The pointer still held the freed buffer before the call, so a failed read must clear both
    // outputs.
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(size, 0u);

    // A null pointer is accepted with length 0, and the empty record reads back as 1, unlike a
    // missing one. With length 4 the null pointer is refused.
    ASSERT_EQ(WriteUserBlob(printer, context, nullptr, 0, u"Empty"), 1);
    ASSERT_EQ(ReadUserBlob(printer, context, &back, &size, u"Empty"), 1);
    EXPECT_EQ(size, 0u);
    GlobalFree(back);
    EXPECT_EQ(WriteUserBlob(printer, context, nullptr, 4, u"Sample"), 0);
    EXPECT_EQ(WriteUserBlob(nullptr, context, record.data(), 4, u"Sample"), 0);
    EXPECT_EQ(ReadUserBlob(printer, context, nullptr, &size, u"Sample"), 0);
}

}  // namespace
