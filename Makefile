# Two commands for a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
CONFIG ?= Release
JOBS ?= $(shell nproc)
JUCE_DIR ?=

BENCH_DIR ?= build-bench
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz

JUCE_FLAGS :=
ifneq ($(JUCE_DIR),)
JUCE_FLAGS += -DORBIVEX_JUCE_DIR=$(abspath $(JUCE_DIR))
endif
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=$(CONFIG) $(JUCE_FLAGS)

STANDALONE := $(BUILD_DIR)/Orbivex_artefacts/$(CONFIG)/Standalone/Orbivex
VST3_BUNDLE := $(BUILD_DIR)/Orbivex_artefacts/$(CONFIG)/VST3/Orbivex.vst3

.PHONY: deps configure build run test test-asan test-tsan fuzz bench install clean format

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(STANDALONE)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --timeout 600

# The whole suite again under AddressSanitizer with UndefinedBehaviorSanitizer, and under
# ThreadSanitizer; each in its own build directory, in Debug so the framework's assertions run too.
# The AddressSanitizer build uses clang, so it also builds and briefly runs the saved-state fuzzer.
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug $(JUCE_FLAGS) -DORBIVEX_SANITIZER=address -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(ASAN_DIR) --parallel $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure --timeout 900

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug $(JUCE_FLAGS) -DORBIVEX_SANITIZER=thread
	cmake --build $(TSAN_DIR) --parallel $(JOBS)
	cd $(TSAN_DIR) && ctest --output-on-failure --timeout 900

# libFuzzer on the saved-state reader, built with clang in a Release build of its own, for FUZZ_SECONDS.
FUZZ_SECONDS ?= 120
fuzz: deps
	JOBS=$(JOBS) JUCE_DIR=$(JUCE_DIR) bash tests/fuzz/run-fuzzer.sh $(FUZZ_DIR) -max_total_time=$(FUZZ_SECONDS)

# Always Release, in a build dir of its own; headless (no X needed), and not part of `make test`.
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DORBIVEX_BUILD_BENCHMARKS=ON -DORBIVEX_BUILD_TESTS=OFF $(JUCE_FLAGS)
	cmake --build $(BENCH_DIR) --target OrbivexBenchmarks --parallel $(JOBS)
	env -u DISPLAY -u WAYLAND_DISPLAY $(BENCH_DIR)/benchmarks/OrbivexBenchmarks $(BENCH_ARGS)

install: build
	mkdir -p $(HOME)/.vst3 $(HOME)/.local/bin $(HOME)/.local/share/applications $(HOME)/.local/share/icons/hicolor/256x256/apps
	rm -rf $(HOME)/.vst3/Orbivex.vst3
	cp -R $(VST3_BUNDLE) $(HOME)/.vst3/
	install -m 755 $(STANDALONE) $(HOME)/.local/bin/Orbivex
	install -m 644 assets/orbivex_icon_256.png $(HOME)/.local/share/icons/hicolor/256x256/apps/orbivex.png
	install -m 644 scripts/orbivex.desktop $(HOME)/.local/share/applications/orbivex.desktop

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR)
