package_add_fuzzer(NAME fuzz_snmpv3_message SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_snmpv3_message.cpp LIBS snmp_session)
