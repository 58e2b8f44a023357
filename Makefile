# Top-level entry points: `make demo` runs the main job, `make test` builds all and runs every test.

JOBS      ?= $(shell nproc)
# SANITIZE=1: AddressSanitizer and UndefinedBehaviorSanitizer (build/san); SANITIZE=thread:
# ThreadSanitizer (build/tsan), which `make tsan` uses for every threaded test program.
SANITIZE  ?= 0
BUILD_DIR ?= build/$(if $(filter 1,$(SANITIZE)),san,$(if $(filter thread,$(SANITIZE)),tsan,dev))
CMAKE_ARGS = -G Ninja -DCMAKE_BUILD_TYPE=$(if $(filter 1,$(SANITIZE)),Debug,RelWithDebInfo) -DSANITIZE=$(SANITIZE)

.PHONY: all bootstrap configure build build-x86 test demo bench fuzz tsan clean

# ThreadSanitizer runs only the tests `make tsan` names; the x86 tree has no such build.
ifeq ($(SANITIZE),thread)
ifneq ($(filter test build-x86,$(MAKECMDGOALS)),)
$(error SANITIZE=thread builds no x86 tree and runs no `make test`: use `make tsan`)
endif
endif

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The x86 settings item library (dorvkjdm) and its tests: a second, small build of the same
# sources with -m32. Its tests start directly, or under qemu-i386 where the kernel runs no
# 32-bit programs; X86_TEST_RUNNER=qemu emulates them anyway (cmake/X86TestRunner.cmake).
X86_BUILD_DIR ?= build/x86$(if $(filter 1,$(SANITIZE)),-san,)
build-x86: bootstrap
	@cmake -S settings_items/x86 -B $(X86_BUILD_DIR) $(CMAKE_ARGS) \
	  $(if $(X86_TEST_RUNNER),-DX86_TEST_RUNNER=$(X86_TEST_RUNNER)) > /dev/null
	@cmake --build $(X86_BUILD_DIR) -j $(JOBS)

# Both trees' tests, counted together in the last line.
test: build build-x86
	@scripts/run-tests $(JOBS) $(BUILD_DIR) $(X86_BUILD_DIR)

demo: build
	@scripts/demo $(BUILD_DIR)

# Every benchmark, built and run; one line per pair (bench/README.md). Not part of `make test`.
bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target bench_all
	@scripts/run-bench $(BUILD_DIR)

# Fuzz targets need clang with libFuzzer; they run for a bounded time and are not part of CI.
FUZZ_SECONDS ?= 60
fuzz:
	@WITH_FUZZ=1 scripts/bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON > /dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz_all
	@scripts/run-fuzz build/fuzz $(FUZZ_SECONDS)

# Every test program that starts threads, under ThreadSanitizer, one program after another and
# each test TSAN_REPEAT times; a race report fails the test. The render and printing programs
# take gigabytes a test under TSan: they run one test at a time (TSAN_SERIAL, a regular
# expression over program names), and the tree links one program at a time. Not part of
# `make test` or CI.
TSAN_TARGETS ?= driver_core_base_test driver_core_docmon_test driver_core_settings_test \
                driver_core_user_store_test driver_ui_device_info_test driver_ui_common_test \
                driver_ui_printing_test driver_ui_property_pages_test dorvkziu_spooler_calls_test \
                language_monitor_tests language_monitor_device_status_tests language_monitor_job_tests \
                language_monitor_network_tests language_monitor_poller_tests language_monitor_road_tests \
                language_monitor_stack_tests platform_spooler_tests platform_spooler_road_tests \
                platform_spooler_values_road_tests platform_ui_tests platform_win32_tests \
                port_monitors_tests port_monitors_socket_tests printer_sim_tests render_document_test \
                render_engine_road_tests render_imposition_test render_print_road_test render_replay_test \
                render_road_test render_solid_road_test snmp_client_tests snmp_session_tests \
                snmp_transport_tests status_manager_tests status_query_tests
# What the tests read beside them, which only the whole tree's build makes otherwise.
TSAN_COMPANIONS = model_data colour_library_profile demo_printer_data
TSAN_REPEAT  ?= 1
TSAN_SERIAL  ?= ^(render_|dorvkziu_|driver_ui_printing)
tsan: bootstrap
	@cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread \
	  -DCMAKE_JOB_POOLS=link=1 -DCMAKE_JOB_POOL_LINK=link > /dev/null
	@cmake --build build/tsan -j $(JOBS) --target $(TSAN_TARGETS) $(TSAN_COMPANIONS)
	@TSAN_SERIAL='$(TSAN_SERIAL)' scripts/run-tsan build/tsan $(TSAN_REPEAT) $(JOBS) $(TSAN_TARGETS)

clean:
	@rm -rf build
