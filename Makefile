# Set-up and everyday commands. `make` builds the release engine and tools into build/.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# `make install` puts velmora, velmora-perft and velmora-bench into $(DESTDIR)$(PREFIX)/bin.
PREFIX ?= /usr/local

.PHONY: all release run test asan test-asan debug test-debug tsan test-tsan install clean format-check

# Processor: `make ARCH=native` builds for this machine; the default binary runs on any x86-64.
ARCH ?=
ARCH_CMAKE = -DVELMORA_ARCH=$(ARCH)

# Profile-guided optimisation of the release build: an instrumented build in build/pgo-gen, a training
# run of the bench and perft (again whenever the instrumented binaries changed), profiles in build/pgo;
# the release build then uses them. `make PGO=0` gives the plain build, as does a compiler without it.
PGO ?= 1
PGO_GEN = build/pgo-gen
PGO_DATA = $(CURDIR)/build/pgo

all: release

release:
	@pgo=OFF; \
	if [ "$(PGO)" = 1 ]; then \
	  if $(MAKE) --no-print-directory pgo-profile; then pgo=use; \
	  else echo "Profile-guided optimisation failed: plain build"; fi; \
	fi; \
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELMORA_PGO=$$pgo -DVELMORA_PGO_DIR=$(PGO_DATA) $(ARCH_CMAKE)
	cmake --build build -j $(JOBS)

run: release
	./build/velmora

# Configures and builds the folder $(1) with the cmake options $(2).
define configure-and-build
	cmake -S . -B $(1) $(2)
	cmake --build $(1) -j $(JOBS)
endef

# Builds the test binary of the folder $(1) and runs every test against that build.
define build-and-test
	cmake --build $(1) -j $(JOBS) --target velmora_tests
	ctest --test-dir $(1) --output-on-failure -j $(JOBS)
endef

# Every test, against the release build and then against the sanitizer build. Building the target
# velmora_tests first stops here with a clear message when GoogleTest is missing.
test: release
	$(call build-and-test,build)
	$(MAKE) test-asan

asan:
	$(call configure-and-build,build-asan,-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON)

test-asan: asan
	$(call build-and-test,build-asan)

# The checking build in build-debug: optimised with debug information, the assertions on (every routine's
# contract at its entry, the position check after every set-up, make and unmake).
debug:
	$(call configure-and-build,build-debug,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_DEBUG=ON)

# Every test against the checking build (its bench signature test runs the bench on it), then the perft
# counts of the six reference positions to 4 plies.
test-debug: debug
	$(call build-and-test,build-debug)
	./build-debug/velmora-perft --epd tests/data/perft.epd --max-depth 4

# ThreadSanitizer: the engine and the tests in build-tsan; test-tsan runs the tests that start search threads
# (in-process and through the binary, both protocols), where any report fails the test.
TSAN_TESTS = SearchWorker|SearchThreads|ThreadedSession
tsan:
	$(call configure-and-build,build-tsan,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON)

test-tsan: tsan
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

install: release
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build-asan build-debug build-tsan

.PHONY: pgo-profile
pgo-profile:
	cmake -S . -B $(PGO_GEN) -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_PGO=generate \
	  -DVELMORA_PGO_DIR=$(PGO_DATA) $(ARCH_CMAKE)
	cmake --build $(PGO_GEN) -j $(JOBS) --target velmora-bench velmora-perft
	@if [ ! -f $(PGO_DATA)/trained ] || [ $(PGO_GEN)/velmora-bench -nt $(PGO_DATA)/trained ] || \
	    [ $(PGO_GEN)/velmora-perft -nt $(PGO_DATA)/trained ]; then \
	  rm -f $(PGO_DATA)/trained; \
	  echo "Training run of the instrumented build"; \
	  cmake/pgo-train.sh $(PGO_GEN) $(PGO_DATA) && touch $(PGO_DATA)/trained; \
	fi

# Formatting of every tracked C++ source against .clang-format: lists the files that differ and fails.
# `clang-format -i FILE` mends one. CLANG_FORMAT names another binary (the Debian clang-format by default).
CLANG_FORMAT ?= clang-format
format-check:
	@command -v $(CLANG_FORMAT) >/dev/null || { echo "format-check: $(CLANG_FORMAT) not found"; exit 2; }
	@$(CLANG_FORMAT) --version
	@files=$$(git ls-files '*.cpp' '*.h') || { echo "format-check: not a git checkout"; exit 2; }; \
	bad=0; \
	for f in $$files; do \
	  $(CLANG_FORMAT) --dry-run --Werror "$$f" >/dev/null 2>&1 || { echo "not formatted: $$f"; bad=1; }; \
	done; \
	exit $$bad

# A long fuzz run of the command loop (clang with libFuzzer; see fuzz/run.sh).
.PHONY: fuzz
fuzz:
	fuzz/run.sh 600
