# Shared by run.sh and test.sh: installs what is missing, configures build/ once, builds.
# Sourced, not run.

KLVR_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-image-formats-plugins libgl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good libbenchmark-dev libqt6svg6 ccache
  clang-14 libclang-rt-14-dev qt6-translations-l10n poppler-utils libopencv-dev
  libqt6multimedia6 libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  libgif-dev librsvg2-bin desktop-file-utils appstream shared-mime-info dpkg-dev libdlib-dev libdlib-data
  libjpeg62-turbo-dev lintian)

klvr_install_packages() {
  local missing=()
  local p
  for p in "${KLVR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "KLVR needs these Debian packages: ${missing[*]}" >&2
    echo "Run this script as root once, or install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
}

klvr_build() {
  local top
  top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  # ccache with paths taken relative to the checkout, so rebuilds and other checkouts reuse objects.
  export CCACHE_BASEDIR="$top"
  if [ ! -f "$top/build/build.ninja" ]; then
    cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
  fi
  cmake --build "$top/build" "$@"
}
