# Our BER codec against Net-SNMP's on the same GetResponse.
find_library(BENCH_NETSNMP_LIBRARY netsnmp)
if(BENCH_NETSNMP_LIBRARY)
  package_add_bench(NAME bench_snmp_codec SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_snmp_codec.cpp
                    LIBS snmp_codec ${BENCH_NETSNMP_LIBRARY})
endif()
