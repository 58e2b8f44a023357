# The job path (spooler host, language monitor, Standard TCP/IP port monitor) against the raw
# socket to the same discard sink; the device poll of the fixed cost's limit is timed with
# Net-SNMP's library.
find_library(BENCH_NETSNMP_LIBRARY netsnmp)
if(BENCH_NETSNMP_LIBRARY)
  package_add_bench(NAME bench_job_path SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_job_path.cpp ${CMAKE_SOURCE_DIR}/bench/bench_job_snmp.cpp
                    LIBS platform_spooler printer_sim snmp_testing ${BENCH_NETSNMP_LIBRARY}
                    DEPENDS dorvkzil dorvkzis tcpmon spooler_host QOTRAZ)
endif()
