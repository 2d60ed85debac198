# Convenience targets; each installs what is missing first. See README.md.
JOBS ?= $(shell nproc)

.PHONY: setup build play test test-asan bench clean

setup:
	./scripts/setup.sh

build: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

play: build
	./build/release/glim $(ARGS)

test: build
	ctest --preset release -j $(JOBS)

test-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	./scripts/bench.sh

clean:
	rm -rf build
