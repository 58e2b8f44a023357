// The printer-wide UserSettingInfo record kept as an indexed printer-data blob.
#include <cstring>
#include <vector>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/user_store/usr_store.h"
#include "settings_items/user_setting_info.h"

int usr_ReadSharedRecord(HANDLE printer, BYTE* record)
{
    if (!record)
        return 0;
    DWORD size = 0;
    // A failed size query counts as nothing stored and returns 2; a failure to read the data
    // afterwards returns 0.
    if (!ReadIndexedBlob(printer, BLOB_USER_SETTING_INFO, nullptr, &size) || size == 0)
        return 2;
    std::vector<BYTE> data(size);
    if (!ReadIndexedBlob(printer, BLOB_USER_SETTING_INFO, data.data(), &size))
        return 0;
    // A short blob is padded with zeros and a long one cut to the record.
    std::memset(record, 0, kUserSettingInfoSize);
    std::memcpy(record, data.data(), size < kUserSettingInfoSize ? size : kUserSettingInfoSize);
    return 1;
}

// Stores the record as given; usr_SaveUserSettingInfo blanks the personal fields beforehand.
int usr_WriteSharedRecord(HANDLE printer, const BYTE* record)
{
    if (!record)
        return 0;
    return WriteIndexedBlob(printer, record, kUserSettingInfoSize, BLOB_USER_SETTING_INFO);
}
