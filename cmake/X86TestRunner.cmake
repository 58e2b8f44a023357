# How the 32-bit test programs of the x86 tree start. Where the kernel runs 32-bit programs
# they start directly; where it refuses them ("Exec format error") they start under
# qemu-i386 over the root that holds the 32-bit libraries (/lib/ld-linux.so.2 below it).
# Only where neither works are the tests built and reported as skipped, with the reason.
#
# X86_TEST_RUNNER: auto (the above), direct, or qemu (emulate even where the kernel could
# run the programs, to check that road). X86_LIBRARY_ROOT: the root handed to qemu-i386 -L.
#
# Sets CMAKE_CROSSCOMPILING_EMULATOR (each test program and its discovery start through it)
# or PACKAGE_TESTS_CANNOT_RUN (the reason the tests are skipped).

set(X86_TEST_RUNNER auto CACHE STRING "How the x86 tests start: auto, direct or qemu")
set_property(CACHE X86_TEST_RUNNER PROPERTY STRINGS auto direct qemu)
set(X86_LIBRARY_ROOT / CACHE PATH "Root of the 32-bit libraries for qemu-i386 -L")

# The probe is built as the tests are, sanitisers included, so a runtime that cannot start
# under the emulator shows here and not as a failure of every test.
set(probe_source ${CMAKE_BINARY_DIR}/x86_probe/probe.c)
set(probe_program ${CMAKE_BINARY_DIR}/x86_probe/probe)
file(WRITE ${probe_source} "#include <stdlib.h>\nint main(void) { char* p = malloc(8); free(p); return p == 0; }\n")
set(probe_flags -m32)
if(SANITIZE)
  list(APPEND probe_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
execute_process(COMMAND ${CMAKE_C_COMPILER} ${probe_flags} ${probe_source} -o ${probe_program}
                RESULT_VARIABLE probe_built OUTPUT_QUIET ERROR_QUIET)

# LeakSanitizer stops the program's threads to scan them, which qemu-user cannot emulate (the
# check never ends); under qemu the sanitised tests keep AddressSanitizer and UBSan without it.
set(qemu_environment)
if(SANITIZE)
  set(qemu_environment ASAN_OPTIONS=detect_leaks=0)
endif()

set(runs_direct FALSE)
set(runs_emulated FALSE)
if(probe_built EQUAL 0)
  if(NOT X86_TEST_RUNNER STREQUAL "qemu")
    execute_process(COMMAND ${probe_program} RESULT_VARIABLE probe_direct OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
    if(probe_direct EQUAL 0)
      set(runs_direct TRUE)
    endif()
  endif()
  if(NOT runs_direct AND NOT X86_TEST_RUNNER STREQUAL "direct")
    find_program(QEMU_I386 qemu-i386)
    if(QEMU_I386 AND EXISTS ${X86_LIBRARY_ROOT}/lib/ld-linux.so.2)
      set(qemu_command ${QEMU_I386} -L ${X86_LIBRARY_ROOT})
      if(qemu_environment)
        set(qemu_command ${CMAKE_COMMAND} -E env ${qemu_environment} ${qemu_command})
      endif()
      execute_process(COMMAND ${qemu_command} ${probe_program} RESULT_VARIABLE probe_emulated
                      OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
      if(probe_emulated EQUAL 0)
        set(runs_emulated TRUE)
      endif()
    endif()
  endif()
endif()

if(runs_direct)
  message(STATUS "x86 tests: run directly")
elseif(runs_emulated)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu_command})
  message(STATUS "x86 tests: run under ${QEMU_I386} -L ${X86_LIBRARY_ROOT}")
elseif(NOT probe_built EQUAL 0)
  set(PACKAGE_TESTS_CANNOT_RUN "no 32-bit program can be built here (g++-multilib missing?)")
else()
  if(X86_TEST_RUNNER STREQUAL "qemu")
    set(not_direct "X86_TEST_RUNNER=qemu")
  else()
    set(not_direct "this kernel runs no 32-bit programs")
  endif()
  if(X86_TEST_RUNNER STREQUAL "direct")
    set(PACKAGE_TESTS_CANNOT_RUN "${not_direct}, and X86_TEST_RUNNER=direct")
  elseif(NOT QEMU_I386)
    set(PACKAGE_TESTS_CANNOT_RUN "${not_direct}, and qemu-i386 (qemu-user) is missing")
  elseif(NOT EXISTS ${X86_LIBRARY_ROOT}/lib/ld-linux.so.2)
    set(PACKAGE_TESTS_CANNOT_RUN "${not_direct}, and ${X86_LIBRARY_ROOT} holds no 32-bit libraries")
  else()
    set(PACKAGE_TESTS_CANNOT_RUN "${not_direct}, and they do not start under ${QEMU_I386} either")
  endif()
endif()
if(PACKAGE_TESTS_CANNOT_RUN)
  message(STATUS "x86 tests: ${PACKAGE_TESTS_CANNOT_RUN}; they are built and skipped")
endif()
