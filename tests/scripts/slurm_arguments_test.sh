#!/usr/bin/env bash
# The farm script without Slurm, as dry runs: its checks of --frames, --chunk and its own
# options (each refused with its line, exit 2, or passed), the render check before anything
# is submitted, and the task script and sbatch line it writes.
#   slurm_arguments_test.sh BOXWANDER_TOOL SLURM_RENDER_SCRIPT
# Exit 77 (skipped) without oiiotool, which makes the test's picture.
set -uo pipefail
tool=$(readlink -f "$1")
farm=$(readlink -f "$2")
command -v oiiotool >/dev/null || { echo "SKIP: oiiotool is missing" >&2; exit 77; }

work=$(mktemp -d /tmp/boxwander-farm-args.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
oiiotool --pattern checker:width=8:height=8 64x48 4 -d uint16 -o in.png || exit 1

failures=0
failed() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# frames | chunk | expected exit | text expected on stderr (empty: none)
while IFS='|' read -r frames chunk status says; do
  err=$("$farm" --frames "$frames" --chunk "$chunk" --tool "$tool" --log-dir logs --dry-run \
    -- in.png -o 'out.#.png' --path 'M 0 0 L 9 9' 2>&1 >/dev/null)
  got=$?
  if [[ $got != "$status" || ($says != "" && $err != *"$says"*) ]]; then
    failed "--frames $frames --chunk $chunk: exit $got, expected $status with '$says'"
    echo "  stderr: $err" >&2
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

# options | expected exit | in the sbatch line (or on stderr when refused)
while IFS='|' read -r options status says; do
  rm -rf logs
  read -ra extra <<<"$options"
  out=$("$farm" --frames 0-9 --tasks 5 --tool "$tool" --log-dir logs --dry-run "${extra[@]}" \
    -- in.png -o 'out.#.png' --path 'M 0 0 L 9 9' 2>"$work/err")
  got=$?
  line=$(head -n 1 <<<"$out")
  if ((status != 0)); then
    [[ $got == "$status" && $(<"$work/err") == *"$says"* ]] ||
      failed "$options: exit $got, expected $status with '$says' (stderr: $(<"$work/err"))"
    continue
  fi
  [[ $got == 0 && " $line " == *" $says "* ]] ||
    failed "$options: exit $got, expected '$says' in the sbatch line '$line'"
done <<'CASES'
|0|--array=0-4
--max-running 2|0|--array=0-4%2
--mem-per-task 6G|0|--mem=6G
--mem-per-task=3000|0|--mem=3000
--cpus 2|0|--cpus-per-task=2
--max-running 0|2|--max-running: expected a whole number from 1
--mem-per-task 6GB|2|--mem-per-task: expected a size such as 4096 (megabytes) or 6G
--cpus 0|2|--cpus: expected a whole number from 1 to 256
--cpus 257|2|--cpus: expected a whole number from 1 to 256
CASES

# The estimate: one process per CPU and the parent, each the tool and six frame-sized
# buffers (64 x 48 pixels, four 16-bit samples), a quarter more on top.
for cpus in 1 4; do
  line=$("$farm" --frames 0-9 --tasks 2 --cpus "$cpus" --tool "$tool" --log-dir logs --dry-run \
    -- in.png -o 'out.#.png' --path 'M 0 0 L 9 9' 2>/dev/null | head -n 1)
  processes=$((cpus > 1 ? cpus + 1 : 1))
  frame_mb=$(((64 * 48 * 4 * 2 * 6 + 1048575) / 1048576))
  expected=$((((processes * 160 + cpus * frame_mb) * 5 + 3) / 4))M
  [[ " $line " == *" --mem=$expected "* ]] ||
    failed "--cpus $cpus: expected --mem=$expected in '$line'"
done

# The line names the task script it wrote beside the logs: the script printed, as a file.
rm -rf logs
out=$("$farm" --frames 0-9 --tasks 2 --tool "$tool" --log-dir logs --dry-run \
  -- in.png -o 'out.#.png' --path 'M 0 0 L 9 9' 2>/dev/null)
task_script=${out%%$'\n'*}
task_script=${task_script##* }
[[ $task_script == "$work/logs/boxwander-task-"*.sh && -f $task_script ]] ||
  failed "the sbatch line does not end with a task script in $work/logs: '$task_script'"
[[ -f $task_script && $(<"$task_script") == "$(tail -n +2 <<<"$out")" ]] ||
  failed "the task script $task_script is not the script printed"

# A job the render would refuse is refused before anything is written or submitted, with
# the tool's own line and status.
rm -rf logs
while IFS='|' read -r path output status says; do
  err=$("$farm" --frames 0-9 --tasks 2 --tool "$tool" --log-dir logs --dry-run \
    -- in.png -o "$output" --path "$path" 2>&1 >/dev/null)
  got=$?
  [[ $got == "$status" && $err == *"boxwander: $says"* && $err == *"nothing was submitted"* ]] ||
    failed "--path $path -o $output: exit $got, expected $status with '$says' (stderr: $err)"
  [[ ! -e logs && ! -e out ]] || failed "--path $path -o $output: wrote $(ls -d logs out 2>/dev/null)"
done <<'CASES'
@roto.####.json|out/f.#.png|2|--path: roto.0000.json: cannot open the file
M 0 0 L 9 9|in.png/f.#.png|2|-o/--output in.png/f.0.png: in.png is not a folder
CASES
exit $((failures > 0))
