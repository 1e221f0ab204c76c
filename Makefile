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
# Ninja when the machine has it; a build directory keeps the generator it was made with.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && test ! -f $(BUILD_DIR)/Makefile && echo -G Ninja)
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
# a failed `make test` leaves nothing behind that `make build` would trip over. CMake keeps
# every -D in its cache, so the build folder records the CMAKE_FLAGS it was last made
# with, as given (quotes and all: CMAKE_FLAGS="-DCMAKE_CXX_FLAGS='-O1 -g'" is one -D);
# other flags first take the old ones' settings back to their defaults (-U), so that
# `make build` after `make build CMAKE_FLAGS=-DREVERSI_ASSERTS=OFF` has assertions again.
# A compiler that CMAKE_FLAGS change in an existing folder makes CMake itself empty the
# folder's cache and configure it anew (it says so), which drops every earlier -D. Going
# back from flags that chose the compiler cannot be said with -U: that stops, with how to
# start over.
FLAGS_RECORD = $(BUILD_DIR)/cmake_flags.txt
# $(1) quoted for the shell, whatever quotes it holds.
shell_quote = '$(subst ','\'',$(1))'
define CONFIGURE
@old=$$(cat $(FLAGS_RECORD) 2>/dev/null) || old=; reset=; \
new=$(call shell_quote,$(strip $(CMAKE_FLAGS))); \
if test -n "$$old" && test "$$old" != "$$new"; then \
  eval "set -- $$old"; for flag do case $$flag in -D*) name=$${flag#-D}; name=$${name%%[:=]*}; \
    case $$name in CMAKE_*_COMPILER | CMAKE_TOOLCHAIN_FILE | CMAKE_GENERATOR*) \
      echo "make: $(BUILD_DIR) was made with CMAKE_FLAGS=\"$$old\", which chose its compiler; start over with rm -rf $(BUILD_DIR), or give another BUILD_DIR" >&2; exit 1 ;; \
    esac; reset="$$reset -U$$name" ;; esac; done; \
  echo "make: $(BUILD_DIR) was made with CMAKE_FLAGS=\"$$old\": their settings back to the defaults first"; \
fi; \
set -- cmake -S . -B $(BUILD_DIR) $(GENERATOR) $$reset -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_INSTALL_PREFIX=$(PREFIX) $(1) $(CMAKE_FLAGS); \
echo "$$*"; "$$@" && \
printf '%s\n' "$$new" >$(FLAGS_RECORD)
endef

# The game alone; its manual is doc/reversi.6 as it stands.
build:
	$(call CONFIGURE,-DREVERSI_REQUIRE_TESTS=OFF)
	cmake --build $(BUILD_DIR) --target reversi -j $(JOBS)

play: build
	./$(BUILD_DIR)/reversi

# Everything: the game, the tests and (when Google Benchmark is there) the benchmarks, so
# that the benchmarks keep building too. The package test runs its builds with JOBS.
test:
	@command -v tmux >/dev/null || { echo "make test: the end-to-end tests need tmux (Debian: apt-get install tmux)" >&2; exit 1; }
	$(call CONFIGURE,-DREVERSI_REQUIRE_TESTS=ON)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	@# ctest names skipped tests but not why; the JUnit report keeps their output.
	@status=0; JOBS=$(JOBS) ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) \
		$(CTEST_ARGS) --output-junit Testing/results.xml || status=$$?; \
	awk -f tests/skipped.awk $(BUILD_DIR)/Testing/results.xml || test $$status != 0 || status=1; \
	exit $$status

# The game and the benchmarks, then their figures (bench/run).
bench:
	$(call CONFIGURE,-DREVERSI_REQUIRE_TESTS=OFF -DREVERSI_BENCH=ON)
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
	@# A trial install into a scratch root shows which folders the install needs.
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	DESTDIR=$$scratch $(INSTALL) >/dev/null && \
	{ cat $(INSTALL_DIRS) 2>/dev/null; \
	  (cd "$$scratch" && find . -mindepth 1 -type d) | sed 's|^\.||' | \
	  while IFS= read -r dir; do test -d "$(DESTDIR)$$dir" || printf '%s\n' "$(DESTDIR)$$dir"; done; \
	  dir='$(DESTDIR)'; while test -n "$$dir" && ! test -d "$$dir"; do \
	    printf '%s\n' "$$dir"; dir=$$(dirname "$$dir"); done; } | \
	LC_ALL=C sort -ru >$(INSTALL_DIRS).new && mv $(INSTALL_DIRS).new $(INSTALL_DIRS)
	$(INSTALL)
	@test "$$(id -u)" != 0 || chown --reference=$(BUILD_DIR) $(INSTALL_MANIFEST) $(INSTALL_DIRS)

