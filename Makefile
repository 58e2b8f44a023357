# Top-level entry points: `make demo` runs the main job, `make test` builds all and runs every test.

JOBS      ?= $(shell nproc)
# SANITIZE=1: AddressSanitizer and UndefinedBehaviorSanitizer (build/san); SANITIZE=thread:
# ThreadSanitizer (build/tsan), which `make tsan` uses for the threaded language-monitor tests.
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

# The language monitor's threaded tests (pollers, watchers, the model check beside the spooler's
# thread) under ThreadSanitizer, each TSAN_REPEAT times; a race report fails the test. Not part
# of `make test` or CI.
TSAN_TARGETS ?= language_monitor_poller_tests language_monitor_device_status_tests
TSAN_TESTS   ?= ^language_monitor_(poller|device_status)_tests[.]
TSAN_REPEAT  ?= 10
tsan: bootstrap
	@cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread > /dev/null
	@cmake --build build/tsan -j $(JOBS) --target $(TSAN_TARGETS)
	@scripts/run-tsan build/tsan '$(TSAN_TESTS)' $(TSAN_REPEAT) $(JOBS)

clean:
	@rm -rf build
