.PHONY: deps configure build test run bench clean

deps:
	scripts/install-deps

configure: deps
	[ -f build/build.ninja ] || cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything: the programs, the tests and the benchmarks' sources.
build: configure
	cmake --build build

test: build
	scripts/test

# Only what runs: the window program and kestrel-admin (which prepares the demo).
run: configure
	cmake --build build --target kestrel kestrel-admin
	scripts/run

bench: deps
	scripts/bench

clean:
	scripts/stop-test-server
	rm -rf build build-release
