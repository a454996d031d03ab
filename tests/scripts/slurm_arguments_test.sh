#!/usr/bin/env bash
# The farm script's checks of --frames and --chunk, without Slurm: each case is a dry run
# that must be refused with its line (exit 2) or pass (exit 0).
#   slurm_arguments_test.sh BOXWANDER_TOOL SLURM_RENDER_SCRIPT
set -uo pipefail
tool=$1
farm=$2

failures=0
# frames | chunk | expected exit | text expected on stderr (empty: none)
while IFS='|' read -r frames chunk status says; do
  err=$("$farm" --frames "$frames" --chunk "$chunk" --tool "$tool" --dry-run \
    -- in.png -o 'out.#.png' --path 'M 0 0 L 9 9' 2>&1 >/dev/null)
  got=$?
  if [[ $got != "$status" || ($says != "" && $err != *"$says"*) ]]; then
    echo "FAIL: --frames $frames --chunk $chunk: exit $got, expected $status with '$says'" >&2
    echo "  stderr: $err" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
0-9|1|0|
1001-1240|10|0|
2147483600-2147483647|10|0|
0-1000|1|0|
-3-4|1|2|whole numbers from 0
5--3|1|2|whole numbers from 0
0-2147483648|100000000|2|frame 2147483648 is beyond the last frame the tool renders
99999999999999999999|1|2|frame 99999999999999999999 is beyond
0-1001|1|2|needs 1002 array tasks; Slurm takes at most 1001 (MaxArraySize): give a larger --chunk (at least 2)
0-9|99999999999999999999|2|--chunk: expected a whole number
CASES
exit $((failures > 0))
