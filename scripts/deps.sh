# Sourced by start.sh, test.sh and tools/check_format.sh: makes sure the
# tools are present (tavrel_need: the build tools; "tests" adds the test and
# benchmark libraries; "format" is clang-format 14 alone). As root, missing
# Debian packages are installed with apt-get; otherwise the script says what
# to install and stops.
tavrel_need() {
  local missing=()
  if [ "${1:-}" = format ]; then
    command -v clang-format-14 >/dev/null 2>&1 || missing+=(clang-format-14)
  else
    command -v cmake >/dev/null 2>&1 || missing+=(cmake)
    command -v ninja >/dev/null 2>&1 || missing+=(ninja-build)
    command -v g++ >/dev/null 2>&1 || missing+=(g++)
    command -v make >/dev/null 2>&1 || missing+=(make)
  fi
  if [ "${1:-}" = tests ]; then
    [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null || {
      echo "apt-get could not install: ${missing[*]}" >&2
      return 1
    }
  else
    echo "Missing build tools: ${missing[*]}" >&2
    echo "Install them first, for example: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}
