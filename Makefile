# make run   - installs what is missing, builds and starts racetime
# make test  - installs what is missing, builds and runs every test, then once
#              more under AddressSanitizer and UndefinedBehaviorSanitizer
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
WERROR     := $(if $(CI),ON,OFF)

.PHONY: run test build deps bench fuzz clean

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DRACETIME_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/racetime $(ARGS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	cmake -S . -B $(ASAN_BUILD) -DRACETIME_SANITIZE=ON -DRACETIME_BENCH=OFF -DRACETIME_WERROR=$(WERROR) \
	      -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
