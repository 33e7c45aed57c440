# make run   - installs what is missing, builds racetime and racetime-cars, starts racetime
# make test  - installs what is missing, builds and runs every test, fuzzes the
#              car file and the car editor's CSV import for a short while
#              (when clang++ is there), then runs
#              every test once more under AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz  - the fuzzing alone; FUZZ_SECONDS=N, CSV_FUZZ_SECONDS=N for longer runs
# make install - builds and installs under PREFIX (default /usr/local), below
#              DESTDIR when given (a staging root for packagers)
# make deb   - builds the Debian package in $(DEB_BUILD), with Debian's
#              compiler flags, and checks it with lintian
# make web   - installs Emscripten when missing and builds the web page into
#              build-web/ (index.html, racetime.js, racetime.wasm)
# make serve-web - builds the page and serves it on http://127.0.0.1:8000/
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
FUZZ_SECONDS ?= 30
CSV_FUZZ_SECONDS ?= 15
WEB_BUILD  ?= build-web
WEB_CMAKE_BUILD ?= build-emscripten
WEB_PORT   ?= 8000
# Emscripten's optimizer loads Debian's node modules, which a node installed
# elsewhere and first on the path does not look for.
WEB_ENV    := NODE_PATH=/usr/share/nodejs
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
WERROR     := $(if $(CI),ON,OFF)

.PHONY: run test build deps bench fuzz install deb clean web serve-web

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DRACETIME_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/racetime $(ARGS)

# The web page's test needs Emscripten and Chromium: installed here when they
# can be; where they cannot, that test says so and skips.
test: build
	@./scripts/install-web-deps || echo "test: the web toolchain could not be installed; the web page's test skips"
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	@$(MAKE) --no-print-directory fuzz
	cmake -S . -B $(ASAN_BUILD) -DRACETIME_SANITIZE=ON -DRACETIME_BENCH=OFF -DRACETIME_WERROR=$(WERROR) \
	      -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# libFuzzer needs clang; without it the fuzzing is skipped. The committed seeds
# in fuzz/corpus are only read: what the fuzzer finds goes to $(FUZZ_BUILD).
# Two targets: the car file for $(FUZZ_SECONDS) s, the car editor's CSV import
# for $(CSV_FUZZ_SECONDS) s.
fuzz: deps
	@if ! command -v clang++ >/dev/null 2>&1; then echo "fuzz: clang++ not found, skipped"; exit 0; fi; \
	set -e; \
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DRACETIME_FUZZ=ON -DRACETIME_SANITIZE=ON \
	      -DRACETIME_BENCH=OFF -DRACETIME_WERROR=$(WERROR) >/dev/null; \
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_car_file fuzz_car_csv; \
	run() { \
	  name=$$1; seconds=$$2; shift 2; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  echo "fuzz: fuzz_$$name for $$seconds s (log: $(FUZZ_BUILD)/fuzz_$$name.log)"; \
	  if ! $(FUZZ_BUILD)/fuzz/fuzz_$$name $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name "$$@" \
	         -max_total_time=$$seconds -artifact_prefix=$(FUZZ_BUILD)/ \
	         >$(FUZZ_BUILD)/fuzz_$$name.log 2>&1; then \
	    tail -n 60 $(FUZZ_BUILD)/fuzz_$$name.log; echo "fuzz: fuzz_$$name failed"; exit 1; \
	  fi; \
	  tail -n 1 $(FUZZ_BUILD)/fuzz_$$name.log; \
	}; \
	run car_file $(FUZZ_SECONDS); \
	run car_csv $(CSV_FUZZ_SECONDS) -dict=fuzz/car_csv.dict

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
	lintian --fail-on error $(DEB_BUILD)/racetime_*.deb
	@ls $(DEB_BUILD)/*.deb

web:
	@./scripts/install-web-deps --build-only
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_CMAKE_BUILD) -DCMAKE_BUILD_TYPE=Release -DRACETIME_WERROR=$(WERROR) >/dev/null
	$(WEB_ENV) cmake --build $(WEB_CMAKE_BUILD) -j $(JOBS)
	rm -rf $(WEB_BUILD)
	mkdir -p $(WEB_BUILD)
	cp $(WEB_CMAKE_BUILD)/index.html $(WEB_CMAKE_BUILD)/racetime.js $(WEB_CMAKE_BUILD)/racetime.wasm $(WEB_BUILD)/

serve-web: web
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)

	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WEB_CMAKE_BUILD)
