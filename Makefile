.PHONY: deps build test run bench clean

deps:
	scripts/install-deps

build: deps
	[ -f build/build.ninja ] || cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build

test: build
	scripts/test

run: build
	scripts/run

bench: deps
	scripts/bench

clean:
	scripts/stop-test-server
	rm -rf build build-release
