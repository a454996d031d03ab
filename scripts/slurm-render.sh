#!/usr/bin/env bash
# Renders a frame range on a Slurm cluster: one array task per chunk of frames, each task
# running `boxwander render --frames A-B --jobs <its CPUs>` on the same arguments.
#
#   scripts/slurm-render.sh --frames 0-239 --chunk 10 --cpus 8 -- \
#       shot.####.exr -o out/shot.####.exr --path @mask.####.json --time 0@0,100@239
#
# Everything after "--" is passed to `boxwander render` as it is (input, -o, --path, the
# controls); give neither --frames nor --jobs there. Paths must be the same on every node
# (a shared filesystem), and so must the tool's. The whole range is checked here with
# `boxwander render --check` before anything is submitted, so that a bad argument fails
# once, not in every task; the check's frame size gives each task's memory request.
set -euo pipefail

usage() {
  cat <<'USAGE'
Usage: slurm-render.sh --frames A-B [options] -- RENDER-ARGUMENTS...

  --frames A-B        the frames of the whole job (required)
  --chunk N           frames per array task (default: the frames split into --tasks)
  --tasks N           number of array tasks when --chunk is not given (default 4)
  --cpus N            CPUs per task, rendered side by side with --jobs N (default 1)
  --mem-per-task SIZE memory each task asks for, as sbatch --mem takes it (4096, 6G);
                      default: estimated from the frame size, depth and --cpus
  --max-running N     at most N tasks run at once (Slurm's array limit %N)
  --tool PATH         the boxwander executable (default: boxwander on PATH)
  --log-dir DIR       one log per task, boxwander-JOB_TASK.log (default: slurm-logs)
  --sbatch-arg ARG    passed on to sbatch, e.g. --sbatch-arg=--partition=render (repeatable)
  --wait              wait for every task; exit non-zero when one failed
  --dry-run           check and write the task script, print the sbatch line and the
                      script, submit nothing
USAGE
}

frames="" chunk="" tasks=4 cpus=1 tool="" log_dir="slurm-logs" wait=0 dry_run=0 mem=""
max_running=""
sbatch_args=()
while (($#)); do
  case "$1" in
    --frames) frames=$2; shift 2 ;;
    --frames=*) frames=${1#*=}; shift ;;
    --chunk) chunk=$2; shift 2 ;;
    --chunk=*) chunk=${1#*=}; shift ;;
    --tasks) tasks=$2; shift 2 ;;
    --tasks=*) tasks=${1#*=}; shift ;;
    --cpus) cpus=$2; shift 2 ;;
    --cpus=*) cpus=${1#*=}; shift ;;
    --mem-per-task) mem=$2; shift 2 ;;
    --mem-per-task=*) mem=${1#*=}; shift ;;
    --max-running) max_running=$2; shift 2 ;;
    --max-running=*) max_running=${1#*=}; shift ;;
    --tool) tool=$2; shift 2 ;;
    --tool=*) tool=${1#*=}; shift ;;
    --log-dir) log_dir=$2; shift 2 ;;
    --log-dir=*) log_dir=${1#*=}; shift ;;
    --sbatch-arg) sbatch_args+=("$2"); shift 2 ;;
    --sbatch-arg=*) sbatch_args+=("${1#*=}"); shift ;;
    --wait) wait=1; shift ;;
    --dry-run) dry_run=1; shift ;;
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    *) echo "slurm-render.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
render_args=("$@")

fail() { echo "slurm-render.sh: $*" >&2; exit 2; }
[[ $frames =~ ^([0-9]+)(-([0-9]+))?$ ]] ||
  fail "--frames: expected A-B or A, whole numbers from 0, found '$frames'"
