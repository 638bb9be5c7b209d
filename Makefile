# Quick start: `make run` plays at the console, `make test` builds and runs every test.
BUILD ?= build
CHECK_BUILD ?= build-check
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PGO_BUILD ?= build-pgo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in the builds make test runs (WERROR=OFF for a compiler with new warnings).
WERROR ?= ON

# Where make install puts the engine (PREFIX/bin) and its book (PREFIX/share/morvelin).
PREFIX ?= /usr/local

.PHONY: all build check-build run test bench bench-modern install pgo fuzz tune clean

all: build

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVELIN_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The same tests built with assertions, AddressSanitizer and UndefinedBehaviorSanitizer.
check-build:
	@cmake -S . -B $(CHECK_BUILD) -DCMAKE_BUILD_TYPE=Check -DMORVELIN_SANITIZE=ON -DMORVELIN_WERROR=$(WERROR) >/dev/null
	@cmake --build $(CHECK_BUILD) -j $(JOBS)

# The engine runs in the build folder, where its opening book and its log live.
run: build
	cd $(BUILD) && ./morvelin

test: build check-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(CHECK_BUILD) && ctest --output-on-failure -j $(JOBS)

# Node count (the search's signature) and speed of a fixed-depth search of the bench positions.
bench: build
	tools/bench.sh $(BUILD)/morvelin 8

# The same for the Modern search: its own node count.
bench-modern: build
	tools/bench.sh $(BUILD)/morvelin 8 modern

# The release binary and the default book, installed under PREFIX (DESTDIR stages a package).
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# Fits Modern's weights, from the hand-set ones of src/modern/weights_start.h, to the results of the
# games of TUNE_GAMES (several files may be given) and writes them into src/modern/weights_table.h.
TUNE_GAMES ?= data/openings.pgn
TUNE_EPOCHS ?= 800
tune: build
	@cmake --build $(BUILD) -j $(JOBS) --target morvelin_tune
	$(BUILD)/tools/tune/morvelin_tune --epochs $(TUNE_EPOCHS) --out src/modern/weights_table.h $(TUNE_GAMES)

# A profile-guided release binary, $(PGO_BUILD)/morvelin, trained on the benchmark (a few per cent faster).
pgo:
	@rm -rf $(PGO_BUILD)
	@cmake -S . -B $(PGO_BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVELIN_TESTS=OFF -DCMAKE_CXX_FLAGS=-fprofile-generate >/dev/null
	@cmake --build $(PGO_BUILD) -j $(JOBS) --target morvelin
	tools/bench.sh $(PGO_BUILD)/morvelin 7 >/dev/null
	@cmake -S . -B $(PGO_BUILD) "-DCMAKE_CXX_FLAGS=-fprofile-use -fprofile-partial-training -Wno-missing-profile" >/dev/null
	@cmake --build $(PGO_BUILD) -j $(JOBS) --target morvelin
	tools/bench.sh $(PGO_BUILD)/morvelin 8

# Every libFuzzer target (clang) for FUZZ_SECONDS, all at once, from its corpus; findings in $(FUZZ_BUILD)/findings.
fuzz:
	tests/fuzz/run.sh . $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(CHECK_BUILD) $(FUZZ_BUILD) $(PGO_BUILD)
