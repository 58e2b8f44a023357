// The plug-in as the language monitor uses it: loaded with dlopen, reached through its two entry points.
#include "snmp/client/pmc_get_data.h"
#include "snmp/testing/counting_relay.h"
#include "snmp/testing/loopback_agent.h"

#include "snmp/core/pms_message.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"
#include "snmp/core/pmc_byte_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

using CreateGetData = IPmcGetData* (*)(long*);
using CreatePduList = IPmcPtrList<IPmsPdu>* (*)(long*);

std::string plugin_path()
{
    const char* bin = std::getenv("PACKAGE_BIN_DIR");
    return std::string(bin ? bin : ".") + "/dorvkzis.so";
}

}  // namespace

TEST(Plugin, LoadsAndAnswersThroughItsEntryPoints)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    void* module = ::dlopen(plugin_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto create_list = reinterpret_cast<CreatePduList>(::dlsym(module, "pms_create_pdu_list"));
    auto create_get = reinterpret_cast<CreateGetData>(::dlsym(module, "pmc_create_get_data"));
    ASSERT_NE(create_list, nullptr);
    ASSERT_NE(create_get, nullptr);
    // Nothing but the entry points is visible.
    EXPECT_EQ(::dlsym(module, "_Z26pmc_client_create_get_dataPl"), nullptr);

    long error = -1;
    IPmcGetData* get = create_get(&error);
    ASSERT_EQ(error, 0);
    get->set_community("public");
    ASSERT_EQ(get->init(agent->address().c_str(), 1, agent->port(), 0, nullptr, 3000, 1, 0), 0);
    ASSERT_EQ(get->add_oid_string("1.3.6.1.2.1.1.5.0", false), 0);
    char text[256];
    ASSERT_EQ(get->get_data(text), 0);
    EXPECT_STREQ(text, "QX-M470");
    get->release();

    IPmcGetData* walk = create_get(&error);
    walk->set_community("public");
    ASSERT_EQ(walk->init(agent->address().c_str(), 1, agent->port(), 0, nullptr, 3000, 1, 0), 0);
    walk->add_oid_string("1.3.6.1.2.1.43.11.1.1.9", false);
    IPmcPtrList<IPmsPdu>* list = create_list(&error);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(walk->get_data(list, "1.3.6.1.2.1.43.11.1.1.9"), 0);
    // As the monitor reads a walk: the first varbind's name and its value as a number.
    std::string names;
    long sum = 0;
    IPmcListPosition* at = list->create_position(&error);
    for (IPmsPdu* pdu; (pdu = list->get_at(at)) != nullptr; list->next(at)) {
        IPmsVarBind* first = pdu->get_varbind_list()->at(0);
        names += std::string(first->get_oid()->text()) + ";";
        sum += first->get_value()->get_long(&error);
    }
    list->release_position(at);
    list->release();
    walk->release();
    EXPECT_EQ(sum, 80 + 45 + 10 + 95);
    EXPECT_EQ(names.substr(0, 29), "1.3.6.1.2.1.43.11.1.1.9.1.1;1");
    ::dlclose(module);
}

// An agent whose datagrams carry bytes after the message (here, four that would read as two
// more NULL values): the message is read and the request ends with its answer at once.
TEST(Plugin, AnAnswerWithBytesAfterItsMessageIsRead)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    snmp_testing::CountingRelay relay;
    relay.append_to_answers(std::string("\x05\x00\x05\x00", 4));
    ASSERT_TRUE(relay.start(agent->address(), 0, agent->address(), agent->port())) << relay.error();
    void* module = ::dlopen(plugin_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto create_get = reinterpret_cast<CreateGetData>(::dlsym(module, "pmc_create_get_data"));
    ASSERT_NE(create_get, nullptr);
    long error = -1;
    IPmcGetData* get = create_get(&error);
    ASSERT_EQ(error, 0);
    get->set_community("public");
    // One try of two seconds: an answer that is not read ends in the time-out's -250.
    ASSERT_EQ(get->init(agent->address().c_str(), 1, relay.port(), 0, nullptr, 2000, 0, 0), 0);
    ASSERT_EQ(get->add_oid_string("1.3.6.1.2.1.1.5.0", false), 0);
    char text[256] = {};
    EXPECT_EQ(get->get_data(text), 0);
    EXPECT_STREQ(text, "QX-M470");
    EXPECT_EQ(relay.counts().answers, 1u);
    get->release();
    ::dlclose(module);
}
