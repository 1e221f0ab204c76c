# Thin wrappers around CMake and the Debian tools; see README.md.
BUILD_DIR ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
# Ninja when the machine has it; a build directory keeps the generator it was made with.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && test ! -f $(BUILD_DIR)/Makefile && echo -G Ninja)
# Every file in the package carries the last commit's date, so two builds give the same
# bytes; outside a git tree debhelper takes the date of debian/changelog.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
DEB_BUILD_OPTIONS ?= parallel=$(shell nproc)
DEB_ENV = DEB_BUILD_OPTIONS='$(DEB_BUILD_OPTIONS)' $(if $(SOURCE_DATE_EPOCH),SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH))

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
	@status=0; ctest --test-dir $(BUILD_DIR) --output-on-failure -j2 \
		--output-junit Testing/results.xml || status=$$?; \
	awk -f tests/skipped.awk $(BUILD_DIR)/Testing/results.xml; exit $$status

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Removes what the last `make install` from this build directory wrote, as CMake listed it
# (without DESTDIR, so give the same DESTDIR again).
INSTALL_MANIFEST ?= $(BUILD_DIR)/install_manifest.txt
uninstall:
	@test -f $(INSTALL_MANIFEST) || { echo "make uninstall: no $(INSTALL_MANIFEST); nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(INSTALL_MANIFEST) | xargs -d '\n' rm -fv --

# build/reversi_3.0_amd64.deb, built by debhelper from a fresh build of its own.
package:
	dpkg-checkbuilddeps
	debian/rules clean DEB_OUT_DIR=$(BUILD_DIR)
	$(DEB_ENV) debian/rules binary DEB_OUT_DIR=$(BUILD_DIR)
	debian/rules clean DEB_OUT_DIR=$(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
