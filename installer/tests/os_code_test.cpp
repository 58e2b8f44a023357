// OsCode and PlatformClass of the running system, row by row, as the version calls and the
// WOW64 test answer them.
#include <gtest/gtest.h>

#include "installer/base/os_code.h"
#include "platform/win32/system_info.h"

namespace {

struct Row {
    const char* system;  // a version text as a program's environment gives it
    LONG os_code;
    LONG platform_class;
};


const Row kRows[] = {
    {"4.0.950 platform=1", 1, PLATFORM_CLASS_WIN40},
    {"4.10.67766446 platform=1", 2, PLATFORM_CLASS_WIN40},   // build 0x040A08AE: high word 0x040A
    {"4.10.73009374 platform=1", 3, PLATFORM_CLASS_WIN40},   // build 0x045A08DE: high word 0x045A
    {"4.90.3000 platform=1", 3, PLATFORM_CLASS_WIN40},
    {"4.20.1 platform=1", 0, PLATFORM_CLASS_UNSUPPORTED},
    {"3.51.1057", 11, PLATFORM_CLASS_UNSUPPORTED},
    {"3.50.807", 0, PLATFORM_CLASS_UNSUPPORTED},
    {"4.0.1381", 12, PLATFORM_CLASS_NT_X86_V2},
    {"4.1.1", 12, PLATFORM_CLASS_NT_X86_V2},
    {"5.0.2195 product=1", 13, PLATFORM_CLASS_NT_X86},
    {"5.0.2195 product=3", 14, PLATFORM_CLASS_NT_X86},
    {"5.0.2195 product=2", 14, PLATFORM_CLASS_NT_X86},       // a domain controller is a server
    {"5.1.2600 suite=0x200", 15, PLATFORM_CLASS_NT_X86},
    {"5.1.2600 suite=0x100", 16, PLATFORM_CLASS_NT_X86},
    {"5.2.3790 product=3", 17, PLATFORM_CLASS_NT_X86},
    {"5.2.3790 suite=0x200 program=32", 101, PLATFORM_CLASS_X64},
    {"5.2.3790 program=32", 102, PLATFORM_CLASS_X64},
    {"5.2.3790 product=3 program=32", 103, PLATFORM_CLASS_X64},
    {"5.2.3790 program=32 system=32", 17, PLATFORM_CLASS_NT_X86},  // a 32-bit system runs no WOW64
    {"6.0.6002 product=3", 18, PLATFORM_CLASS_NT_X86},
    {"6.0.6002", 19, PLATFORM_CLASS_NT_X86},
    {"6.0.6002 program=32", 107, PLATFORM_CLASS_X64},
    {"6.0.6002 product=3 program=32", 108, PLATFORM_CLASS_X64},
    {"6.1.7601", 20, PLATFORM_CLASS_NT_X86},
    {"6.1.7601 product=3", 21, PLATFORM_CLASS_NT_X86},
    {"6.1.7601 program=32", 111, PLATFORM_CLASS_X64},
    {"6.1.7601 product=3 program=32", 112, PLATFORM_CLASS_X64},
    {"6.2.9200", 22, PLATFORM_CLASS_NT_X86},
    {"6.2.9200 product=3", 22, PLATFORM_CLASS_NT_X86},
    {"6.2.9200 program=32", 115, PLATFORM_CLASS_X64},
    {"6.2.9200 product=3 program=32", 116, PLATFORM_CLASS_X64},
    {"6.3.9600", 0, PLATFORM_CLASS_UNSUPPORTED},
    {"10.0.19045 program=32", 0, PLATFORM_CLASS_UNSUPPORTED},
    {"unreadable", 0, PLATFORM_CLASS_UNSUPPORTED},
    // Without the extended record there is no product type: not a workstation.
    {"5.0.2195 extended=0", 14, PLATFORM_CLASS_NT_X86},
    {"6.2.9200 program=32 extended=0", 116, PLATFORM_CLASS_X64},
    {"4.10.73009374 platform=1 extended=0", 3, PLATFORM_CLASS_WIN40},
};

class OsCodes : public ::testing::TestWithParam<Row> {
protected:
    void TearDown() override { win32::set_version({}); }
};

TEST_P(OsCodes, TheRowOfTheRunningSystemGivesItsCodeAndClass)
{
    const Row& row = GetParam();
    win32::VersionSettings v;
    ASSERT_TRUE(win32::parse_version_text(row.system, v)) << row.system;
    win32::set_version(v);
    const LONG code = inst_OsCodeOf(inst_ReadSystemVersion());
    EXPECT_EQ(code, row.os_code) << row.system;
    EXPECT_EQ(inst_PlatformClassOf(code), row.platform_class) << row.system;
}

INSTANTIATE_TEST_SUITE_P(Rows, OsCodes, ::testing::ValuesIn(kRows));

}  // namespace
