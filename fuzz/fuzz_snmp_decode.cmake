package_add_fuzzer(NAME fuzz_snmp_decode SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_snmp_decode.cpp LIBS snmp_codec)
