# Thin wrappers around CMake and the Debian tools; see README.md.
BUILD_DIR ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
# More for ctest in `make test`, e.g. CTEST_ARGS=-LE install.
CTEST_ARGS ?=
# How many compilers, and tests, run at once in every step below and in the package build.
JOBS ?= $(shell nproc)
ifeq ($(shell test "$(JOBS)" -ge 1 2>/dev/null && echo ok),)
$(error JOBS must be a number of jobs, 1 or more (it is '$(JOBS)'))
endif
# Every file in the package carries the date of the newest debian/changelog entry (or
# SOURCE_DATE_EPOCH when set), as under dpkg-buildpackage, so the two give the same bytes.
# The package is built as the user: debian/control says it needs no root, and outside
# dpkg-buildpackage debhelper learns that from the environment. The caller's options are
# kept, with parallel=$(JOBS) unless they give a parallel=N of their own.
DEB_BUILD_OPTIONS ?=
DEB_OPTIONS = $(strip $(DEB_BUILD_OPTIONS) \
	$(if $(filter parallel=%,$(DEB_BUILD_OPTIONS)),,parallel=$(JOBS)))
DEB_ENV = DEB_BUILD_OPTIONS='$(DEB_OPTIONS)' DEB_RULES_REQUIRES_ROOT=no

.PHONY: build play test bench install uninstall package dist clean format

# The tests are required only when `make test` asks for them on its own command line, so
# a failed `make test` leaves nothing behind that `make build` would trip over. The build
# folder records the CMAKE_FLAGS it was last made with, and other flags first take theirs
# back to the defaults (scripts/configure.sh says how).
# $(1) quoted for the shell, whatever quotes it holds.
shell_quote = '$(subst ','\'',$(1))'
CONFIGURE = sh scripts/configure.sh $(BUILD_DIR) $(PREFIX) $(call shell_quote,$(strip $(CMAKE_FLAGS)))

# The game alone; its manual is doc/reversi.6 as it stands.
build:
	@$(CONFIGURE) -DREVERSI_REQUIRE_TESTS=OFF
	cmake --build $(BUILD_DIR) --target reversi -j $(JOBS)

play: build
	./$(BUILD_DIR)/reversi

# Everything: the game, the tests and (when Google Benchmark is there) the benchmarks, so
# that the benchmarks keep building too. The package test runs its builds with JOBS; each
# skipped test is named with its reason.
test:
	@command -v tmux >/dev/null || { echo "make test: the end-to-end tests need tmux (Debian: apt-get install tmux)" >&2; exit 1; }
	@$(CONFIGURE) -DREVERSI_REQUIRE_TESTS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	JOBS=$(JOBS) sh scripts/run_tests.sh $(BUILD_DIR) \
		ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The game and the benchmarks, then their figures (bench/run).
bench:
	@$(CONFIGURE) -DREVERSI_REQUIRE_TESTS=OFF -DREVERSI_BENCH=ON
	@grep '^benchmark_DIR:PATH=' $(BUILD_DIR)/CMakeCache.txt | grep -qv NOTFOUND || { echo "make bench: the benchmarks need Google Benchmark (Debian: apt-get install libbenchmark-dev)" >&2; exit 1; }
	cmake --build $(BUILD_DIR) --target reversi reversi_bench -j $(JOBS)
	bench/run $(BUILD_DIR)

# Installs what `make build` built, without building: under sudo that would leave root's
# files in the build directory. CMake's list of what it installed, and the list of folders
# the installs made, go to the directory's owner, so a later build or `make clean` by that
# user is not stopped by them. INSTALL_COMPONENT installs one component only, with lists
# of its own (the install test uses that to leave the user's lists alone).
INSTALL_COMPONENT ?=
INSTALL_MANIFEST ?= $(BUILD_DIR)/install_manifest$(INSTALL_COMPONENT:%=_%).txt
# The folders an install made that did not exist before it, DESTDIR included, deepest
# first; several installs add up. `make uninstall` takes away those left empty.
INSTALL_DIRS = $(basename $(INSTALL_MANIFEST))_dirs.txt
INSTALL = cmake --install $(BUILD_DIR) --prefix $(PREFIX) $(INSTALL_COMPONENT:%=--component %)
install:
	@test -x $(BUILD_DIR)/reversi || { echo "make install: nothing built in $(BUILD_DIR); run make build first (as yourself, not as root)" >&2; exit 1; }
	@sh scripts/install_dirs.sh $(INSTALL_DIRS) $(INSTALL)
	$(INSTALL)
	@test "$$(id -u)" != 0 || chown --reference=$(BUILD_DIR) $(INSTALL_MANIFEST) $(INSTALL_DIRS)

# Removes what the last `make install` from this build directory wrote, as CMake listed it
# (without DESTDIR, so give the same DESTDIR again), then the folders the installs made
# that are empty now; a folder that was there before the install always stays.
uninstall:
	@test -f $(INSTALL_MANIFEST) || { echo "make uninstall: no $(INSTALL_MANIFEST); nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	sh scripts/uninstall.sh $(INSTALL_MANIFEST) $(INSTALL_DIRS)

# build/reversi_3.0_amd64.deb (and its debug symbols), built by debhelper from a fresh
# build of its own, the same bytes as `dpkg-buildpackage -us -uc -b` leaves in the parent
# directory.
package:
	dpkg-checkbuilddeps
	debian/rules clean
	mkdir -p $(BUILD_DIR)
	$(DEB_ENV) debian/rules binary DEB_OUT_DIR=$(BUILD_DIR)
	debian/rules clean

# build/reversi-VERSION.tar.gz, the release source from the last commit alone, the same
# bytes wherever and by whomever made (scripts/dist.sh).
VERSION := $(shell sed -n 's/^project(reversi VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
dist:
	@sh scripts/dist.sh $(BUILD_DIR)/reversi-$(VERSION).tar.gz reversi-$(VERSION)

# Every tree a build here made: the build directory, .ci/run's and fuzz/run's (build-*),
# and the package build's (obj-*, debhelper's files in debian/). What `make package` and
# `make dist` left in a build directory stays, and is named: the packages and the release
# tarballs are the release, not something the tree can make again unasked.
DEBIAN_LEFTOVERS = debian/reversi debian/reversi-dbgsym debian/tmp debian/.debhelper \
	debian/files debian/*.substvars debian/*.debhelper.log debian/debhelper-build-stamp
clean:
	@sh scripts/clean.sh $(BUILD_DIR) build build-* obj-*
	rm -rf $(DEBIAN_LEFTOVERS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
