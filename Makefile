# The two set-up commands: `make run` (install, build, start tradex) and `make test`.
# Where each target builds:
#   run, package, package-test   preset run: build-run/, Release, the programs alone
#   test, bench, build           preset default: build/, with the tests and benchmarks
#                                (PRESET=asan: build-asan/, AddressSanitizer and UBSan)
#   fuzz                         preset fuzz: build-fuzz/, clang
# `make run PRESET=NAME` (and package, package-test) builds with that preset instead.
PRESET ?= default
APP_PRESET = $(if $(filter command line,$(origin PRESET)),$(PRESET),run)
dir_of = $(if $(filter default,$(1)),build,build-$(1))
# What scripts/install-deps installs for a preset: the programs' needs, and the test tools
# when the preset builds the tests.
sets_of = run $(if $(filter run,$(1)),,test)
BUILD_DIR = $(call dir_of,$(PRESET))
APP_DIR = $(call dir_of,$(APP_PRESET))
FUZZ_SECONDS ?= 60

.PHONY: deps build build-app run test test-asan fuzz bench package package-test clean

deps:
	scripts/install-deps $(call sets_of,$(PRESET))

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

build-app:
	scripts/install-deps $(call sets_of,$(APP_PRESET)) $(EXTRA_SETS)
	cmake --preset $(APP_PRESET) >/dev/null
	cmake --build --preset $(APP_PRESET)

run: build-app
	$(APP_DIR)/bin/tradex

test: build
	ctest --preset $(PRESET) -j2

test-asan:
	$(MAKE) test PRESET=asan

# Builds the fuzz targets with clang and runs each over its corpus for FUZZ_SECONDS.
fuzz:
	scripts/install-deps run fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	fuzz/run-corpus $(FUZZ_SECONDS) build-fuzz

bench: build
	bench/run-bench $(BUILD_DIR)

package: EXTRA_SETS = package
package: build-app
	cd $(APP_DIR) && cpack -G DEB

package-test: EXTRA_SETS = package
package-test: build-app
	tests/package/fresh-debian.sh $(APP_DIR)

clean:
	rm -rf build build-run build-asan build-fuzz
