# Thin wrappers around CMake; see README.md.
BUILD_DIR ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
# Ninja when the machine has it; a build directory keeps the generator it was made with.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && test ! -f $(BUILD_DIR)/Makefile && echo -G Ninja)

.PHONY: build play test install package clean format

CONFIGURE = cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_INSTALL_PREFIX=$(PREFIX)

build:
	$(CONFIGURE) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j

play: build
	./$(BUILD_DIR)/reversi

test:
	$(CONFIGURE) -DREVERSI_REQUIRE_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	cd $(BUILD_DIR) && cpack

clean:
	rm -rf $(BUILD_DIR)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
