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
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
FUZZ_SECONDS ?= 30
CSV_FUZZ_SECONDS ?= 15
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
WERROR     := $(if $(CI),ON,OFF)

.PHONY: run test build deps bench fuzz install deb clean

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DRACETIME_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/racetime $(ARGS)

test: build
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

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
