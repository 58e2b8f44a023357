# The queries a print dialog makes of our printer on opening, through DeviceCapabilitiesW and
# dorvkziu, against a limit of 50 ms for all of them.
package_add_bench(NAME bench_device_caps
                  SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_device_caps.cpp
                  LIBS our_printer_setup
                  DEPENDS dorvkziu model_data resource_module)
