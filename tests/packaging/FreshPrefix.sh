# Sourced by the install checks: installs BUILD_DIR ($build) into a fresh
# prefix ($prefix, gone at exit) and gives them `fail`, which counts in $failures.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null
