# Shared by run.sh and test.sh: packages, build.
PROGRAM_PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
  qt6-multimedia-dev libgsf-1-dev libsmbclient-dev fonts-wqy-zenhei fonts-hanazono gstreamer1.0-plugins-good
  qt6-translations-l10n libsqlite3-dev libmd4c-dev libmd4c-html0-dev libpq-dev"
TEST_PACKAGES="postgresql poppler-utils samba smbclient python3-xlrd"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are missing, after one apt-get update.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The build folder, and CMake options of its own (test.sh --sanitize sets both).
BUILD_DIR=build
BUILD_OPTIONS=()

# Builds the given targets (run.sh: the program and its camera module), or everything.
build_program() {
  local launcher=() targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  # A compiler cache, where the machine has one, spares rebuilding in other checkouts.
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "${BUILD_OPTIONS[@]}"
  cmake --build "$BUILD_DIR" "${targets[@]}"
}
