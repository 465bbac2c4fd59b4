# Two entry points: `make demo` runs the main job on the example package (`make demo-uninstall`
# only the Uninstall program's runs on it),
# `make check` builds everything with sanitizers and runs every test (each fuzz target over its
# corpus included) but the full kill spread, which `make killspread` runs; `make tsan` runs the
# test programs that start threads under ThreadSanitizer; `make spoiled` runs the uninstaller with
# its script or templates spoiled one way at a time. `make screens` writes the GUI tests'
# reference screenshots anew from what the tests show. `make fuzz` runs each fuzz target for
# FUZZ_SECONDS with clang's libFuzzer.
JOBS ?= $(shell nproc)
BUILD ?= build
CHECK_BUILD ?= build-check
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 60

.PHONY: deps demo demo-uninstall spoiled check killspread tsan screens bench fuzz build clean format

deps:
	@scripts/install-deps.sh

CONFIGURE_BUILD = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps
	$(CONFIGURE_BUILD)
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the programs the demo runs (no test or benchmark): the engine's install and
# uninstall through the front end, then the Uninstall program's runs (through its windows on a
# virtual display, without them, and on bad input), whose pictures go to $(BUILD)/demo-screens.
# `make demo-uninstall` runs only the Uninstall program's part.
demo: deps
	$(CONFIGURE_BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target demo_programs
	@scripts/demo.sh $(BUILD)
	@scripts/demo-uninstall.sh $(BUILD)

# The uninstaller with its script or templates spoiled one way at a time, each run once in the
# check build (its sanitizers report what a run did wrong); outside `make check`.
spoiled: deps
	$(CONFIGURE_CHECK)
	cmake --build $(CHECK_BUILD) -j $(JOBS) --target demo_programs
	@scripts/spoiled-packages.sh $(CHECK_BUILD)

demo-uninstall: deps
	$(CONFIGURE_BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target demo_programs
	@scripts/demo-uninstall.sh $(BUILD)

# The builds with clang's sanitizers or libFuzzer (check, tsan, fuzz).
CLANG = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

# The check build is compiled by clang, the compiler of the fuzz targets (`make fuzz`): a change
# that the fuzz build would refuse fails here too, and clang compiles the sanitized build in less
# time than g++ does.
CONFIGURE_CHECK = cmake -S . -B $(CHECK_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVANTREL_SANITIZE=ON $(CLANG)

# The tests spend about half their time waiting for the disk (every save is synced): ctest runs
# twice as many at once as there are build jobs.
check: deps
	$(CONFIGURE_CHECK)
	cmake --build $(CHECK_BUILD) -j $(JOBS)
	cd $(CHECK_BUILD) && ctest --output-on-failure -j $$(($(JOBS) * 2)) -LE killspread-full

# The example package's install and uninstall killed at every one of their changes of the machine
# (scripts/killspread.sh), each followed by an uninstall that must bring the machine back.
killspread: deps
	$(CONFIGURE_CHECK)
	cmake --build $(CHECK_BUILD) -j $(JOBS) --target demo_programs
	cd $(CHECK_BUILD) && ctest --output-on-failure -L killspread-full

# The test programs whose code runs threads: the platform's threads and kernel objects, the readers
# of the language messages, both ends of the progress channel, the lists' background fills, the
# uninstall's engine worker, and the script timers beside them.
TSAN_PROGRAMS = platform_tests core_tests channel_tests engine_tests framework_controldata_tests \
  framework_controls_tests functions_tests Uninstall_tests

# ThreadSanitizer in a build of its own, outside `make check`. Any race it reports fails the test
# program; scripts/tsan.supp holds only the system libraries that are built without it.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_TSAN=ON $(CLANG)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_PROGRAMS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) -R "^($$(echo $(TSAN_PROGRAMS) | tr ' ' '|'))$$"

screens: deps
	$(CONFIGURE_CHECK)
	cmake --build $(CHECK_BUILD) -j $(JOBS)
	cd $(CHECK_BUILD) && VANTREL_SCREENS_UPDATE=1 ctest -L gui --output-on-failure -j $(JOBS)
	git status --short -- '*/testdata/screens/*.png'

bench: build
	@scripts/bench.sh $(BUILD)

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(CLANG) -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(CHECK_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
