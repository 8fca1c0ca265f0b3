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

# OLD_BIN: a Release build of the repository's COMMIT (any name git knows), from its files
# alone (git archive into WORK/old-SHA), built once and kept there for later runs.
build_old_quillet() {
  local sha dir
  sha=$(git -C "$root" rev-parse --short "$1^{commit}") || { echo "no commit $1" >&2; exit 1; }
  dir="$WORK/old-$sha"
  OLD_BIN="$dir/build/quillet"
  if [[ ! -x $OLD_BIN ]]; then
    echo "building quillet $sha (Release) in $dir" >&2
    rm -rf "$dir"
    mkdir -p "$dir"
    git -C "$root" archive "$sha" | tar -x -C "$dir"
    cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DQUILLET_BENCH=OFF -DQUILLET_TESTS=OFF >/dev/null
    cmake --build "$dir/build" -j"$(nproc)" --target quillet >/dev/null
  fi
  [[ -x $OLD_BIN ]] || { echo "no quillet program at $OLD_BIN" >&2; exit 1; }
  export OLD_BIN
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