# The tool's frame numbers are 32-bit; compared as digits first, so that no number wraps in
# the shell's arithmetic.
max_frame=2147483647
given_first=${BASH_REMATCH[1]} given_last=${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}
for f in "$given_first" "$given_last"; do
  while [[ $f == 0?* ]]; do f=${f#0}; done
  if ((${#f} > ${#max_frame})) || { ((${#f} == ${#max_frame})) && [[ $f > $max_frame ]]; }; then
    fail "--frames: frame $f is beyond the last frame the tool renders, $max_frame"
  fi
done
first=$((10#$given_first))
last=$((10#$given_last))
((first <= last)) || fail "--frames: $first is after $last"
# Each task renders with --jobs <its CPUs>, which the tool takes up to 256.
[[ $cpus =~ ^[1-9][0-9]{0,2}$ ]] && ((cpus <= 256)) ||
  fail "--cpus: expected a whole number from 1 to 256, found '$cpus'"
[[ -z $mem || $mem =~ ^[1-9][0-9]{0,9}[KMGT]?$ ]] ||
  fail "--mem-per-task: expected a size such as 4096 (megabytes) or 6G, found '$mem'"
[[ -z $max_running || $max_running =~ ^[1-9][0-9]{0,9}$ ]] ||
  fail "--max-running: expected a whole number from 1, found '$max_running'"
((${#render_args[@]})) || fail "no render arguments after '--'"
for a in "${render_args[@]}"; do
  case "$a" in
    --frames|--frames=*|--jobs|--jobs=*) fail "'$a' is set per task; leave it out" ;;
  esac
done
count=$((last - first + 1))
if [[ -z $chunk ]]; then
  [[ $tasks =~ ^[1-9][0-9]{0,9}$ ]] || fail "--tasks: expected a whole number from 1, found '$tasks'"
  chunk=$(((count + tasks - 1) / tasks))
fi
[[ $chunk =~ ^[1-9][0-9]{0,9}$ ]] || fail "--chunk: expected a whole number from 1, found '$chunk'"
array_size=$(((count + chunk - 1) / chunk))
# Slurm numbers array tasks 0..MaxArraySize-1 (1001 unless slurm.conf says otherwise); the
# frames themselves never reach Slurm, each task computes its own from its index.
max_array_size=$(timeout 5 scontrol show config 2>/dev/null |
  sed -n 's/^MaxArraySize *= *\([0-9][0-9]*\).*/\1/p') || true
max_array_size=${max_array_size:-1001}
if ((array_size > max_array_size)); then
  fail "--frames $first-$last in chunks of $chunk needs $array_size array tasks; Slurm takes" \
    "at most $max_array_size (MaxArraySize): give a larger --chunk (at least" \
    "$(((count + max_array_size - 1) / max_array_size)))"
fi

if [[ -z $tool ]]; then
  tool=$(command -v boxwander) || fail "no boxwander on PATH; give --tool PATH"
fi
[[ -x $tool ]] || fail "--tool: '$tool' is not an executable"
tool=$(readlink -f "$tool")

# Everything the tasks will read and write, checked once here.
check_status=0
checked=$("$tool" render "${render_args[@]}" --frames "$first-$last" --check) || check_status=$?
if ((check_status != 0)); then
  echo "slurm-render.sh: boxwander render --check refused the job (status $check_status);" \
    "nothing was submitted" >&2
  exit "$check_status"
fi
echo "slurm-render.sh: $checked" >&2

# Each task's memory: a process per CPU (and the parent that hands them frames), each
# holding the tool and its libraries and a few frame-sized buffers, with a quarter more
# for what the estimate misses.
if [[ -z $mem ]]; then
  [[ $checked =~ \(([0-9]+)\ x\ ([0-9]+),\ ([^\)]+)\)$ ]] ||
    fail "cannot read the frame size from '$checked'; give --mem-per-task"
  width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} depth=${BASH_REMATCH[3]}
  case "$depth" in
    8-bit) sample_bytes=1 ;;
    16-bit) sample_bytes=2 ;;
    *) sample_bytes=4 ;;
  esac
  base_mb=160 frame_buffers=6
  workers=$((cpus < chunk ? cpus : chunk))
  processes=$((workers > 1 ? workers + 1 : 1))
  frame_mb=$(((width * height * 4 * sample_bytes * frame_buffers + 1048575) / 1048576))
  mem=$((((processes * base_mb + workers * frame_mb) * 5 + 3) / 4))M
fi

# The task script: its frames from the array index, the tool's own stop and exit status
# passed on to Slurm (a stopped task exits 130/143, a failed frame non-zero).
quoted_args=$(printf ' %q' "${render_args[@]}")
script="#!/usr/bin/env bash
set -euo pipefail
a=\$(($first + SLURM_ARRAY_TASK_ID * $chunk))
b=\$((a + $chunk - 1))
if ((b > $last)); then b=$last; fi
cpus=\${SLURM_CPUS_PER_TASK:-$cpus}
echo \"boxwander task \$SLURM_ARRAY_TASK_ID on \$(hostname): frames \$a-\$b with \$cpus CPUs\"
exec $(printf '%q' "$tool") render$quoted_args --frames \"\$a-\$b\" --jobs \"\$cpus\" --progress lines
"

# Beside the logs, so that the printed sbatch line can be run again as it stands.
mkdir -p "$log_dir"
log_dir=$(realpath -- "$log_dir")
task_script=$(mktemp "$log_dir/boxwander-task-XXXXXX.sh")
printf '%s' "$script" >"$task_script"
chmod a+rx "$task_script"

array="0-$((array_size - 1))${max_running:+%$max_running}"
command=(sbatch --parsable --job-name=boxwander --array="$array" --ntasks=1
  --cpus-per-task="$cpus" --mem="$mem" --chdir="$PWD"
  --output="$log_dir/boxwander-%A_%a.log")
((wait)) && command+=(--wait)
command+=("${sbatch_args[@]}" "$task_script")
line=$(printf '%q ' "${command[@]}")
line=${line% }

if ((dry_run)); then
  printf '%s\n%s' "$line" "$script"
  exit 0
fi
echo "slurm-render.sh: frames $first-$last in $array_size tasks of up to $chunk frames," \
  "$cpus CPUs and --mem=$mem each; logs in $log_dir" >&2
echo "slurm-render.sh: submitting (the same line submits the job again):" >&2
echo "$line" >&2
"${command[@]}"
