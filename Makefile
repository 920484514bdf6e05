# make run    installs what is missing, builds and starts the program
# make test   installs what is missing, builds and runs the tests: the program's
#             (make test-program), then the page's in headless Chromium and
#             Firefox ESR (make test-web)
# make bench  builds and runs the benchmarks, and measures the window under Xvfb
# make pictures  draws the README's pictures and puts them in docs/
# make package   builds the Debian source and binary packages in $(BUILD)/package/
# make dist      makes the release tarball, dist/swingby-VERSION.tar.xz
# make web       builds the browser version; make serve serves it on 127.0.0.1
# make check-style  clang-format and clang-tidy over the C++, prettier and ESLint over the page

BUILD ?= build
ARGS ?=
JOBS ?= $(shell nproc)

RUN_PACKAGES = g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
TEST_PACKAGES = $(RUN_PACKAGES) libgtest-dev libbenchmark-dev xvfb xauth xdotool \
	libxtst-dev libxfixes-dev apngasm librsvg2-bin shared-mime-info xdg-utils libglib2.0-bin libfile-mimeinfo-perl python3-gi gir1.2-gtk-3.0 librsvg2-common desktop-file-utils appstream man-db lintian dpkg-dev file clang-format clang-tidy \
	exfat-fuse exfatprogs fusefat dosfstools \
	$(PACKAGE_PACKAGES)
# What dpkg-buildpackage needs beyond the program's own build: its tools and the
# tests' library (the package build runs the tests).
PACKAGE_PACKAGES = build-essential debhelper dpkg-dev lintian libgtest-dev
# The checkers, and the libraries of the tests and benchmarks, whose sources
# are checked only where they are built.
STYLE_PACKAGES = $(RUN_PACKAGES) libgtest-dev libbenchmark-dev clang-format clang-tidy

.PHONY: run test test-program test-web pictures bench build package dist web serve check-style deps-run deps-test deps-package deps-style clean

run: deps-run
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) --target swingby -j$(JOBS)
	$(BUILD)/swingby $(ARGS)

test: test-program test-web

test-program: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The page tests drive the browser build, and the native program beside it.
test-web: deps-test build web
	./tests/web/run $(BUILD)-web $(BUILD)

bench: deps-test build
	$(BUILD)/bench/swingbybench
	bash bench/window.sh $(CURDIR)/$(BUILD)/swingby $(CURDIR)/$(BUILD)/bench/keylatency
	@echo "the largest files, in lines:"; for d in src web; do \
		git ls-files "$$d" | grep -E '\.(cpp|h|js|css|html)$$' | xargs wc -l | sort -n | tail -n 2 | head -n 1; done

# The README's pictures as the build draws them now, into docs/, where the
# tests compare them with what the build draws (commit them with the change).
pictures: deps-test build web
	cp $(BUILD)/docs/screenshot.png $(BUILD)/docs/animation.png $(BUILD)/docs/editor.png $(BUILD)/docs/gallery.png docs/
	./tools/install-packages chromium
	./tools/install-node-packages
	node tests/web/pagepicture.mjs $(BUILD)-web docs/page.png

build:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j$(JOBS)

# The Debian packages (debian/), from a clean copy of the tree: the .deb,
# its -dbgsym, the source package and the .changes, in $(BUILD)/package/.
package: deps-package
	JOBS=$(JOBS) ./tools/debian-package $(BUILD)/package

# The release tarball of the tracked and new files, the same bytes from the
# same tree (tools/dist): what the source package is built from.
dist:
	./tools/dist dist

# The browser version in $(BUILD)-web/: swingby.html with its .js and .wasm.
web: deps-run
	./tools/install-packages emscripten
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(BUILD)-web -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(BUILD)-web -j$(JOBS)

# Serves the browser version on this machine only: http://127.0.0.1:8640/swingby.html
serve: web
	cd $(BUILD)-web && python3 -m http.server 8640 --bind 127.0.0.1

# clang-format and clang-tidy (their configurations are in the repository).
check-style: deps-style build
	./tools/check-style $(BUILD)

# Installs, with apt-get, only the Debian packages that are missing.
deps-run:
	@./tools/install-packages $(RUN_PACKAGES)
deps-test:
	@./tools/install-packages $(TEST_PACKAGES)
deps-package:
	@./tools/install-packages $(RUN_PACKAGES) $(PACKAGE_PACKAGES)
deps-style:
	@./tools/install-packages $(STYLE_PACKAGES)

clean:
	rm -rf $(BUILD)
