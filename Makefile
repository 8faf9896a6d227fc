# The two set-up commands: `make play` runs the game, `make test` runs every test.
JOBS ?= $(shell nproc)
BUILD_TEST = build/test
BUILD_RELEASE = build/release
# Ninja starts a target's compiles as soon as its sources can be built, not when every library it links is done.
GENERATOR = -G Ninja

.PHONY: deps play test bench screenshots clean

deps:
	@bash tools/install-deps.sh

$(BUILD_RELEASE)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_RELEASE) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DAMB_TESTS=OFF

# Line tables only (-g1): the sanitizers' reports keep file and line, and there is a third as much to write and link.
$(BUILD_TEST)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_TEST) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DAMB_SANITIZE=ON -DAMB_WERROR=ON -DAMB_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1

play: deps $(BUILD_RELEASE)/CMakeCache.txt
	cmake --build $(BUILD_RELEASE) -j $(JOBS) --target ambulance
	tools/play.sh $(BUILD_RELEASE)/ambulance $(ARGS)

test: deps $(BUILD_TEST)/CMakeCache.txt
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# One picture of each screen into docs/screenshots/ (Xvfb and Mesa's software GL; no display needed).
screenshots: deps $(BUILD_RELEASE)/CMakeCache.txt
	cmake --build $(BUILD_RELEASE) -j $(JOBS) --target ambulance
	tools/screenshots.sh $(BUILD_RELEASE)/ambulance docs/screenshots

bench: deps $(BUILD_RELEASE)/CMakeCache.txt
	cmake --build $(BUILD_RELEASE) -j $(JOBS) --target benchmarks
	$(BUILD_RELEASE)/bench/benchmarks

clean:
	rm -rf build
