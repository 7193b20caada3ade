# Two commands do everything: `make run` and `make test`.
# Both install missing Debian packages, configure and build into build/:
# `make run` only the editor, `make test` everything the tests need.

BUILD_DIR  := build
ASAN_DIR   := build-asan
BENCH_DIR  := build-bench
FUZZ_DIR   := build-fuzz
FUZZ_SECONDS ?= 60
PACKAGE_DIR := build-package
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_ARGS := --output-on-failure -j $(JOBS)
APP        := $(BUILD_DIR)/app/quorvel-entry-edit
# /usr/bin first: the benchmark peers use Debian's numpy and pandas.
PYTHON     := $(firstword $(wildcard /usr/bin/python3) python3)

# The build's progress and the test summary, without the nested makes of
# CMake's generator announcing every directory they enter and leave.
MAKEFLAGS  += --no-print-directory

.PHONY: run test build configure deps sanitize bench fuzz fuzz-build fuzz-replay package clean

deps:
	@sh tools/install-deps.sh build package

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The editor alone, none of the test programs, so that the first start is quick.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel-entry-edit
	$(APP)

test: build
	cd $(BUILD_DIR) && ctest $(CTEST_ARGS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/.ci/ubsan.supp \
	  ctest $(CTEST_ARGS)

bench: deps
	@sh tools/install-deps.sh bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS) --target quorvel-bench quorvel-bench-memory \
	  quorvel-bench-window quorvel-bench-document quorvel-bench-database quorvel-compile-database \
	  quorvel-bench-check quorvel-bench-largefile quorvel-bench-stall quorvel-bench-save-stall
	$(PYTHON) bench/compare_peers.py --ours $(BENCH_DIR)/bench/quorvel-bench \
	  --memory $(BENCH_DIR)/bench/quorvel-bench-memory --window $(BENCH_DIR)/bench/quorvel-bench-window \
	  --document $(BENCH_DIR)/bench/quorvel-bench-document \
	  --database $(BENCH_DIR)/bench/quorvel-bench-database \
	  --compiler $(BENCH_DIR)/database/quorvel-compile-database \
	  --check $(BENCH_DIR)/bench/quorvel-bench-check \
	  --largefile $(BENCH_DIR)/bench/quorvel-bench-largefile \
	  --stall $(BENCH_DIR)/bench/quorvel-bench-stall \
	  --save-stall $(BENCH_DIR)/bench/quorvel-bench-save-stall

# libFuzzer targets, one per reader, built with clang: `make fuzz` searches
# with each for FUZZ_SECONDS side by side, `make fuzz-replay` runs the
# committed seeds once.
fuzz-build: deps
	@sh tools/install-deps.sh fuzz
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	sh fuzz/run.sh search $(FUZZ_SECONDS) $(FUZZ_DIR)

fuzz-replay: fuzz-build
	sh fuzz/run.sh replay $(FUZZ_DIR)

# The Debian package, build-package/quorvel-entry-edit_<version>_<arch>.deb.
package: deps
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)
