#!/usr/bin/env bash
# Installs what is missing, builds the main program (optimised, no
# sanitizers, no tests or benchmarks) and starts it from its program folder.
#
#   bash scripts/run.sh [program arguments]
#   bash scripts/run.sh --simulate
#
# --simulate tries the whole program without an instrument: the program runs
# from a program folder of its own, $XDG_DATA_HOME/QV74xx/simulate (else
# ~/.local/share/QV74xx/simulate), holding a MapCfg.ini for two simulated
# cases (tools/qv_case_sim on 127.0.0.2 and 127.0.0.3), which are started
# beside it once it runs and stopped when it ends; a start that the running
# program refuses starts no cases. The folder stays from one
# start to the next: the projects, channel settings and exports the program
# keeps there are the user's. Its settings file serves the calibrator link,
# so that 控制 > Kelvane reaches the calibrator.
#
# QV_BIN=folder runs the program already built in that folder (with its
# settings files, qv_case_sim and Kelvane) instead of installing and building.
# The build also makes the simulators the demos of tools/README.md start,
# and the example remote client of the README.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

simulate=0
if [ "${1:-}" = "--simulate" ]; then
  simulate=1
  shift
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "QV74xx is a desktop program: start it from a desktop session (no DISPLAY is set)." >&2
  exit 1
fi

if [ -n "${QV_BIN:-}" ]; then
  bin=$(cd "$QV_BIN" && pwd)
else
  bash scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null
  cmake --build build -j "$(nproc)" --target QV74xx Kelvane QVMat32 qv_case_sim qv_generator_sim qv_remote_client stage_data
  bin=$root/build/bin
fi
if [ "$simulate" -eq 0 ]; then
  exec "$bin/QV74xx" "$@"
fi

# The program folder is the folder of the running program file, so the
# folder gets its own programs and libraries, refreshed at every start
# (linked where the file system allows: the programs never write them), and
# the default settings files when they are missing (the program writes them).
folder=${XDG_DATA_HOME:-$HOME/.local/share}/QV74xx/simulate
mkdir -p "$folder"
for file in "$bin/QV74xx" "$bin/Kelvane" "$bin"/*.so; do
  [ -e "$file" ] || continue
  ln -fL "$file" "$folder/" 2>/dev/null || cp -fL "$file" "$folder/"
done
for name in "$root"/data/*; do
  name=$(basename "$name")
  if [ ! -e "$folder/$name" ] && [ -e "$bin/$name" ]; then
    cp "$bin/$name" "$folder/"
  fi
done
if [ ! -e "$folder/MapCfg.ini" ]; then
  printf '[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=1\r\n' >"$folder/MapCfg.ini"
fi
# A third address for the case of the calibrator demo (tools/README.md),
# which joins the two simulated ones as case 3.
if ! LC_ALL=C grep -q '^\[127\.0\.0\.4\]' "$folder/MapCfg.ini"; then
  printf '[127.0.0.4]\r\nMapID=2\r\n' >>"$folder/MapCfg.ini"
fi
# The calibrator link is off by default (any local process could connect to
# it); here the calibrator is part of the trial.
settings=$folder/QV7416.INI
if [ -e "$settings" ]; then
  if LC_ALL=C grep -q '^ProgrammedStrain=' "$settings"; then
    LC_ALL=C sed -i 's/^ProgrammedStrain=[^\r]*/ProgrammedStrain=1/' "$settings"
  else
    LC_ALL=C sed -i 's/^\[System\]\r\?$/&\nProgrammedStrain=1\r/' "$settings"
  fi
fi

cases=()
program=
stop_cases() {
  for pid in "${cases[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap stop_cases EXIT
# The program runs in the background, so a Ctrl-C or a hang-up reaches it
# through the script.
end_program() {
  [ -n "$program" ] && kill -TERM "$program" 2>/dev/null || true
}
trap end_program INT TERM HUP

# The program holds its single-instance lock (a write flock) once it runs;
# a second start that the lock refuses only shows its message and ends.
holds_instance_lock() {
  grep -qE "^[0-9]+: +FLOCK +ADVISORY +WRITE +$1 " /proc/locks
}

echo "Program folder: $folder (kept from one start to the next: projects, channel settings, exports)"
"$folder/QV74xx" "$@" &
program=$!
while kill -0 "$program" 2>/dev/null && ! holds_instance_lock "$program"; do
  sleep 0.2
done
if holds_instance_lock "$program"; then
  # The cases keep trying to connect until the program listens, and stream
  # at the sampling frequency the program sets. Their readings swing about
  # zero, as an unloaded bridge does, so that the channels balance.
  sine=(--sine-period 100 --sine-amplitude 4000)
  "$bin/qv_case_sim" --local 127.0.0.2 --case 0 --modules 8 "${sine[@]}" &
  cases+=($!)
  "$bin/qv_case_sim" --local 127.0.0.3 --case 1 --modules 4 "${sine[@]}" &
  cases+=($!)
  echo "Two simulated cases (127.0.0.2: 8 modules, 127.0.0.3: 4 modules) connect to the program;"
  echo "Find them with the menu 控制 > 检测机箱 (also in the tool bar)."
else
  echo "QV74xx did not start here (another one runs): no simulated cases were started." >&2
fi
status=0
wait "$program" || status=$?
# A signal the script passed on interrupts the wait, not the program's end.
while kill -0 "$program" 2>/dev/null; do
  status=0
  wait "$program" || status=$?
done
exit "$status"
