#!/usr/bin/env bash
# Runs the test suite of a build while processes named like the mail
# clients run for this user, as on a desktop where they are open: no test may
# depend on what runs on the machine.
#
#   tests/run_with_client_processes.sh BUILD-DIR [CTEST-ARGS...]
set -euo pipefail
build="${1:?usage: $0 BUILD-DIR [CTEST-ARGS...]}"
shift
names=(thunderbird evolution-source-registry evolution kmail claws-mail)
folder="$(mktemp -d)"
pids=()
stop() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$folder"
}
trap stop EXIT
sleeper="$(command -v sleep)"
for name in "${names[@]}"; do
  # A copy under the client's name: the kernel names the process after the
  # file it runs, and the executable's name is the client's too.
  cp "$sleeper" "$folder/$name"
  (exec -a "$name" "$folder/$name" 3600) &
  pids+=($!)
done
# Each one runs under its name before the tests start.
for i in "${!names[@]}"; do
  for ((try = 0; try < 100; try++)); do
    [ "$(cat "/proc/${pids[$i]}/comm" 2>/dev/null)" = "${names[$i]:0:15}" ] && break
    sleep 0.05
  done
  if [ "$(cat "/proc/${pids[$i]}/comm" 2>/dev/null)" != "${names[$i]:0:15}" ]; then
    echo "$0: ${names[$i]} did not start" >&2
    exit 1
  fi
done
echo "running: ${names[*]}"
ctest --test-dir "$build" --output-on-failure "$@"
