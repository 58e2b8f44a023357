// Result codes: every code of the space has a distinct name; other numbers have none.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "snmp/core/pmc_result.h"

TEST(ResultCodes, EveryCodeHasOneDistinctName)
{
    const PmcResult codes[] = {0,    -1,   -2,   -3,   -4,   -5,   -6,   -7,   -8,   -10,  -11, -200,
                               -201, -202, -203, -204, -205, -210, -211, -212, -214, -250, -251, -401};
    std::set<std::string> names;
    for (PmcResult code : codes) {
        const char* name = pmc_result_name(code);
        ASSERT_NE(name, nullptr) << code;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(codes));
    for (PmcResult outside : {-9, -12, -206, -213, -252, 1})
        EXPECT_EQ(pmc_result_name(outside), nullptr) << outside;
}
