# Sourced by scripts/run and scripts/test: installs the Debian packages Zarvo needs.
# As root it runs apt-get; otherwise it prints the exact command and stops.

# What building and running the editor needs: scripts/run installs these alone. It starts
# the editor under a virtual X display when there is none, hence xvfb and the X libraries.
ZARVO_RUN_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-qpa-plugins
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libpng-dev libboost-dev libsvgpp-dev libxml2-dev zlib1g-dev
  xvfb xauth fonts-dejavu-core libxkbcommon-x11-0 libxcb-cursor0 xkb-data
  libx11-dev fontconfig fonts-dejavu-extra libxcb-icccm4 libxcb-image0 libxcb-keysyms1 libxcb-render-util0
  libxcb-xkb1 libxcb-randr0 libxcb-shape0
)

# What the tests, benchmarks and fuzzer add on top: scripts/test installs these as well.
# One package or group a line.
ZARVO_TEST_PACKAGES=(
  git x11-utils
  libgtest-dev libgmock-dev
  libbenchmark-dev
  clang libclang-rt-14-dev
  appstream
  desktop-file-utils
  librsvg2-bin
  adwaita-icon-theme poppler-utils
)

ZARVO_PACKAGES=("${ZARVO_RUN_PACKAGES[@]}" "${ZARVO_TEST_PACKAGES[@]}")

# Usage: zarvo_install_deps PACKAGE...  (installs those of them that are missing)
zarvo_install_deps() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Zarvo needs these Debian packages; install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || return 1
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
}
