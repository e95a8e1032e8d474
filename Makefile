# Set-up and everyday commands. `make` builds the release engine and tools into build/.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# `make install` puts velmora, velmora-perft and velmora-bench into $(DESTDIR)$(PREFIX)/bin.
PREFIX ?= /usr/local

.PHONY: all release run test asan test-asan install clean

all: release

release:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

run: release
	./build/velmora

# Every test, against the release build and then against the sanitizer build. Building the target
# velmora_tests first stops here with a clear message when GoogleTest is missing.
test: release
	cmake --build build -j $(JOBS) --target velmora_tests
	ctest --test-dir build --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

test-asan: asan
	cmake --build build-asan -j $(JOBS) --target velmora_tests
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

install: release
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build-asan

# A long fuzz run of the command loop (clang with libFuzzer; see fuzz/run.sh).
.PHONY: fuzz
fuzz:
	fuzz/run.sh 600
