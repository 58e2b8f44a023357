// Failed steps are written to the log category "PSW" at level 1, and only there.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"
#include "status_query/psw_device.h"
#include "status_query/psw_usm.h"

namespace {

class Recorder final : public IPmcLogAppender {
public:
    int query_interface(const char*, void** out) override
    {
        *out = nullptr;
        return PMC_E_NO_INTERFACE;
    }
    int get_interface(const char* id, void** out) override { return query_interface(id, out); }
    int reserved() override { return PMC_E_NOT_SUPPORTED; }
    void release() override {}
    const char* get_type() override { return "recording"; }
    const char* get_name() override { return "psw-test"; }
    int write(const char* record) override
    {
        records.emplace_back(record);
        return 0;
    }
    bool has(const char* text) const
    {
        for (const std::string& r : records)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> records;
};

TEST(PswLog, FailedClientStepsNameTheStep)
{
    IPmcLogManager* manager = pmc_get_log_manager();
    // Start from the manager's first state: an earlier test of this program may have made
    // the category already, and an existing category is handed out without the appender.
    manager->reset();
    Recorder recorder;
    int error = 0;
    IPmcLogCategory* category = manager->get_category("PSW", &recorder, &error);
    ASSERT_NE(category, nullptr);
    category->set_level(PMC_LOG_ERROR);

    CPSWDefaultUSM usm;
    usm.set(0, nullptr);
    CPSWDevice device;
    // Nobody serves this loopback address: the walk's request fails.
    ASSERT_EQ(device.init(1, "127.16.251.251", &usm, 100, 0, 0), PMC_OK);
    int count = 0;
    EXPECT_NE(device.count_storage(&count), PMC_OK);
    EXPECT_TRUE(recorder.has("pGetData->get_data()"));
    EXPECT_NE(device.cancel_job("AB"), PMC_OK);
    EXPECT_TRUE(recorder.has("pGetData->set_data()"));

    // A target text of the wrong family fails at the client's init.
    CPSWDevice wrong;
    ASSERT_EQ(wrong.init(1, "::1", &usm, 100, 0, 0), PMC_OK);
    EXPECT_NE(wrong.count_alerts(&count), PMC_OK);
    EXPECT_TRUE(recorder.has("pGetData->init()"));
    manager->reset();
}

}  // namespace
