# Set-up and daily commands. `make run` starts the program, `make test` runs
# the tests; both install missing packages, configure and build first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 30
# Seed of `make test-shuffle` (1 to 99999); a new one each run unless given,
# and printed, so a failing order can be run again.
SEED ?=
# How `make test` runs the test programs: `cases` runs every case as a CTest
# test of its own; `programs` runs each program whole with its cases in a
# shuffled order (what `make test-shuffle` does) and the few tests that are
# not test-program cases through CTest: a third of the time, the order check
# included, for machines of few cores.
TEST_RUN ?= cases
# Longest run of one whole test program (seconds) before it counts as hung.
PROGRAM_TIMEOUT ?= 1800

ASAN_BUILD ?= build-asan
# `make fuzz` builds only the fuzz targets (and the libraries they link),
# with AddressSanitizer, in a folder of their own; `make fuzz
# FUZZ_BUILD=$(ASAN_BUILD)` after `make test-asan` fuzzes with that build
# (UndefinedBehaviorSanitizer too) instead of compiling again, and `make
# fuzz FUZZ_BUILD=$(BUILD)` makes them from the default build's libraries
# without coverage or sanitizers (quick to build, finds less).
FUZZ_BUILD ?= build-fuzz
SAN_CONFIGURE = CC=clang CXX=clang++ cmake -S . -B $(1) -G Ninja -DQZ_SANITIZE=ON \
                -DQZ_BUILD_FUZZ=ON -DQZ_BUILD_BENCH=OFF $(CMAKE_FLAGS)
# Sanitizer settings for `make test-asan`: any report fails the test, leaks
# included (tests/support/lsan.supp lists what libraries keep for good).
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
          LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: run test test-shuffle test-locale test-asan test-asan-readers build configure deps bench fuzz fuzz-grow clean

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/QZCAD8

# Every test case runs as a CTest test of its own (in parallel, each with a
# time limit); `ctest -R Suite.Case` picks one.
test: build
ifeq ($(TEST_RUN),programs)
	@$(MAKE) --no-print-directory test-shuffle
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE '_tests$$'
else
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
endif

# Every test program run whole with its cases in random order (a new seed
# each run, printed; `make test-shuffle SEED=N` repeats an order), so a case that leans on
# another one's leftovers shows. `make test` runs each case on its own.
test-shuffle: build
	@cd $(BUILD)/tests && seed=$(SEED) && \
	if [ -z "$$seed" ]; then seed=$$(( $$(od -An -N4 -tu4 /dev/urandom) % 99999 + 1 )); fi && \
	echo "test-shuffle: GTEST_RANDOM_SEED=$$seed" && \
	ls -S | grep '_tests$$' | xargs -P $(JOBS) -I{} sh -c \
	  'QT_QPA_PLATFORM=offscreen GTEST_SHUFFLE=1 GTEST_RANDOM_SEED='$$seed' timeout -k 10 $(PROGRAM_TIMEOUT) ./{} --gtest_brief=1 >{}.shuffle.log 2>&1 \
	   && echo "{}: passed" || { tail -60 {}.shuffle.log; echo "{}: FAILED with GTEST_RANDOM_SEED='$$seed'"; exit 255; }'

# The whole unit suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) in its own build folder. The fuzz targets are built there too, so
# `make fuzz FUZZ_BUILD=$(ASAN_BUILD)` afterwards needs no second clang build.
test-asan: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then $(call SAN_CONFIGURE,$(ASAN_BUILD)); fi
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# The test programs of what reads and writes files, run whole under a
# decimal-comma locale (scripts/install-deps makes it): numbers in files and
# typed ones must not follow the user's locale.
LOCALE_TESTS ?= shell_tests files_tests cam_tests
TEST_LOCALE ?= de_DE.UTF-8
test-locale: build
	@cd $(BUILD)/tests && echo $(LOCALE_TESTS) | tr ' ' '\n' | xargs -P $(JOBS) -I{} sh -c \
	  'LC_ALL=$(TEST_LOCALE) LANG=$(TEST_LOCALE) QT_QPA_PLATFORM=offscreen timeout -k 10 $(PROGRAM_TIMEOUT) ./{} --gtest_brief=1 >{}.locale.log 2>&1 \
	   && echo "{} under $(TEST_LOCALE): passed" || { tail -60 {}.locale.log; echo "{} under $(TEST_LOCALE): FAILED"; exit 255; }'

# The sanitizer pass of a machine of few cores: the readers' test programs
# (the CAD library, the files and the CAD panel) and every fuzz target from
# one sanitizer build, without the rest of the suite. The programs run side
# by side; the longest, the CAD library's (first in the list), runs in as
# many parts as there are jobs (GoogleTest's shards), so that no core is
# left alone with it at the end.
ASAN_READER_TESTS ?= cadlib_tests files_tests cadpanel_tests
test-asan-readers: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then $(call SAN_CONFIGURE,$(ASAN_BUILD)); fi
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(ASAN_READER_TESTS) fuzzers
	@cd $(ASAN_BUILD)/tests && set -- $(ASAN_READER_TESTS) && first=$$1 && shift && \
	{ i=0; while [ $$i -lt $(JOBS) ]; do echo "$$first $$i $(JOBS)"; i=$$((i + 1)); done; \
	  for p in "$$@"; do echo "$$p 0 1"; done; } | xargs -P $(JOBS) -L1 sh -c \
	  '$(SAN_ENV) QT_QPA_PLATFORM=offscreen GTEST_SHARD_INDEX=$$1 GTEST_TOTAL_SHARDS=$$2 timeout -k 10 $(PROGRAM_TIMEOUT) ./$$0 --gtest_brief=1 >$$0.$$1.asan.log 2>&1 \
	   && echo "$$0 (part $$(($$1 + 1)) of $$2) under the sanitizers: passed" \
	   || { tail -80 $$0.$$1.asan.log; echo "$$0 (part $$(($$1 + 1)) of $$2) under the sanitizers: FAILED"; exit 255; }'

# The benchmark programs are not in the default build: this builds and runs them.
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench

fuzz: deps
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DQZ_BUILD_FUZZ=ON -DQZ_BUILD_BENCH=OFF $(CMAKE_FLAGS); fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	bash scripts/run-fuzzers $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

# Runs one fuzz target long (SECONDS, 30 minutes by default) from the
# instrumented build and merges what it found into fuzz/corpus/<target>/,
# minimised and small: `make fuzz-grow TARGET=dxf_text_fuzz`.
SECONDS ?= 1800
fuzz-grow: deps
	@if [ -z "$(TARGET)" ]; then echo "make fuzz-grow TARGET=<fuzz target> [SECONDS=1800]"; exit 2; fi
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DQZ_BUILD_FUZZ=ON -DQZ_BUILD_BENCH=OFF $(CMAKE_FLAGS); fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(TARGET)
	bash scripts/fuzz-grow $(TARGET) $(SECONDS) $(FUZZ_BUILD)/fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
