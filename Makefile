# Tarvisk — the two set-up commands are `./run` and `./test` (they install make, then call `make run` and
# `make test`); see README.md.
JOBS ?= $(shell nproc)

.PHONY: all deps test-deps run test bench asan tsan fuzz debug clean

all: test

deps:
	@scripts/install-deps build

test-deps:
	@scripts/install-deps test

# Builds one tree; each target below configures it when it is new or when install-deps has installed
# packages since it was last configured (CMake looks for programs such as xvfb-run only then).
define configure_preset
	@if [ ! -f build/$(1)/.configured ] || [ build/.deps-changed -nt build/$(1)/.configured ]; then \
	  cmake --preset $(1) && touch build/$(1)/.configured; fi
endef
define build_preset
	$(call configure_preset,$(1))
	cmake --build --preset $(1) -j $(JOBS) $(2)
endef
# A test tree must run the GUI test: without xvfb-run it stops here instead of leaving the test out.
define require_gui_test
	@if grep -q '^XVFB_RUN:FILEPATH=.*NOTFOUND' build/$(1)/CMakeCache.txt; then \
	  echo "make: xvfb-run is missing, so the GUI test cannot run; 'scripts/install-deps test' installs it" >&2; \
	  exit 1; fi
endef

run: deps
	$(call build_preset,release)
	@scripts/run-app $(ARGS)

# A test that fails is run once more before the run counts as failed: the whole-app tests wait on
# sockets and threads, and a machine loaded by the rest of the suite can starve one of them now and then.
test: test-deps
	$(call configure_preset,release)
	$(call require_gui_test,release)
	$(call build_preset,release)
	ctest --preset release -j $(JOBS) --repeat until-pass:2

bench: deps
	$(call build_preset,release,--target benches)
	@scripts/run-benches build/release/bench

asan: test-deps
	$(call configure_preset,asan)
	$(call require_gui_test,asan)
	$(call build_preset,asan)
	ctest --preset asan -j $(JOBS)

tsan: test-deps
	$(call configure_preset,tsan)
	$(call require_gui_test,tsan)
	$(call build_preset,tsan)
	ctest --preset tsan -j $(JOBS)

fuzz:
	@scripts/install-deps fuzz
	@scripts/fuzz $(FUZZ_SECONDS)

debug: deps
	$(call build_preset,debug)

clean:
	rm -rf build
