# Shared by scripts/run and scripts/test: install what is missing, build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TESSIK_BUILD_DIR:-$ROOT/build}"
# Extra CMake arguments of the build (the sanitized build sets its compiler and flags).
CMAKE_ARGS=()

# Debian packages the build, the tests and the simulated-meter run need.
PACKAGES=(cmake ninja-build g++ pkg-config python3 qt6-base-dev qt6-charts-dev libhidapi-dev libudev-dev
          xvfb xauth qemu-system-x86 busybox-static cpio xz-utils ccache desktop-file-utils appstream)
# The sanitized build and the fuzz targets are built with clang (its package
# brings the sanitizer and libFuzzer runtimes).
CLANG_PACKAGES=(clang)

missing_packages() {
  local p missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

# install_packages [EXTRA_PACKAGE...]
install_packages() {
  local missing
  missing="$(missing_packages "$@")"
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  else
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install $missing" >&2
    exit 1
  fi
}

# ccache keeps rebuilds of unchanged files cheap across build folders.
compiler_launcher() {
  command -v ccache >/dev/null && echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache" || true
}

build_all() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(compiler_launcher) "${CMAKE_ARGS[@]}" >/dev/null
  cmake --build "$BUILD"
}

# The sanitized build: clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# every finding fatal, in its own build folder. Every program, the tests'
# children and the kernel HID guest's included, writes its reports to
# $SANITIZER_LOG.PID, so that a report cannot hide behind an expected exit code.
use_sanitizers() {
  BUILD="${TESSIK_BUILD_DIR:-$ROOT/build-sanitize}"
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  CMAKE_ARGS=(-DCMAKE_CXX_COMPILER=clang++
              "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags")
  SANITIZER_LOG="$BUILD/sanitizer-reports/report"
  local common="log_path=$SANITIZER_LOG:exitcode=86:print_stacktrace=1"
  export ASAN_OPTIONS="$common:detect_leaks=1"
  export UBSAN_OPTIONS="$common:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp"
}

# Prints every sanitizer report written since use_sanitizers and fails when
# there is one.
check_sanitizer_reports() {
  local reports=("$SANITIZER_LOG".*)
  [ -e "${reports[0]}" ] || { echo "Sanitizers: no reports."; return 0; }
  local r
  for r in "${reports[@]}"; do echo "==== $r"; cat "$r"; done
  echo "Sanitizers: ${#reports[@]} report(s), above." >&2
  return 1
}
