# Tarvisk — the two set-up commands are `make run` and `make test`; see README.md.
JOBS ?= $(shell nproc)

.PHONY: all deps test-deps run test bench asan tsan fuzz debug clean

all: test

deps:
	@scripts/install-deps build

test-deps:
	@scripts/install-deps test

# Builds the release tree; each target below configures it when needed.
define build_preset
	@[ -f build/$(1)/build.ninja ] || cmake --preset $(1)
	cmake --build --preset $(1) -j $(JOBS) $(2)
endef

run: deps
	$(call build_preset,release)
	@scripts/run-app

test: test-deps
	$(call build_preset,release)
	ctest --preset release -j $(JOBS)

bench: deps
	$(call build_preset,release,--target benches)
	@scripts/run-benches build/release/bench

asan: test-deps
	$(call build_preset,asan)
	ctest --preset asan -j $(JOBS)

tsan: test-deps
	$(call build_preset,tsan)
	ctest --preset tsan -j $(JOBS)

fuzz:
	@scripts/install-deps fuzz
	@scripts/fuzz $(FUZZ_SECONDS)

debug: deps
	$(call build_preset,debug)

clean:
	rm -rf build
