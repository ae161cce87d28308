# Thin wrapper around CMake: installs what the build needs, then configures, builds and tests.

PRESET    ?= dev
BUILD_DIR ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build, the tests and the window need.
PACKAGES := cmake make g++ pkgconf python3 \
            qt6-base-dev qt6-svg-dev libqcustomplot-dev libqcustomplot2.1-qt6 \
            qt6-tools-dev qt6-l10n-tools qt6-translations-l10n \
            libgtest-dev libbenchmark-dev poppler-utils \
            xvfb xauth xdotool x11-apps x11-utils openbox fonts-liberation2 fonts-dejavu-core

ifeq ($(CI),true)
  CMAKE_EXTRA += -DCONTAMINATION_WERROR=ON
endif

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: all deps configure build test run bench asan clean format translations

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake --preset $(PRESET) $(CMAKE_EXTRA)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/contamination

bench: build
	for b in $(BUILD_DIR)/bin/*-bench; do $$b; done

asan: deps
	cmake --preset asan $(CMAKE_EXTRA)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Brings the Linguist sources up to date with every translatable text in the program's code.
LUPDATE ?= /usr/lib/qt6/bin/lupdate
translations: deps
	$(LUPDATE) -no-obsolete -locations none app ui -ts translations/contamination_ru.ts

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) build-asan
