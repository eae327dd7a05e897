# Thin wrapper over CMake; see README.md.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
PACKAGE_DIR ?= build-package
PLAIN_DIR ?= build-plain
JOBS ?= $(shell nproc)
# CI sets KZPANO_WERROR=ON in the environment: then a warning fails the build.
KZPANO_WERROR ?= OFF
# How long `make fuzz` runs each harness, in seconds.
FUZZ_SECONDS ?= 60

.PHONY: all build run test tidy bench sanitize plain fuzz package clean

all: build

# $(call configure,DIR,OPTIONS): runs CMake when DIR is new or was configured
# here with other options, so that a changed KZPANO_WERROR takes effect.
define configure
	@if [ "$$(cat $(1)/.make-options 2>/dev/null)" != "$(strip $(2))" ]; then \
	  cmake -S . -B $(1) $(2) && echo "$(strip $(2))" > $(1)/.make-options; \
	fi
endef

build:
	$(call configure,$(BUILD_DIR),-DKZPANO_WERROR=$(KZPANO_WERROR))
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd samples && ../$(BUILD_DIR)/kzpano

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# clang-tidy (.clang-tidy) over the build's compile database.
tidy: build
	JOBS=$(JOBS) ./scripts/tidy.sh $(BUILD_DIR)

bench: build
	$(BUILD_DIR)/kzpano-bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

# Everything built by clang with AddressSanitizer and UndefinedBehaviorSanitizer, every test run.
sanitize:
	$(call configure,$(SANITIZE_DIR),-DCMAKE_CXX_COMPILER=clang++ -DKZPANO_SANITIZE=ON \
	  -DKZPANO_BUILD_BENCHMARKS=OFF -DKZPANO_WERROR=$(KZPANO_WERROR))
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

# The core tests with the plain loops that a processor without SSE2 runs instead of the SSE2 ones.
plain:
	$(call configure,$(PLAIN_DIR),-DCMAKE_CXX_FLAGS=-DKZPANO_SSE2=0 -DKZPANO_BUILD_BENCHMARKS=OFF \
	  -DKZPANO_WERROR=$(KZPANO_WERROR))
	cmake --build $(PLAIN_DIR) --target kzpano-core-tests -j $(JOBS)
	cd $(PLAIN_DIR) && QT_QPA_PLATFORM=offscreen KZPANO_MODULE_DIR=$$PWD ./tests/kzpano-core-tests --gtest_brief=1

# Each libFuzzer harness for FUZZ_SECONDS, seeded from samples/.
fuzz:
	$(call configure,$(FUZZ_DIR),-DCMAKE_CXX_COMPILER=clang++ -DKZPANO_SANITIZE=ON -DKZPANO_BUILD_FUZZERS=ON \
	  -DBUILD_TESTING=OFF -DKZPANO_BUILD_BENCHMARKS=OFF -DKZPANO_WERROR=$(KZPANO_WERROR))
	cmake --build $(FUZZ_DIR) --target kzpano-fuzzers -j $(JOBS)
	./scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The Debian package, built with Debian's own compiler flags (CMake reads
# CXXFLAGS and LDFLAGS when it first configures; build type None adds none of
# its own), then checked by lintian.
DEB_BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: export CXXFLAGS = $(shell $(DEB_BUILDFLAGS) CPPFLAGS) $(shell $(DEB_BUILDFLAGS) CXXFLAGS)
package: export LDFLAGS = $(shell $(DEB_BUILDFLAGS) LDFLAGS)
package:
	$(call configure,$(PACKAGE_DIR),-DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DKZPANO_BUILD_BENCHMARKS=OFF)
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack
	lintian --fail-on error $(PACKAGE_DIR)/kzpano_*.deb

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(PLAIN_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)
