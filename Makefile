# Two commands for a fresh Debian 12 or 13 machine: `make run` and `make test`.
BUILD_DIR ?= build
CONFIG ?= Release
JOBS ?= $(shell nproc)
JUCE_DIR ?=

BENCH_DIR ?= build-bench
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
WINDOWS_DIR ?= build-windows
WINDOWS ?=
# Every build's time stamps (the compiler's __DATE__, the packages' file times) are the commit's, so
# two builds of one commit give the same bytes wherever and whenever they are made.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2> /dev/null)
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif
VERSION := $(shell awk '$$1 == "project" && $$3 == "VERSION" { print $$4; exit }' CMakeLists.txt)

JUCE_FLAGS :=
ifneq ($(JUCE_DIR),)
JUCE_FLAGS += -DORBIVEX_JUCE_DIR=$(abspath $(JUCE_DIR))
endif
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=$(CONFIG) $(JUCE_FLAGS)

STANDALONE := $(BUILD_DIR)/Orbivex_artefacts/$(CONFIG)/Standalone/Orbivex
VST3_BUNDLE := $(BUILD_DIR)/Orbivex_artefacts/$(CONFIG)/VST3/Orbivex.vst3
LV2_BUNDLE := $(BUILD_DIR)/Orbivex_artefacts/$(CONFIG)/LV2/Orbivex.lv2

# The validators are neither ours nor Debian packages: `make validate` runs only with both given.
PLUGINVAL ?=
VST3_VALIDATOR ?=

.PHONY: deps configure build run test test-fast test-asan test-tsan fuzz bench bench-side-by-side install package validate docs renew-digests clean \
    format check-format windows-deps windows windows-tests test-windows

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# Only the program it launches: the first start on a fresh machine need not wait for the tests.
run: configure
	cmake --build $(BUILD_DIR) --target Orbivex_Standalone --parallel $(JOBS)
	$(STANDALONE)

# The tests run side by side, JOBS at a time: those that need the shared X server take turns on it.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --timeout 600 -j $(JOBS)

# The quick loop: the headless unit tests and the bundles in our own host, side by side.
test-fast: build
	cd $(BUILD_DIR) && ctest --output-on-failure --timeout 600 -L '^(unit|host)$$' -j $(JOBS)

# The whole suite again under AddressSanitizer with UndefinedBehaviorSanitizer, and the tests that
# run threads under ThreadSanitizer; each in its own build directory, in Debug so the framework's
# assertions run too.
# The AddressSanitizer build uses clang, so it also builds the fuzzers, replays their corpora and fuzzes each briefly.
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug $(JUCE_FLAGS) -DORBIVEX_SANITIZER=address -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(ASAN_DIR) --parallel $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure --timeout 900 -j $(JOBS)

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug $(JUCE_FLAGS) -DORBIVEX_SANITIZER=thread
	cmake --build $(TSAN_DIR) --target OrbivexThreadTests OrbivexHostTests --parallel $(JOBS)
	cd $(TSAN_DIR) && ctest --output-on-failure --timeout 900 -j $(JOBS)

# Every fuzzer (tests/fuzz/), built with clang in a build of its own, each for FUZZ_SECONDS with
# FUZZ_WORKERS processes side by side; FUZZERS=lv2 (or a fuzzer's name) picks some.
FUZZ_SECONDS ?= 300
FUZZ_WORKERS ?= 1
fuzz: deps
	JOBS=$(JOBS) JUCE_DIR=$(JUCE_DIR) FUZZERS="$(FUZZERS)" bash tests/fuzz/run-fuzzer.sh $(FUZZ_DIR) \
	    -max_total_time=$(FUZZ_SECONDS) $(if $(filter-out 1,$(FUZZ_WORKERS)),-fork=$(FUZZ_WORKERS) -ignore_crashes=0)

# The 64-bit Windows build, cross-compiled with mingw-w64 against the patched copy of Debian's JUCE
# 7.0.5 every build makes (Debian 12 only); see cmake/windows/. The codecs are made once in $(WINDOWS_DIR).
WINDOWS_ABS := $(abspath $(WINDOWS_DIR))
WINDOWS_CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=$(CONFIG) \
    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows/mingw-w64-x86_64.cmake \
    -DORBIVEX_WINDOWS_PREFIX=$(WINDOWS_ABS)/prefix

windows-deps:
	@bash scripts/install-deps.sh --windows

windows: windows-deps
	JOBS=$(JOBS) bash cmake/windows/prepare.sh $(WINDOWS_DIR)
	cmake -S . -B $(WINDOWS_DIR) $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) --target Orbivex_VST3 Orbivex_Standalone --parallel $(JOBS)

# The binaries' resources and imports, then under Wine the headless unit tests, the host test and the
# program driven through X (tests/windows/run_e2e_wine.py), on an X server and in a Wine prefix of
# their own (made in $(WINDOWS_DIR)/wine-prefix on first use).
test-windows: windows-tests
	cd $(WINDOWS_DIR) && ctest --output-on-failure --timeout 900

windows-tests: windows
	cmake --build $(WINDOWS_DIR) --target OrbivexTests OrbivexHostTests orbivex-render Orbivex_Installer OrbivexPreviousInstaller --parallel $(JOBS)

