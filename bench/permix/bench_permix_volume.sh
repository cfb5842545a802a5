#!/usr/bin/env bash
# Grants an account on 10 000 files in a folder tree on a fresh NTFS image, with
# the backup on (the default) and with --no-backup, and compares, in one run, with
# bare getxattr + setxattr on the same files (the floor that FUSE and ntfs-3g set).
# Needs root and /dev/fuse; runs in a private mount namespace, so the image is never
# visible outside and is unmounted at the end. The backups go to the work folder.
#
#   bench/permix/bench_permix_volume.sh [build-dir] [rounds]
#
# Prints files per second for each and their ratios to the floor, from the median
# and from the best of the rounds (on a busy machine the best is the steadier).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
permix=$build/src/permix/permix
floor=$build/bench/permix/permix_xattr_floor
for tool in "$permix" "$floor" /usr/sbin/mkntfs /usr/bin/ntfs-3g; do
  [ -x "$tool" ] || { echo "missing $tool (build with -DTEMPEX_BENCH=ON; Debian package ntfs-3g)" >&2; exit 2; }
done
[ "$(id -u)" -eq 0 ] || { echo "needs root to mount the image" >&2; exit 2; }

if [ -z "${PERMIX_BENCH_INSIDE:-}" ]; then
  exec env PERMIX_BENCH_INSIDE=1 unshare --mount --propagation private "$0" "$build" "$rounds"
fi

work=$(mktemp -d /tmp/permix-bench-XXXXXX)
mnt=$work/mnt
mkdir "$mnt"
daemon=""

# ntfs-3g stays in the foreground as our child, so its end can be awaited before
# the image is mounted again or removed.
mount_volume() {
  ntfs-3g -o permissions,no_detach "$work/volume.img" "$mnt" >/dev/null 2>&1 &
  daemon=$!
  for _ in $(seq 200); do
    mountpoint -q "$mnt" && return 0
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.1
  done
  echo "ntfs-3g did not mount the image" >&2
  return 1
}

unmount_volume() {
  umount -l "$mnt" 2>/dev/null || true
  if [ -n "$daemon" ]; then
    for _ in $(seq 200); do
      kill -0 "$daemon" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$daemon" 2>/dev/null && kill -KILL "$daemon"
    wait "$daemon" 2>/dev/null || true
    daemon=""
  fi
}

cleanup() {
  cd /
  unmount_volume
  rm -rf "$work"
}
trap cleanup EXIT

truncate -s 256M "$work/volume.img"
mkntfs -F -q -Q "$work/volume.img" >/dev/null 2>&1
mount_volume
mkdir "$mnt/.NTFS-3G"
printf 'daemon::S-1-5-21-3141592653-589793238-462643383-1001\n:daemon:S-1-5-21-3141592653-589793238-462643383-1101\n' \
  > "$mnt/.NTFS-3G/UserMapping"
unmount_volume
mount_volume

echo "creating 100 folders of 100 files ..."
/usr/bin/python3 - "$mnt/tree" <<'PY'
import os, sys
root = sys.argv[1]
os.mkdir(root)
for d in range(100):
    folder = os.path.join(root, "d%03d" % d)
    os.mkdir(folder)
    for f in range(100):
        open(os.path.join(folder, "f%03d.txt" % f), "w").close()
PY
find "$mnt/tree" -type f > "$work/files.txt"
count=$(wc -l < "$work/files.txt")

export XDG_STATE_HOME=$work/state

# Runs permix with the given options and prints its seconds.
time_permix() {
  local start end printed
  start=$(date +%s%N)
  "$permix" "$@" -s -f R daemon 'tree/*' > "$work/permix.out"
  end=$(date +%s%N)
  printed=$(grep -c $'\r$' "$work/permix.out" || true)
  [ "$printed" -eq "$count" ] || { echo "permix changed $printed of $count files" >&2; head "$work/permix.out" >&2; exit 1; }
  echo "$(( (end - start) / 1000 ))e-6"
}

cd "$mnt"
backup_times=()
bare_times=()
floor_times=()
for ((round = 1; round <= rounds; round++)); do
  read -r done seconds < <("$floor" < "$work/files.txt")
  [ "$done" -eq "$count" ] || { echo "floor did $done of $count files" >&2; exit 1; }
  floor_times+=("$seconds")
  backup_times+=("$(time_permix)")
  grep -q '^Backup: ' "$work/permix.out" || { echo "permix wrote no backup" >&2; exit 1; }
  bare_times+=("$(time_permix --no-backup)")
done
records=$(grep -vc '^#' "$(ls -t "$XDG_STATE_HOME"/permix/*.txt | head -n 1)")
[ "$records" -eq "$count" ] || { echo "the backup holds $records of $count records" >&2; exit 1; }
cd /

/usr/bin/python3 - "$count" "${floor_times[*]}" "${backup_times[*]}" "${bare_times[*]}" <<'PY'
import statistics, sys
count = int(sys.argv[1])
times = [[float(t) for t in arg.split()] for arg in sys.argv[2:5]]
print(f"files: {count}, rounds: {len(times[0])}")
print(f"{'':32} {'median':>17} {'best':>17}")
names = ["floor (getxattr+setxattr)", "permix -s -f R daemon", "permix --no-backup ..."]
for name, runs in zip(names, times):
    median, best = statistics.median(runs), min(runs)
    print(f"{name:32} {count / median:8.0f} files/s {count / best:8.0f} files/s")
for name, runs in zip(["ratio to the floor, backup on", "ratio to the floor, no backup"], times[1:]):
    print(f"{name:32} {statistics.median(times[0]) / statistics.median(runs):17.2f}"
          f" {min(times[0]) / min(runs):17.2f}")
PY
