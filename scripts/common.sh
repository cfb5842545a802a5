# Shared by scripts/run and scripts/test: install what is missing, configure, build.
# Sourced, not run.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# tempex_build <build-dir> [cmake options...]
tempex_build() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}
