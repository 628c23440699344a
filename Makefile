# Entry points for people and CI; CMake does the building.
#   make run    install what is missing, build, start PLANX on the demo project
#   make test   the same set-up, then the whole test suite
#   make tour   the same as run, with the tour of every frame replayed first

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifeq ($(CI),true)
CMAKE_FLAGS += -DPLANX_WERROR=ON
endif

# Debian packages the build and the tests need.
PACKAGES = g++ cmake make libgtest-dev tmux cups cups-client cups-bsd chromium clang libclang-rt-14-dev

.PHONY: all deps build build-asan run tour test test-fast bench fuzz clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  elif command -v sudo >/dev/null 2>&1; then \
	    sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else \
	    echo "Please run as root: apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd examples && ../$(BUILD)/planx --clock "1987-06-15 08:00:00" DEMO

# The tour is the command file of a fresh copy of the demo, so that examples/
# keeps its own DEMO.GKB and every run starts the tour from its beginning.
tour: build
	rm -rf $(BUILD)/tour && mkdir -p $(BUILD)/tour
	cp examples/DEMO.PRT examples/DEMO.STA $(BUILD)/tour/
	cp examples/TOUR.GKB $(BUILD)/tour/DEMO.GKB
	cd $(BUILD)/tour && ../planx --clock "1987-06-15 08:00:00" DEMO

# The whole suite, then again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target for a short while.
FUZZ_SMOKE_SECONDS ?= 30
test: test-fast build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)
	fuzz/run.sh $(FUZZ_SMOKE_SECONDS)

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build-asan: deps
	cmake -S . -B $(BUILD)-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DPLANX_SANITIZE=ON
	cmake --build $(BUILD)-asan -j $(JOBS)

# Figures as ratios to baselines measured in the same run (about two minutes).
bench: build
	bench/run.sh $(BUILD)

# libFuzzer on the print file with every chart, the command file, the status
# file and the key decoder, FUZZ_SECONDS each, all at once (fuzz/README.md).
FUZZ_SECONDS ?= 600
fuzz: deps
	fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD)-asan build-fuzz
