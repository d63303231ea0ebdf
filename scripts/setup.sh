# Sourced by zelvarin.sh and test.sh: makes sure the Debian packages in scripts/packages.txt
# are installed, and sets ZELVARIN_ROOT, ZELVARIN_JOBS and ZELVARIN_CMAKE_FLAGS.
# As root the missing packages are installed; otherwise the one command to run is printed and
# the calling script ends with a non-zero code.

ZELVARIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

zelvarin_missing=()
while IFS= read -r zelvarin_package || [ -n "$zelvarin_package" ]; do
  zelvarin_package="${zelvarin_package%%#*}"
  zelvarin_package="$(echo "$zelvarin_package" | tr -d '[:space:]')"
  [ -z "$zelvarin_package" ] && continue
  if ! dpkg-query -W -f='${Status}' "$zelvarin_package" 2>/dev/null | grep -q "install ok installed"; then
    zelvarin_missing+=("$zelvarin_package")
  fi
done < "$ZELVARIN_ROOT/scripts/packages.txt"

if [ "${#zelvarin_missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${zelvarin_missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update >&2
    apt-get install -y "${zelvarin_missing[@]}" >&2
  else
    echo "Some packages Zelvarin needs are missing. Install them with:" >&2
    echo "sudo apt-get install ${zelvarin_missing[*]}" >&2
    exit 1
  fi
fi
unset zelvarin_missing zelvarin_package

# Build jobs: one per core, as far as memory allows one GiB each (the largest compiles, links
# and clang-tidy runs stay under half of that). ZELVARIN_JOBS set beforehand is kept, so a
# shared machine can be asked for less.
if [ -z "${ZELVARIN_JOBS:-}" ]; then
  zelvarin_cores="$(nproc 2>/dev/null || echo 2)"
  zelvarin_memory_gib="$(awk '/^MemTotal:/ { print int($2 / 1048576) }' /proc/meminfo 2>/dev/null)"
  ZELVARIN_JOBS="$zelvarin_cores"
  if [ -n "$zelvarin_memory_gib" ] && [ "$zelvarin_memory_gib" -lt "$ZELVARIN_JOBS" ]; then
    ZELVARIN_JOBS="$zelvarin_memory_gib"
  fi
  [ "$ZELVARIN_JOBS" -lt 1 ] && ZELVARIN_JOBS=1
  unset zelvarin_cores zelvarin_memory_gib
fi

# The window front end is always built (stated, so an older build folder configured without it
# picks it up again); clang-tidy's test takes the same number of jobs as the build.
ZELVARIN_CMAKE_FLAGS=(-DZELVARIN_BUILD_SDL=ON -DZELVARIN_TIDY_JOBS="$ZELVARIN_JOBS")
