# A status read of one printer through dorvkxa5 against snmpbulkwalk of the same subtrees, and
# against the same walks by Net-SNMP's library in the bench's own process.
find_program(BENCH_SNMPBULKWALK snmpbulkwalk)
find_library(BENCH_NETSNMP_LIBRARY netsnmp)
if(BENCH_SNMPBULKWALK AND BENCH_NETSNMP_LIBRARY)
  package_add_bench(NAME bench_status_read
                    SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_status_read.cpp ${CMAKE_SOURCE_DIR}/bench/bench_job_snmp.cpp
                    LIBS status_query_testing ${BENCH_NETSNMP_LIBRARY} ${CMAKE_DL_LIBS}
                    DEPENDS dorvkxa5 demo_printer_data)
endif()
