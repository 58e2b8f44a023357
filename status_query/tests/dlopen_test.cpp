// Runs the outside C program against dorvkxa5 with our printer's agent (also on the loopback
// broadcast address) and an agent of another model.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "status_query/tests/psw_test_agent.h"

namespace {

TEST(OutsideCaller, DrivesEveryFunctionThroughDlopen)
{
    const char* bin = std::getenv("PACKAGE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    snmp_testing::LoopbackAgent printer, other;
    ASSERT_TRUE(psw_testing::start_agent(printer, psw_testing::printer_records(), 0, true));
    ASSERT_TRUE(psw_testing::start_agent(other, psw_testing::odd_device_records(), 1));
    const std::string command = std::string(PSW_C_CLIENT) + " " + bin + "/dorvkxa5.so " + printer.address() + " " +
                                other.address();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
