# make run   - installs what is missing, builds racetime and racetime-cars, starts racetime
# make check - builds and runs the unit and stage tests only: the quick loop
#              while working (installs nothing; `make deps` once on a new machine)
# make test  - installs what is missing, builds, runs the unit and stage tests
#              (it stops there when one fails), then side by side the stages
#              below, each into its log in $(BUILD)/stages/
# make e2e   - the end-to-end tests of the built program (the web page's too)
# make asan  - every test once more under AddressSanitizer and
#              UndefinedBehaviorSanitizer
# make tsan  - the threads' tests under ThreadSanitizer
# make fuzz  - every fuzz target for a short while, side by side (when clang++
#              is there); FUZZ_SECONDS=N gives each target N seconds
# make install - builds and installs under PREFIX (default /usr/local), below
#              DESTDIR when given (a staging root for packagers)
# make deb   - builds the Debian package in $(DEB_BUILD), with Debian's
#              compiler flags, and checks it with lintian (pedantic)
# make web   - installs Emscripten when missing and builds the web page into
#              build-web/ (the page, its script and module, the licence, the
#              web app's manifest and icons, the service worker)
# make serve-web - builds the page and serves it on http://127.0.0.1:8000/
# make windows - installs MinGW-w64 and Wine when missing, builds racetime for
#              64-bit Windows (the libraries from Debian's source packages,
#              cached in $(WINDOWS_BUILD)/cache) and packs
#              $(WINDOWS_BUILD)/racetime-VERSION-windows-x86_64.zip
# make wine  - the Windows build under Wine, beside the Linux build in
#              $(BUILD) (make build first): tests/wine/wine_stage.sh, a stage
#              of make test; skipped where Wine cannot run
# make dist  - the source tarball $(DIST_BUILD)/racetime-VERSION.tar.gz of the
#              committed tree (git's HEAD), VERSION the CMake project's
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
WERROR     := $(if $(CI),ON,OFF)

# The fuzz targets as name:seconds:seed-folder[:flag]: fuzz/fuzz_<name>.cpp,
# run for that long in `make test` from the seeds in fuzz/corpus/<seed-folder>.
FUZZ_RUNS := car_file:20:car_file car_file_disk:10:car_file template:20:template \
             line_input:20:line_input key_script:10:key_script \
             car_csv:15:car_csv:-dict=fuzz/car_csv.dict

.PHONY: run test check build configure deps bench e2e asan fuzz tsan install deb dist clean web serve-web windows wine

deps:
	@./scripts/install-deps

configure:
	cmake -S . -B $(BUILD) -DRACETIME_WERROR=$(WERROR) >/dev/null

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/racetime $(ARGS)

check: configure
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) -L unit --output-on-failure

# The quick tests first, so that a failing one shows within seconds of the
# build; then the stages below side by side (scripts/test-stages), each into
# its log in $(BUILD)/stages/; a failed stage shows the end of its log.
test: build
	ctest --test-dir $(BUILD) -j $(JOBS) -L unit --output-on-failure
	@MAKE='$(MAKE)' ./scripts/test-stages $(JOBS) $(BUILD)/stages

# The web page's test needs Emscripten and Chromium: installed here when they
# can be; where they cannot, that test says so and is skipped. The tests that
# build (the page, the source tarball) take the JOBS exported to them.
e2e: build
	@./scripts/install-web-deps || echo "e2e: the web toolchain could not be installed; the web page's test skips"
	ctest --test-dir $(BUILD) -j $(JOBS) -L e2e --output-on-failure

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DRACETIME_SANITIZE=ON -DRACETIME_BENCH=OFF -DRACETIME_WERROR=$(WERROR) \
	      -DCMAKE_BUILD_TYPE=Debug >/dev/null
	$(NICE) cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# The tone queue is shared with the audio thread: its tests, built alone.
tsan:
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

fuzz: deps
	@if ! command -v clang++ >/dev/null 2>&1; then echo "fuzz: clang++ not found, skipped"; exit 0; fi; \
	set -e; \
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DRACETIME_FUZZ=ON -DRACETIME_SANITIZE=ON \
	      -DRACETIME_BENCH=OFF -DRACETIME_WERROR=$(WERROR) >/dev/null; \
	$(NICE) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(foreach run,$(FUZZ_RUNS),fuzz_$(call fuzz_field,$(run),1)); \
	./scripts/side-by-side $(JOBS) $(FUZZ_BUILD)/logs '^Done [0-9]+ runs' \
	  $(foreach run,$(FUZZ_LONGEST_FIRST),$(call fuzz_command,$(run)))

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Debian builds with its own flags (all hardening, no build type of CMake's).
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: deps
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=None -DRACETIME_TESTS=OFF -DRACETIME_BENCH=OFF \
	      -DRACETIME_WERROR=$(WERROR) \
	      -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	      -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --pedantic --fail-on error,warning $(DEB_BUILD)/racetime_*.deb
	@ls $(DEB_BUILD)/*.deb

# The tarball holds what is committed, as the version committed names it;
# building from it needs no git. Only this folder's own history counts: a
# tree unpacked inside another checkout is not one.
dist:
	@[ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$$(pwd -P)" ] || \
	  { echo "dist: $$(pwd) is not a git checkout: the tarball is made of the committed tree" >&2; exit 1; }
	@version=$$(git show HEAD:CMakeLists.txt | sed -n 's/^project(racetime VERSION \([0-9.]*\) .*/\1/p'); \
	[ -n "$$version" ] || { echo "dist: the project() line of CMakeLists.txt names no version" >&2; exit 1; }; \
	mkdir -p $(DIST_BUILD); \
	git archive --format=tar.gz --prefix=racetime-$$version/ -o $(DIST_BUILD)/racetime-$$version.tar.gz HEAD; \
	git diff --quiet HEAD || echo "dist: the changes not committed are not in it"; \
	echo "$(DIST_BUILD)/racetime-$$version.tar.gz"

web:
	@./scripts/install-web-deps --build-only
	@./scripts/fetch-giflib-source $(WEB_DEPS)
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_CMAKE_BUILD) -DCMAKE_BUILD_TYPE=Release -DRACETIME_WERROR=$(WERROR) \
	  -DRACETIME_GIFLIB_SOURCE=$(abspath $(WEB_DEPS))/giflib >/dev/null
	$(WEB_ENV) $(NICE) cmake --build $(WEB_CMAKE_BUILD) -j $(JOBS)
	rm -rf $(WEB_BUILD)
	mkdir -p $(WEB_BUILD)
	cp $(addprefix $(WEB_CMAKE_BUILD)/,$(WEB_FILES)) $(WEB_BUILD)/

serve-web: web
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

windows:
	@JOBS=$(JOBS) WERROR=$(WERROR) ./scripts/build-windows $(WINDOWS_BUILD)

wine:
	@JOBS=$(JOBS) WERROR=$(WERROR) NICE='$(NICE)' bash tests/wine/wine_stage.sh $(WINDOWS_BUILD) $(BUILD)

bench: build
	@ls $(BUILD)/bench/micro/bench_* >/dev/null 2>&1 || { echo "bench: not built (Google Benchmark missing)"; exit 1; }
	@for b in $(BUILD)/bench/micro/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(DIST_BUILD) $(WEB_BUILD) $(WEB_CMAKE_BUILD) \
	  $(WEB_DEPS)
	rm -rf $(WINDOWS_BUILD)
