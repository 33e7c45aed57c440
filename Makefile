# racetime's commands; `make` alone (or `make help`) lists them, one line each
# from the `## ` comment on each target's line. The packages each needs are
# installed first when missing (scripts/install-deps, which names them):
# run and install need the compiler and libraries alone; check, test, deb and
# bench the test tools as well; web and e2e Emscripten and Chromium.
#
# One build folder, $(BUILD): run and install configure it as it is (a new
# one without the tests) and build the three programs alone; check, test and
# bench switch the tests and benchmarks on in it (-DRACETIME_TESTS=ON) and
# build everything. The sanitizer, fuzz, ThreadSanitizer, package, tarball and
# page builds have folders of their own, and so has the Windows build
# (make windows; make wine, a stage of make test, runs it under Wine).
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
DIST_BUILD ?= build-dist
FUZZ_SECONDS ?=
WEB_BUILD  ?= build-web
WEB_CMAKE_BUILD ?= build-emscripten
# Sources the page's build takes from Debian's source packages (giflib).
WEB_DEPS   ?= build-web-deps
WEB_PORT   ?= 8000
WINDOWS_BUILD ?= build-windows
# What the page is served from, and nothing else.
WEB_FILES  := index.html racetime.js racetime.wasm LICENSE.txt giflib-licence.txt help.html manifest.webmanifest \
              racetime-sw.js icon-192.png icon-512.png
# Emscripten's optimizer loads Debian's node modules, which a node installed
# elsewhere and first on the path does not look for.
WEB_ENV    := NODE_PATH=/usr/share/nodejs
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
# The builds that run beside tests (the stages of make test, the page's and
# the source tarball's builds inside tests) run at a lower priority, so that
# the tests that keep to real time (windows under Xvfb, the page's race in
# Chromium) get the processor when they need it.
NICE       := nice -n 10
# The source tarball's test builds the unpacked tree with as many.
export JOBS
# The builds cmake starts need not say each folder they enter and leave.
MAKEFLAGS += --no-print-directory
WERROR     := $(if $(CI),ON,OFF)

# The fuzz targets as name:seconds:seed-folder[:flag]: fuzz/fuzz_<name>.cpp,
# run for that long in `make test` from the seeds in fuzz/corpus/<seed-folder>.
FUZZ_RUNS := car_file:20:car_file car_file_disk:10:car_file template:20:template \
             line_input:20:line_input key_script:10:key_script \
             car_csv:15:car_csv:-dict=fuzz/car_csv.dict

.DEFAULT_GOAL := help
.PHONY: help run build deps test check build-tests deps-tests e2e asan tsan fuzz bench install uninstall deb dist \
        web serve-web windows wine clean

help: ## lists these commands
	@echo "make TARGET [ARGS=...] [PREFIX=...] [JOBS=N]"
	@sed -n 's/^\([a-z0-9-]*\):.*## \(.*\)/\1	\2/p' $(firstword $(MAKEFILE_LIST)) | \
	  awk -F'\t' '{ printf "  make %-10s %s\n", $$1, $$2 }'

run: build ## builds the three programs (installing what that needs) and starts racetime with ARGS
	$(BUILD)/racetime $(ARGS)

# The build folder as it is (a new one without the tests), the three programs.
build: deps
	cmake -S . -B $(BUILD) -DRACETIME_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target racetime racetime-window racetime-cars

deps:
	@./scripts/install-deps run

install: build ## builds the three programs and installs them under PREFIX (default /usr/local), below DESTDIR
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall: ## removes what the last make install put in place (give it the same DESTDIR)
	@DESTDIR="$(DESTDIR)" ./scripts/uninstall $(BUILD)/install_manifest.txt

# The same folder with the tests and benchmarks switched on, all of it built.
build-tests: deps-tests
	cmake -S . -B $(BUILD) -DRACETIME_TESTS=ON -DRACETIME_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps-tests:
	@./scripts/install-deps test

check: build-tests ## builds the tests and runs the unit and stage tests: the quick loop
	ctest --test-dir $(BUILD) -j $(JOBS) -L unit --output-on-failure

# The quick tests first, so that a failing one shows within seconds of the
# build; then the stages below side by side (scripts/test-stages), each into
# its log in $(BUILD)/stages/; a failed stage shows the end of its log.
test: check ## everything CI runs: make check, then e2e, asan, tsan, fuzz and wine side by side
	@MAKE='$(MAKE)' ./scripts/test-stages $(JOBS) $(BUILD)/stages

# The web page's test needs Emscripten and Chromium: installed here when they
# can be; where they cannot, that test says so and is skipped. The tests that
# build (the page, the source tarball) take the JOBS exported to them.
e2e: build-tests ## the end-to-end tests of the built programs, the web page's among them
	@./scripts/install-deps page || echo "e2e: the web toolchain could not be installed; the web page's test skips"
	ctest --test-dir $(BUILD) -j $(JOBS) -L e2e --output-on-failure

asan: deps-tests ## every test again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
	cmake -S . -B $(ASAN_BUILD) -DRACETIME_TESTS=ON -DRACETIME_SANITIZE=ON -DRACETIME_BENCH=OFF \
	      -DRACETIME_WERROR=$(WERROR) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	$(NICE) cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# The tone queue is shared with the audio thread: its tests, built alone.
tsan: deps-tests ## the threads' tests under ThreadSanitizer (build-tsan/)
	cmake -S tests/thread_sanitizer -B $(TSAN_BUILD) >/dev/null
	$(NICE) cmake --build $(TSAN_BUILD) -j $(JOBS)
	ctest --test-dir $(TSAN_BUILD) -j $(JOBS) --output-on-failure

