#!/bin/sh
# Memory and time of `boxwander render` on a 3840 x 2160 half-float EXR plate, against
# `oiiotool` copying the same file with the same compression in the same run: peak RSS and
# wall time of each (/usr/bin/time -v), best of three, and their ratios.
#
#   bench/plate_4k.sh [BUILD_DIR] [COMPRESSION]    # default build/release, zip
set -eu
build=${1:-build/release}
compression=${2:-zip}
tool=$build/cli/boxwander
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A plate with grain, so that it compresses as a real one does, and HDR values above 1.
oiiotool --pattern fill:topleft=0.1,0.2,0.3,1:topright=2,0.5,0.1,1:bottomleft=0.5,0.5,4,1:bottomright=0.2,0.9,0.3,1 \
  3840x2160 4 --pattern noise:type=gaussian:mean=0:stddev=0.05 3840x2160 4 --add \
  -d half --compression "$compression" -o "$work/plate.exr"

# Peak RSS in KiB and wall seconds of "$@", best of three: the least of each, as other
# work on the machine only adds.
best() {
  for _ in 1 2 3; do
    /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt" >>"$work/rss.txt"
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
      awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }' >>"$work/wall.txt"
  done
  echo "$(sort -n "$work/rss.txt" | head -1) $(sort -g "$work/wall.txt" | head -1)"
  rm -f "$work/rss.txt" "$work/wall.txt"
}

set -- $(best oiiotool "$work/plate.exr" -o "$work/copy.exr")
copy_rss=$1 copy_wall=$2
set -- $(best "$tool" render "$work/plate.exr" -o "$work/out.exr" \
  --path "M 200 300 C 1200 100 2400 2000 3600 1800" --max-width 60 --time 50 --on-original \
  --jobs 1 --progress none)
render_rss=$1 render_wall=$2

printf '%-22s %10s %9s\n' "" "peak MiB" "seconds"
printf '%-22s %10.1f %9.2f\n' "oiiotool copy" "$(echo "$copy_rss / 1024" | bc -l)" "$copy_wall"
printf '%-22s %10.1f %9.2f\n' "boxwander render" "$(echo "$render_rss / 1024" | bc -l)" "$render_wall"
printf 'ratio: memory %.2f (goal <= 1.3), time %.2f (goal <= 1.2)\n' \
  "$(echo "$render_rss / $copy_rss" | bc -l)" "$(echo "$render_wall / $copy_wall" | bc -l)"
