# Entry points for people and CI; CMake does the building.
#   make run      install what running needs, build the program, start it on the demo project
#   make test     install what the tests need too, build everything, run the whole suite
#   make install  install planx, its man pages, README, licence, the demo and
#                 the bash completion (PREFIX, DESTDIR as usual)
#   make tour     the same as run, with the tour of every frame replayed first

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifeq ($(CI),true)
CMAKE_FLAGS += -DPLANX_WERROR=ON
endif

# Debian packages: what building and running the program needs (cairo and
# the DejaVu fonts for printing to PDF), and what the tests add (GoogleTest, clang-format for the layout check,
# tmux for the terminal tests, a private CUPS spooler, poppler-utils to read
# the PDF printouts back, a browser for the HTML output, clang for the fuzz
# targets).
RUN_PACKAGES = g++ cmake make pkg-config libcairo2-dev fonts-dejavu-core
TEST_PACKAGES = $(RUN_PACKAGES) libgtest-dev clang-format tmux cups cups-client cups-bsd poppler-utils chromium clang libclang-rt-14-dev

.PHONY: all deps deps-test build build-tests build-asan run tour test test-fast install bench bench-printers fuzz clean

all: build

# Installs the missing packages of $(1): with apt-get as root, with sudo
# where it is there; otherwise prints the line to run.
define install_missing
	@missing=""; \
	for p in $(1); do \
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
endef

deps:
	$(call install_missing,$(RUN_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

# The program alone.
build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS) --target planx

# The program and its tests.
build-tests: deps-test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd examples && ../$(BUILD)/planx --clock "1987-06-15 08:00:00" DEMO

# What the build made, as it was configured: a build folder that is there is
# only brought up to date (the program alone), one that is not is made.
install:
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then $(MAKE) build; fi
	cmake --build $(BUILD) -j $(JOBS) --target planx
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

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

test-fast: build-tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build-asan: deps-test
	cmake -S . -B $(BUILD)-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DPLANX_SANITIZE=ON -DBUILD_TESTING=ON
	cmake --build $(BUILD)-asan -j $(JOBS)

# Figures as ratios to baselines measured in the same run (about two minutes).
bench: build
	bench/run.sh $(BUILD)

# The printer rows alone (a printout to a device and into NAME.GPT against
# one to a file): fails when one misses its bound.
bench-printers: build
	bench/run.sh $(BUILD) -- --only printers

# libFuzzer on the print file with every chart, the command file, the status
# file and the key decoder, FUZZ_SECONDS each, all at once (fuzz/README.md).
FUZZ_SECONDS ?= 600
fuzz: deps-test
	fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD)-asan build-fuzz
