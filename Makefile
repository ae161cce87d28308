# Thin wrapper around CMake: installs what the build needs, then configures, builds and tests.

PRESET    ?= dev
BUILD_DIR ?= build
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the two programs need to build and run (make run, make package) ...
PACKAGES := cmake make g++ pkgconf \
            qt6-base-dev qt6-svg-dev libqcustomplot-dev libqcustomplot2.1-qt6 libxcb1-dev \
            qt6-tools-dev qt6-l10n-tools qt6-translations-l10n \
            scdoc dpkg-dev file fonts-liberation2 fonts-dejavu-core nlohmann-json3-dev
# ... and those only the tests and benchmarks need (make test, make deps).
TEST_PACKAGES := python3 libgtest-dev libbenchmark-dev poppler-utils \
            xvfb xauth xdotool xclip x11-apps x11-utils openbox \
            desktop-file-utils appstream man-db lintian at-spi2-core python3-pyatspi parallel time \
            imagemagick libxml2-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
# ... and those the arm64 build and its emulated tests need (make test-arm64), which make test
# runs on x86-64; an arm64 machine runs the same tests natively.
ARM64_PACKAGES := g++-aarch64-linux-gnu qemu-user
ifeq ($(shell uname -m),x86_64)
  EMULATED_TESTS := test-arm64
endif
# The icon's PNGs are rendered from its SVG by make icons.
ICON_PACKAGES := librsvg2-bin

ifeq ($(CI),true)
  CMAKE_EXTRA += -DCONTAMINATION_WERROR=ON
endif

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: all deps deps-run configure configure-run build test test-arm64 run package icons screenshot bench asan clean format translations \
        fuzz-deps fuzz-build fuzz soak

all: build

# Installs whichever of the packages in $(1) are missing, asking dpkg about all of them at once.
# A stamp named after the list keeps the answer until dpkg's database changes, so that a build
# or a test run after the first asks nothing and never reaches apt-get.
STAMP_DIR := $(BUILD_DIR)/.packages
define install_missing
	@stamp=$(STAMP_DIR)/$$(echo '$(sort $(1))' | md5sum | cut -c1-16); \
	if [ ! "$$stamp" -nt /var/lib/dpkg/status ]; then \
	  installed=$$(dpkg-query -W -f='$${Package} $${db:Status-Abbrev}\n' $(1) 2>/dev/null | \
	    awk '$$2 == "ii" { print $$1 }'); \
	  missing=$$(for p in $(1); do echo "$$installed" | grep -qxF "$$p" || echo $$p; done); \
	  if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	  fi && mkdir -p $(STAMP_DIR) && touch "$$stamp"; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES) $(TEST_PACKAGES) $(if $(EMULATED_TESTS),$(ARM64_PACKAGES)))

deps-run:
	$(call install_missing,$(PACKAGES))

configure: deps
	cmake --preset $(PRESET) -DBUILD_TESTING=ON $(CMAKE_EXTRA)

# Only the two programs, their data and the package: no test package is needed or built.
configure-run: deps-run
	cmake --preset $(PRESET) -DBUILD_TESTING=OFF $(CMAKE_EXTRA)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build fuzz-build
	ctest --preset $(PRESET) -j $(JOBS)
	ctest --test-dir $(FUZZ_DIR) -j $(JOBS) --output-on-failure --no-tests=error
	$(if $(EMULATED_TESTS),$(MAKE) --no-print-directory $(EMULATED_TESTS))

# The model, its tests and contamination-run cross-built for arm64 into build-arm64/ and run
# through qemu-user: the software extended arithmetic as a machine without an x87 uses it.
test-arm64:
	$(call install_missing,cmake make python3 libgtest-dev nlohmann-json3-dev parallel $(ARM64_PACKAGES))
	cmake --preset arm64 $(CMAKE_EXTRA)
	cmake --build --preset arm64 -j $(JOBS)
	ctest --preset arm64 -j $(JOBS)

run: configure-run
	cmake --build --preset $(PRESET) -j $(JOBS) --target contamination contamination-run
	$(BUILD_DIR)/bin/contamination

# build/contamination_<version>_amd64.deb
package: configure-run
	cmake --build --preset $(PRESET) -j $(JOBS) --target package

icons:
	$(call install_missing,$(ICON_PACKAGES))
	data/icons/render-icons.sh

# The README's screenshot: the window after a run with the start-up values, under Xvfb.
screenshot: build
	doc/take-screenshot.sh $(BUILD_DIR)/bin/contamination doc/screenshot.png

# The window soak at length (make test runs 200 actions of it).
SOAK_ACTIONS ?= 5000
SOAK_SEED    ?= 12
soak: build
	xvfb-run -a -s "-screen 0 1280x1024x24" python3 tests/soak/soak.py --verbose \
	  --probe $(BUILD_DIR)/bin/soak-probe --tool $(BUILD_DIR)/bin/contamination-run \
	  --actions $(SOAK_ACTIONS) --seed $(SOAK_SEED)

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

# The fuzz targets (fuzz/), built by clang with libFuzzer in a build directory of their own. The
# tests replay each seed corpus and fuzz briefly; `make fuzz` fuzzes each target for FUZZ_SECONDS,
# growing a corpus in the build directory beside the committed seeds.
FUZZ_PACKAGES := clang libfuzzer-14-dev libclang-rt-14-dev
FUZZ_DIR      ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_TARGETS  ?= $(notdir $(wildcard fuzz/corpus/*))

fuzz-deps:
	$(call install_missing,$(FUZZ_PACKAGES))

fuzz-build: fuzz-deps
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_EXTRA)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t && \
	  echo "== $$t, $(FUZZ_SECONDS) s" && \
	  $(FUZZ_DIR)/$$t $$(cat $(FUZZ_DIR)/$$t.options) -max_total_time=$(FUZZ_SECONDS) \
	      -print_final_stats=1 $(FUZZ_FLAGS) $(FUZZ_DIR)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) build-asan build-arm64 $(FUZZ_DIR)