# Always Release, in a build dir of its own; headless (no X needed), and not part of `make test`.
bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DORBIVEX_BUILD_BENCHMARKS=ON -DORBIVEX_BUILD_TESTS=OFF $(JUCE_FLAGS)
	cmake --build $(BENCH_DIR) --target OrbivexBenchmarks --parallel $(JOBS)
	env -u DISPLAY -u WAYLAND_DISPLAY $(BENCH_DIR)/benchmarks/OrbivexBenchmarks $(BENCH_ARGS)

# Orbivex's standalone beside the bare plug-in's (benchmarks/bare/), each started SIDE_BY_SIDE_RUNS
# times in turn on an X server of its own, both on the cores SIDE_BY_SIDE_CPUS: memory, idle CPU and
# the time from start to window, as medians.
SIDE_BY_SIDE_RUNS ?= 9
SIDE_BY_SIDE_CPUS ?= 0,1
bench-side-by-side: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DORBIVEX_BUILD_BENCHMARKS=ON -DORBIVEX_BUILD_TESTS=OFF $(JUCE_FLAGS)
	cmake --build $(BENCH_DIR) --target Orbivex_Standalone OrbivexBare_Standalone --parallel $(JOBS)
	python3 benchmarks/side_by_side.py --cpus $(SIDE_BY_SIDE_CPUS) $(BENCH_DIR)/Orbivex_artefacts/Release/Standalone/Orbivex \
	    $(BENCH_DIR)/benchmarks/bare/OrbivexBare_artefacts/Release/Standalone/OrbivexBare $(SIDE_BY_SIDE_RUNS)

ICON_SIZES := 16 32 48 256

install: build
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2 $(HOME)/.local/bin $(HOME)/.local/share/applications
	rm -rf $(HOME)/.vst3/Orbivex.vst3 $(HOME)/.lv2/Orbivex.lv2
	cp -R $(VST3_BUNDLE) $(HOME)/.vst3/
	cp -R $(LV2_BUNDLE) $(HOME)/.lv2/
	install -m 755 $(STANDALONE) $(HOME)/.local/bin/Orbivex
	for size in $(ICON_SIZES); do \
	    install -D -m 644 assets/orbivex_icon_$$size.png $(HOME)/.local/share/icons/hicolor/$${size}x$${size}/apps/orbivex.png; \
	done
	install -m 644 scripts/orbivex.desktop $(HOME)/.local/share/applications/orbivex.desktop

# The Debian package (dpkg-buildpackage with debian/, packaging this build's deliverables) and the
# tarball, from the same build `make test` made, in $(BUILD_DIR)/packages.
# With WINDOWS=1, or once `make windows` has made $(WINDOWS_DIR), also the Windows setup program and
# zip archive, from that build brought up to date.
package: configure
	@if [ -n "$(JUCE_DIR)" ]; then \
	    echo "make package: packages are made from Debian's JUCE only; upstream JUCE compiles its own libpng and libjpeg in"; \
	    exit 1; \
	fi
	cmake --build $(BUILD_DIR) --target Orbivex_VST3 Orbivex_LV2 Orbivex_Standalone --parallel $(JOBS)
	cd $(BUILD_DIR) && cpack -C $(CONFIG)
	bash scripts/build-deb.sh $(BUILD_DIR) $(BUILD_DIR)/packages
	@if [ -n "$(WINDOWS)" ] || [ -f "$(WINDOWS_DIR)/CMakeCache.txt" ]; then \
	    $(MAKE) --no-print-directory windows && \
	    cmake --build $(WINDOWS_DIR) --target Orbivex_Installer --parallel $(JOBS) && \
	    cp $(WINDOWS_DIR)/installer/Orbivex-$(VERSION)-windows-x64-setup.exe $(BUILD_DIR)/packages/ && \
	    bash cmake/windows/package-zip.sh $(WINDOWS_DIR) $(CONFIG) $(VERSION) $(BUILD_DIR)/packages; \
	fi

# pluginval at its strictest and the VST 3 SDK's validator on the built bundle. Says what it needs
# before building anything when either is missing.
validate:
	@if [ -z "$(PLUGINVAL)" ] || [ -z "$(VST3_VALIDATOR)" ]; then \
	    echo "make validate needs pluginval and the VST 3 SDK's validator, which are not Debian packages:"; \
	    echo "    make validate PLUGINVAL=/path/to/pluginval VST3_VALIDATOR=/path/to/validator"; \
	    exit 1; \
	fi
	$(MAKE) configure
	cmake --build $(BUILD_DIR) --target Orbivex_VST3 --parallel $(JOBS)
	bash scripts/validate.sh "$(VST3_BUNDLE)" "$(PLUGINVAL)" "$(VST3_VALIDATOR)" $(BUILD_DIR)/validate

# After a deliberate change to the editor's look: its pixel digests renewed for every framework the
# project checks (this Debian's JUCE, the Windows build under Wine, the other Debian release's JUCE
# in a root of its own); says which it could not reach.
renew-digests: deps
	BUILD_DIR=$(BUILD_DIR) WINDOWS_DIR=$(WINDOWS_DIR) JOBS=$(JOBS) bash scripts/renew-digests.sh

# Redraws the README's pictures of the editor into docs/.
docs: configure
	cmake --build $(BUILD_DIR) --target orbivex-render --parallel $(JOBS)
	bash scripts/render-docs.sh $(BUILD_DIR)/orbivex-render docs

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
	black -q $$(git ls-files '*.py')

# Fails on any formatting difference in our files, as CI does.
check-format: deps
	bash scripts/check-format.sh

# Every build folder the goals above make (the package and validation folders are inside $(BUILD_DIR)).
clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(WINDOWS_DIR)
