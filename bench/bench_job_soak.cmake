# A soak of 1,000 jobs through the spooler host's ports and the simulated printer, each job on
# ports opened for it and closed after: descriptors, threads and resident memory at the end
# against what they were once the first jobs had run.
package_add_bench(NAME bench_job_soak SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_job_soak.cpp
                  LIBS platform_spooler printer_sim
                  DEPENDS dorvkzil usbmon tcpmon QOTRAZ)
