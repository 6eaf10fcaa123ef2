# Shared helpers of the benchmark scripts (sourced).

# stats N... : "median min max" of the numbers (DIGITS decimals, default 1).
stats() {
  printf '%s\n' "$@" | sort -g | awk -v d="${DIGITS:-1}" '{ a[NR] = $1 }
    END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
          f = "%." d "f %." d "f %." d "f\n"; printf f, m, a[1], a[NR] }'
}

# shown N... : "median (min–max)" of the numbers, for reports.
shown() { stats "$@" | awk '{ printf "%s (%s–%s)", $1, $2, $3 }'; }

# median N... : the median alone.
median() { stats "$@" | awk '{ print $1 }'; }

# ratio A B : A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# elapsed_ms COMMAND... : runs the command (its output dropped) and prints
# its wall time in milliseconds, process start and end included; fails when
# the command fails.
elapsed_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null || return 1
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }'
}

# to_windows PATH : the Wine path of a host path (drive Z:).
to_windows() { echo "Z:${1//\//\\}"; }

# free_display : prints a free X display number.
free_display() {
  local n
  for n in $(seq 151 199); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then echo "$n"; return 0; fi
  done
  return 1
}

# paired A_ARRAY_NAME B_ARRAY_NAME : the per-round ratios A[i] / B[i], one per
# line (rounds run back to back, so a slow spell of the machine hits both).
paired() {
  local -n a=$1 b=$2
  local i
  for i in "${!a[@]}"; do awk -v x="${a[$i]}" -v y="${b[$i]}" 'BEGIN { printf "%.3f\n", x / y }'; done
}

# frame_window FILE... : the largest window (bytes) any of the files asks its
# decoder to keep, as `zstd -lv` reads it from the frame header; 0 for files
# that are no zstd frames (payloads carried as they are).
frame_window() {
  local f w max=0
  for f in "$@"; do
    w=$(zstd -lv "$f" 2>/dev/null | sed -n 's/.*Window Size:.*(\([0-9]*\) B).*/\1/p') || w=0
    [ "${w:-0}" -gt "$max" ] && max=$w
  done
  echo "$max"
}
