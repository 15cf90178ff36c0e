# Set-up and daily commands. `make run` starts the program, `make test` runs
# the tests; both install missing packages, configure and build first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 30
# Tests run in a shuffled order; the seed is fixed (and printed) so that a
# failing order can be run again: make test SEED=<n>.
SEED ?= 1

.PHONY: run test build configure deps bench fuzz clean

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/QZCAD8

test: build
	@echo "Tests shuffled with GTEST_RANDOM_SEED=$(SEED)"
	cd $(BUILD) && GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$(SEED) ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench

fuzz: deps
	@if [ ! -f build-fuzz/build.ninja ]; then CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQZ_BUILD_FUZZ=ON -DQZ_BUILD_BENCH=OFF; fi
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	bash scripts/run-fuzzers build-fuzz/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-fuzz
