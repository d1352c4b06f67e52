# make run   installs what is missing, builds and starts Tillora
# make test  does the same set-up and runs the whole test suite
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DTILLORA_WERROR=ON
endif

.PHONY: setup build run test bench clean format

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

test: build
	bash scripts/run_tests.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && "$$b"; done

format:
	cmake --build $(BUILD) --target format

clean:
	rm -rf $(BUILD)
