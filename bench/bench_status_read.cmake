# A status read of one printer through dorvkxa5 against snmpbulkwalk of the same subtrees.
find_program(BENCH_SNMPBULKWALK snmpbulkwalk)
if(BENCH_SNMPBULKWALK)
  package_add_bench(NAME bench_status_read
                    SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_status_read.cpp
                    LIBS status_query_testing ${CMAKE_DL_LIBS}
                    DEPENDS dorvkxa5 demo_printer_data)
endif()
