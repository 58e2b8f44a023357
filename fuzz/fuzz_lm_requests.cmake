package_add_fuzzer(NAME fuzz_lm_requests
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_lm_requests.cpp ${CMAKE_SOURCE_DIR}/language_monitor/tests/fake_port_monitor.cpp
  LIBS language_monitor_core)
