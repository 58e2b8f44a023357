package_add_fuzzer(NAME fuzz_pjl_replies
  SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_pjl_replies.cpp ${CMAKE_SOURCE_DIR}/language_monitor/tests/fake_port_monitor.cpp
  LIBS language_monitor_core)
