# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
ARGS ?=

.PHONY: deps build run test bench clean

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDRA_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target tidra

run: build
	./$(BUILD)/tidra $(ARGS)

# Tests build with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own,
# so a memory fault fails the run instead of passing by luck.
test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTIDRA_SANITIZE=ON -DTIDRA_BENCH=OFF >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks compare the scan with gdu; only they install it, never `make test`.
bench: build
	@sh scripts/install-bench-deps.sh
	cmake -S . -B $(BUILD) -DTIDRA_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
