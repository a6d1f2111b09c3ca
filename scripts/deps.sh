# Sourced by start.sh, test.sh and tools/check_format.sh: makes sure the
# Debian packages are present. tavrel_need with no argument: what building
# and running the browser needs (build tools, the X11 headers for the window,
# the fonts it shows pages with); "tests" adds the test libraries and the
# peers the tests start (loopback servers, openssl, Xvfb, the reference
# rasteriser, test fonts); "format" is clang-format 14 alone. As root,
# missing packages are installed with apt-get; otherwise the script says what
# to install and stops.
tavrel_packages_browser=(cmake ninja-build g++ make pkg-config libx11-dev
  fonts-dejavu-core fonts-liberation2 fonts-noto-mono)
tavrel_packages_tests=(libgtest-dev libgmock-dev libbenchmark-dev python3
  python3-h2 openssl ca-certificates nginx-light nghttp2-server dnsmasq-base
  curl libfreetype-dev xvfb xauth clang-format-14)

tavrel_have_package() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}

tavrel_need() {
  local wanted=() missing=() p
  case "${1:-}" in
    format) wanted=(clang-format-14) ;;
    tests) wanted=("${tavrel_packages_browser[@]}" "${tavrel_packages_tests[@]}") ;;
    *) wanted=("${tavrel_packages_browser[@]}") ;;
  esac
  if ! command -v dpkg-query >/dev/null 2>&1; then
    # Not a Debian system: check the tools alone and leave the rest to the
    # configure step and the tests, which skip what is absent.
    for p in cmake ninja g++; do
      command -v "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ "${1:-}" = format ] && missing=() &&
      { command -v clang-format-14 >/dev/null 2>&1 || missing+=(clang-format-14); }
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Missing tools: ${missing[*]}" >&2
    return 1
  fi
  for p in "${wanted[@]}"; do
    tavrel_have_package "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || {
      echo "apt-get could not install: ${missing[*]}" >&2
      return 1
    }
  else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them first, for example: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}
