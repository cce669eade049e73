# Sourced by the benchmark scripts: builds the targets named (unless
# NO_BUILD is set) in BUILD_DIR, or in the release preset's tree when it
# is not given, with the benchmark tools on.
build_tools() {
  [[ -z ${NO_BUILD:-} ]] || return 0
  if [[ -z ${BUILD_DIR:-} ]]; then
    (cd "$root" && cmake --preset release -DLSTCHK_BENCH=ON >/dev/null)
  else
    cmake -B "$build" -DLSTCHK_BENCH=ON >/dev/null
  fi
  cmake --build "$build" --target "$@" >/dev/null
}
