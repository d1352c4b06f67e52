# make run   installs what is missing, builds and starts Tillora
# make test  does the same set-up and runs the whole test suite twice: in the release build,
#            then in a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, where
#            any Qt assert or sanitizer report fails it
# make test-release / make test-sanitize  run one of the two
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DTILLORA_WERROR=ON
endif

.PHONY: setup build build-sanitize run test test-release test-sanitize bench clean format

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: starting Tillora under xvfb-run (a virtual screen nobody can see)."; \
	  xvfb-run -a -s "-screen 0 1280x800x24" ./$(BUILD)/tillora; \
	else \
	  ./$(BUILD)/tillora; \
	fi

# Debug, so that Qt's own asserts in its headers hold; no benches, which time nothing here.
build-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILLORA_SANITIZE=ON \
	  -DTILLORA_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)

test: test-release test-sanitize

test-release: build
	bash scripts/run_tests.sh $(BUILD)

test-sanitize: build-sanitize
	bash scripts/run_tests.sh $(SAN_BUILD)

bench: build
	@status=0; for b in $(BUILD)/bench/*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || status=1; fi; \
	done; exit $$status

format:
	cmake --build $(BUILD) --target format

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