# libFuzzer needs clang; without it the fuzzing is skipped. The committed seeds
# in fuzz/corpus are only read: what the fuzzer finds goes to $(FUZZ_BUILD).
# The targets run side by side, JOBS at a time, the longest first; each says
# how many inputs it ran. A run that crashes, trips a sanitizer or takes over
# 10 s on one input fails; inputs stay under 1400 bytes (a dozen car records;
# the texts need less).
fuzz_field = $(word $(2),$(subst :, ,$(1)))
fuzz_command = fuzz_$(call fuzz_field,$(1),1) \
  'mkdir -p $(FUZZ_BUILD)/corpus/$(call fuzz_field,$(1),1) && \
   exec $(FUZZ_BUILD)/fuzz/fuzz_$(call fuzz_field,$(1),1) $(FUZZ_BUILD)/corpus/$(call fuzz_field,$(1),1) \
        fuzz/corpus/$(call fuzz_field,$(1),3) $(call fuzz_field,$(1),4) \
        -max_total_time=$(or $(FUZZ_SECONDS),$(call fuzz_field,$(1),2)) -max_len=1400 -timeout=10 \
        -artifact_prefix=$(FUZZ_BUILD)/fuzz_$(call fuzz_field,$(1),1)-'
FUZZ_LONGEST_FIRST = $(shell printf '%s\n' $(FUZZ_RUNS) | sort -t: -k2,2nr -s)

fuzz: deps-tests ## every fuzz target for a short while, side by side (clang; FUZZ_SECONDS=N for longer)
	@if ! command -v clang++ >/dev/null 2>&1; then echo "fuzz: clang++ not found, skipped"; exit 0; fi; \
	set -e; \
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DRACETIME_FUZZ=ON -DRACETIME_SANITIZE=ON \
	      -DRACETIME_WERROR=$(WERROR) >/dev/null; \
	$(NICE) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(foreach run,$(FUZZ_RUNS),fuzz_$(call fuzz_field,$(run),1)); \
	./scripts/side-by-side $(JOBS) $(FUZZ_BUILD)/logs '^Done [0-9]+ runs' \
	  $(foreach run,$(FUZZ_LONGEST_FIRST),$(call fuzz_command,$(run)))

# Debian builds with its own flags (all hardening, no build type of CMake's).
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: deps-tests ## the Debian package in build-deb/, with Debian's flags, checked by lintian
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=None -DRACETIME_TESTS=OFF -DRACETIME_WERROR=$(WERROR) \
	      -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	      -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --pedantic --fail-on error,warning $(DEB_BUILD)/racetime_*.deb
	@ls $(DEB_BUILD)/*.deb

# The tarball holds what is committed, as the version committed names it;
# building from it needs no git. Only this folder's own history counts: a
# tree unpacked inside another checkout is not one.
dist: ## the source tarball of the committed tree in build-dist/
	@[ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$$(pwd -P)" ] || \
	  { echo "dist: $$(pwd) is not a git checkout: the tarball is made of the committed tree" >&2; exit 1; }
	@version=$$(git show HEAD:CMakeLists.txt | sed -n 's/^project(racetime VERSION \([0-9.]*\) .*/\1/p'); \
	[ -n "$$version" ] || { echo "dist: the project() line of CMakeLists.txt names no version" >&2; exit 1; }; \
	mkdir -p $(DIST_BUILD); \
	git archive --format=tar.gz --prefix=racetime-$$version/ -o $(DIST_BUILD)/racetime-$$version.tar.gz HEAD; \
	git diff --quiet HEAD || echo "dist: the changes not committed are not in it"; \
	echo "$(DIST_BUILD)/racetime-$$version.tar.gz"

web: ## builds the web page into build-web/ (installing Emscripten when missing)
	@./scripts/install-deps web
	@./scripts/fetch-giflib-source $(WEB_DEPS)
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_CMAKE_BUILD) -DCMAKE_BUILD_TYPE=Release -DRACETIME_WERROR=$(WERROR) \
	  -DRACETIME_GIFLIB_SOURCE=$(abspath $(WEB_DEPS))/giflib >/dev/null
	$(WEB_ENV) $(NICE) cmake --build $(WEB_CMAKE_BUILD) -j $(JOBS)
	rm -rf $(WEB_BUILD)
	mkdir -p $(WEB_BUILD)
	cp $(addprefix $(WEB_CMAKE_BUILD)/,$(WEB_FILES)) $(WEB_BUILD)/

serve-web: web ## builds the page and serves it on http://127.0.0.1:8000/ (WEB_PORT=N)
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

windows: ## builds racetime for 64-bit Windows (MinGW-w64), zipped in build-windows/
	@JOBS=$(JOBS) WERROR=$(WERROR) ./scripts/build-windows $(WINDOWS_BUILD)

wine: ## the Windows build under Wine beside the programs of build/ (make run first)
	@JOBS=$(JOBS) WERROR=$(WERROR) NICE='$(NICE)' bash tests/wine/wine_stage.sh $(WINDOWS_BUILD) $(BUILD)

bench: build-tests ## runs every benchmark of bench/micro/*.cpp
	@ls $(BUILD)/bench/micro/bench_* >/dev/null 2>&1 || { echo "bench: not built (Google Benchmark missing)"; exit 1; }
	@for b in $(BUILD)/bench/micro/bench_*; do echo "== $$b"; $$b; done

clean: ## removes every build folder
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(DIST_BUILD) $(WEB_BUILD) $(WEB_CMAKE_BUILD) \
	  $(WEB_DEPS)
	rm -rf $(WINDOWS_BUILD)
