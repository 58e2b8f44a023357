package_add_fuzzer(NAME fuzz_colour_library_profile SOURCES ${CMAKE_SOURCE_DIR}/fuzz/fuzz_colour_library_profile.cpp
                   LIBS colour_library_objects)