# Removes what the last `make install` from this build directory wrote, as CMake listed it
# (without DESTDIR, so give the same DESTDIR again), then the folders the installs made
# that are empty now; a folder that was there before the install always stays.
uninstall:
	@test -f $(INSTALL_MANIFEST) || { echo "make uninstall: no $(INSTALL_MANIFEST); nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(INSTALL_MANIFEST) | xargs -d '\n' rm -fv --
	@test ! -f $(INSTALL_DIRS) || { \
	  while IFS= read -r dir; do \
	    if rmdir -- "$$dir" 2>/dev/null; then echo "removed directory '$$dir'"; \
	    elif test -d "$$dir"; then printf '%s\n' "$$dir" >&3; fi; \
	  done <$(INSTALL_DIRS) 3>$(INSTALL_DIRS).left && \
	  if test -s $(INSTALL_DIRS).left; then cat $(INSTALL_DIRS).left >$(INSTALL_DIRS); \
	  else rm -f $(INSTALL_DIRS); fi && rm -f $(INSTALL_DIRS).left; }

# build/reversi_3.0_amd64.deb (and its debug symbols), built by debhelper from a fresh
# build of its own, the same bytes as `dpkg-buildpackage -us -uc -b` leaves in the parent
# directory.
package:
	dpkg-checkbuilddeps
	debian/rules clean
	mkdir -p $(BUILD_DIR)
	$(DEB_ENV) debian/rules binary DEB_OUT_DIR=$(BUILD_DIR)
	debian/rules clean

# build/reversi-VERSION.tar.gz, the release source: the last commit's files under
# reversi-VERSION/, less what .gitattributes marks export-ignore. git archive writes them
# in the tree's order, owned by root, mode 0644 or 0755 (whatever the umask or git's own
# settings), dated the commit's time and with no line-end conversion; gzip -n leaves the
# name and time out of its header. So the bytes depend on the commit alone.
VERSION := $(shell sed -n 's/^project(reversi VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
DIST = $(BUILD_DIR)/reversi-$(VERSION).tar.gz
dist:
	@git rev-parse --verify -q HEAD >/dev/null 2>&1 || { echo "make dist: needs git and a clone of the repository: the tarball is made from its last commit" >&2; exit 1; }
	@test -z "$$(git status --porcelain --untracked-files=normal)" || echo "make dist: uncommitted changes are not in the tarball" >&2
	mkdir -p $(BUILD_DIR)
	git -c tar.umask=022 -c core.autocrlf=false -c core.eol=lf archive --format=tar \
		--prefix=reversi-$(VERSION)/ -o $(DIST:.gz=) HEAD
	env -u GZIP gzip -9nf $(DIST:.gz=)
	@echo "make dist: $(DIST)"

# Every tree a build here made: the build directory, .ci/run's and fuzz/run's (build-*),
# and the package build's (obj-*, debhelper's files in debian/). What `make package` and
# `make dist` left in a build directory stays, and is named: the packages and the release
# tarballs are the release, not something the tree can make again unasked.
DEBIAN_LEFTOVERS = debian/reversi debian/reversi-dbgsym debian/tmp debian/.debhelper \
	debian/files debian/*.substvars debian/*.debhelper.log debian/debhelper-build-stamp
clean:
	@for dir in $$(printf '%s\n' $(BUILD_DIR) build build-* obj-* | sort -u); do \
	  test -d "$$dir" || continue; \
	  find "$$dir" -mindepth 1 -maxdepth 1 ! -name '*.deb' ! -name 'reversi-*.tar.gz' \
	    -exec rm -rf -- {} + && \
	  rmdir --ignore-fail-on-non-empty "$$dir" && \
	  if test -d "$$dir"; then echo "make clean: kept in $$dir:" $$(ls "$$dir"); fi; \
	done
	rm -rf $(DEBIAN_LEFTOVERS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
