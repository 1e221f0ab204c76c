# Thin wrappers around CMake and the Debian tools; see README.md.
BUILD_DIR ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
# More for ctest in `make test`, e.g. CTEST_ARGS=-LE install.
CTEST_ARGS ?=
# Ninja when the machine has it; a build directory keeps the generator it was made with.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && test ! -f $(BUILD_DIR)/Makefile && echo -G Ninja)
# Every file in the package carries the date of the newest debian/changelog entry (or
# SOURCE_DATE_EPOCH when set), as under dpkg-buildpackage, so the two give the same bytes.
# The package is built as the user: debian/control says it needs no root, and outside
# dpkg-buildpackage debhelper learns that from the environment.
DEB_BUILD_OPTIONS ?= parallel=$(shell nproc)
DEB_ENV = DEB_BUILD_OPTIONS='$(DEB_BUILD_OPTIONS)' DEB_RULES_REQUIRES_ROOT=no

.PHONY: build play test install uninstall package clean format

# The tests are required only when `make test` asks for them on its own command line, so
# a failed `make test` leaves nothing behind that `make build` would trip over.
CONFIGURE = cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_INSTALL_PREFIX=$(PREFIX)

build:
	$(CONFIGURE) -DREVERSI_REQUIRE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j

play: build
	./$(BUILD_DIR)/reversi

test:
	@command -v tmux >/dev/null || { echo "make test: the end-to-end tests need tmux (Debian: apt-get install tmux)" >&2; exit 1; }
	$(CONFIGURE) -DREVERSI_REQUIRE_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j
	@# ctest names skipped tests but not why; the JUnit report keeps their output.
	@status=0; ctest --test-dir $(BUILD_DIR) --output-on-failure -j2 $(CTEST_ARGS) \
		--output-junit Testing/results.xml || status=$$?; \
	awk -f tests/skipped.awk $(BUILD_DIR)/Testing/results.xml; exit $$status

# Installs what `make build` built, without building: under sudo that would leave root's
# files in the build directory. CMake's list of what it installed goes to the directory's
# owner, so a later build or `make clean` by that user is not stopped by it.
install:
	@test -x $(BUILD_DIR)/reversi || { echo "make install: nothing built in $(BUILD_DIR); run make build first (as yourself, not as root)" >&2; exit 1; }
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@test "$$(id -u)" != 0 || chown --reference=$(BUILD_DIR) $(BUILD_DIR)/install_manifest.txt

# Removes what the last `make install` from this build directory wrote, as CMake listed it
# (without DESTDIR, so give the same DESTDIR again).
INSTALL_MANIFEST ?= $(BUILD_DIR)/install_manifest.txt
uninstall:
	@test -f $(INSTALL_MANIFEST) || { echo "make uninstall: no $(INSTALL_MANIFEST); nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(INSTALL_MANIFEST) | xargs -d '\n' rm -fv --

# build/reversi_3.0_amd64.deb (and its debug symbols), built by debhelper from a fresh
# build of its own, the same bytes as `dpkg-buildpackage -us -uc -b` leaves in the parent
# directory.
package:
	dpkg-checkbuilddeps
	debian/rules clean
	mkdir -p $(BUILD_DIR)
	$(DEB_ENV) debian/rules binary DEB_OUT_DIR=$(BUILD_DIR)
	debian/rules clean

clean:
	rm -rf $(BUILD_DIR)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
