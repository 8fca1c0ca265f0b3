# Helpers the benchmark scripts share; sourced, not run. The caller sets `root` (the
# repository) and `WORK` (its scratch folder).

# RUNSTAT: bench/runstat.c built into WORK, which starts a process and reports its wall time,
# CPU time and peak memory.
build_runstat() {
  RUNSTAT="$WORK/runstat"
  if [[ ! -x $RUNSTAT || $root/bench/runstat.c -nt $RUNSTAT ]]; then
    cc -O2 -o "$RUNSTAT" "$root/bench/runstat.c" || { echo "cannot build bench/runstat.c" >&2; exit 1; }
  fi
}

# QUILLET_BIN: the program in QUILLET, or a Release build of this repository.
build_quillet() {
  if [[ -n ${QUILLET:-} ]]; then
    QUILLET_BIN=$(realpath "$QUILLET")
  else
    local dir="$root/build-bench-compare"
    echo "building quillet (Release) in $dir" >&2
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUILLET_BENCH=OFF >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target quillet >/dev/null
    QUILLET_BIN="$dir/quillet"
  fi
  [[ -x $QUILLET_BIN ]] || { echo "no quillet program at $QUILLET_BIN" >&2; exit 1; }
  export QUILLET_BIN
}

# "wall_s cpu_s peak_kib status" of the fastest of REPS runs of a command, each allowed
# LIMIT seconds; standard error goes to WORK/errors.log.
fastest_run() {
  local reps=$1 rep best="" line
  shift
  for ((rep = 0; rep < reps; rep++)); do
    line=$("$RUNSTAT" "$LIMIT" /dev/null "$@" 2>>"$WORK/errors.log" </dev/null)
    if [[ -z $best ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
  done
  echo "$best"
}

# Scratch folders under WORK, runstat and the program to measure.
build_tools() {
  mkdir -p "$WORK/inputs" "$WORK/config" "$WORK/run"
  chmod 700 "$WORK/run"
  build_runstat
  build_quillet
  # Defaults for every setting, and a private lock, so that nothing of the user's counts.
  export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run"
}
