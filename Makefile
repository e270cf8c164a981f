# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
RELEASE_BUILD ?= build-release
ARGS ?=

.PHONY: deps build run test test-release bench clean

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

# The whole suite again, built as `make run` builds (optimised, no sanitizers): a fault that the
# sanitizer build's layout happens to hide still fails here, where users run the program.
test-release: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDRA_SANITIZE=OFF -DTIDRA_TESTS=ON -DTIDRA_BENCH=OFF >/dev/null
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cd $(RELEASE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks compare the scan with gdu; only they install it, never `make test`.
bench: build
	@sh scripts/install-bench-deps.sh
	cmake -S . -B $(BUILD) -DTIDRA_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(RELEASE_BUILD)
