# Thin front over CMake. `make run` boots the PC; `make test` checks the layers and the
# formatting, then runs every test in the normal build and again under AddressSanitizer and UBSan.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60

.PHONY: all deps check configure build build-asan build-bench build-fuzz run test test-fast test-asan bench fuzz clean

all: build

deps:
	@scripts/deps.sh

# The make runs under CMake say which folder they enter and leave; here that is only noise.
MAKEFLAGS += --no-print-directory

configure: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)

build-bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-bench -j $(JOBS)

# The libFuzzer programs, built by clang with ASan and UBSan.
build-fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DVANTREL_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_programs

# Builds only what it runs (vantrel, which carries the coprocessor's programs), showing the
# build's output only when it fails.
run: configure
	@echo "Building vantrel..."
	@cmake --build build -j $(JOBS) --target vantrel >build/make-run.log 2>&1 \
		|| { cat build/make-run.log; exit 1; }
	@build/vantrel --autoexec ZEMBRIN --autoexec ARM

test-fast: build
	@cd build && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

# Who may include whom in src/, and clang-format over the tree: before anything is built.
check: deps
	@scripts/check_layers.py

test: check
	@$(MAKE) --no-print-directory test-fast test-asan

bench:
	@scripts/bench.sh setup
	@$(MAKE) --no-print-directory build-bench
	@scripts/bench.sh build-bench

# Each fuzz target for FUZZ_SECONDS; a crash stops with its input saved.
fuzz: build-fuzz
	@scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-bench build-fuzz
