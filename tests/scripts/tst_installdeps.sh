#!/usr/bin/env bash
# scripts/install-deps.sh while another program holds the package manager's
# lock: it waits, saying so and for whom, and goes on once the lock is free;
# it stops with a plain word when the time allowed is up; it tries again when
# apt-get itself finds the lock taken, and stops at once on any other failure.
# apt-get, sudo and dpkg-query are stand-ins that record what they were asked;
# the lock is a file of the test's own, held by flock.
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh
work=$(mktemp -d)
holder_pid=""
trap '[ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null; rm -rf "$work"' EXIT
failed=0

mkdir "$work/bin"
# Every package is missing.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# apt-get: records its verb; fails with the lock's words while lock-failures
# counts down, or with another error when other-failure exists. It speaks
# the desktop's language as apt-get does (gettext: LANGUAGE, unless the
# locale is C): German for "de", English otherwise.
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/bash
echo "$1" >>"$QM_T_WORK/calls"
locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-C}}}
lang=en
case "$locale" in C|POSIX) ;; *) case "${LANGUAGE:-$locale}" in de*) lang=de ;; esac ;; esac
n=$(cat "$QM_T_WORK/lock-failures" 2>/dev/null || echo 0)
if [ "$n" -gt 0 ]; then
  echo $((n - 1)) >"$QM_T_WORK/lock-failures"
  if [ "$lang" = de ]; then
    echo "E: Sperre /var/lib/dpkg/lock-frontend konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten." >&2
  else
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  fi
  exit 100
fi
if [ -e "$QM_T_WORK/other-failure" ]; then echo "E: Unable to locate package qt6-base-dev" >&2; exit 100; fi
echo "installed"
STUB
chmod +x "$work/bin/"*
lock=$work/lock-frontend
: >"$lock"

# run ARGS: starts the script in the background with the stand-ins; its
# output goes to $work/out, its exit code to $work/rc.
run() {
  rm -f "$work/out" "$work/rc" "$work/calls"
  ( env PATH="$work/bin:$PATH" QM_T_WORK="$work" QM_APT_LOCKS="$lock" "$@" bash "$script" --demo >"$work/out" 2>&1
    echo $? >"$work/rc" ) &
}
# wait_for TEXT: waits until the script's output holds TEXT (or it ended).
wait_for() {
  local i
  for i in $(seq 1 1200); do
    grep -qF "$1" "$work/out" 2>/dev/null && return 0
    [ -e "$work/rc" ] && return 1
    sleep 0.1
  done
  return 1
}
finish() { local i; for i in $(seq 1 1200); do [ -e "$work/rc" ] && return 0; sleep 0.1; done; return 1; }
hold() { mkfifo "$work/release"; flock "$lock" cat "$work/release" >/dev/null & holder_pid=$!
         for i in $(seq 1 100); do grep -q " $holder_pid " /proc/locks && return; sleep 0.1; done; }
release() { echo >"$work/release"; wait "$holder_pid" 2>/dev/null; holder_pid=""; rm -f "$work/release"; }
fail() { echo "FAIL $1"; sed 's/^/    /' "$work/out"; [ -e "$work/calls" ] && sed 's/^/    apt-get /' "$work/calls"; failed=1; }
calls() { tr '\n' ' ' <"$work/calls" 2>/dev/null; }

# 1. Another install holds the lock, then ends: the script waits, naming it,
#    and installs once it is free.
hold
run env QM_APT_WAIT=600
if ! wait_for "waiting for it to finish"; then fail "waits while the lock is held: no word of waiting"
elif [ -e "$work/calls" ]; then fail "waits while the lock is held: apt-get ran under another's lock"
elif ! grep -qF "process $holder_pid (flock) holds the package manager's lock" "$work/out"; then fail "waits: does not name the holder"
elif ! grep -qF "up to 10 min in all" "$work/out"; then fail "waits: does not say for how long"
else
  release; finish
  if [ "$(cat "$work/rc")" != 0 ] || [ "$(calls)" != "update install " ] || ! grep -qF "free: going on" "$work/out"; then
    fail "goes on once the lock is free (rc $(cat "$work/rc"), calls: $(calls))"
  else echo "ok   waits for another install, then installs"; fi
fi
[ -n "$holder_pid" ] && release

# 2. The lock is still held when the time allowed is up: a plain word of what
#    to do, a failing exit, and apt-get never run.
hold
run env QM_APT_WAIT=2
finish
if [ "$(cat "$work/rc")" = 0 ] || [ -e "$work/calls" ] || ! grep -qF "still busy" "$work/out" \
   || ! grep -qF "QM_APT_WAIT" "$work/out" || ! grep -qF "run this command again" "$work/out" \
   || ! grep -qE "still busy after [0-9]+ s" "$work/out"; then
  fail "stops when the time is up"
else echo "ok   stops with what to do when the lock stays held"; fi
release

# 3. apt-get finds the lock taken (another program came first): tried again,
#    whatever language the desktop speaks.
#    (each try again waits 5 s: one failure a language beyond the first)
for desktop in "2 LANG=C.UTF-8" "1 LANG=de_DE.UTF-8" "1 LANGUAGE=de LC_ALL=C.UTF-8"; do
  failures=${desktop%% *} desktop=${desktop#* }
  echo "$failures" >"$work/lock-failures"
  # (the test's own language settings unset, then the desktop's given)
  run env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $desktop QM_APT_WAIT=600
  finish
  want="$(printf 'update %.0s' $(seq "$failures"))update install "
  if [ "$(cat "$work/rc")" != 0 ] || [ "$(calls)" != "$want" ]; then
    fail "tries again after apt-get's lock failure under $desktop (rc $(cat "$work/rc"), calls: $(calls))"
  else echo "ok   apt-get's own lock failure is tried again ($desktop)"; fi
  rm -f "$work/lock-failures"
done

# 4. Any other failure stops at once with apt-get's words.
: >"$work/other-failure"
run env QM_APT_WAIT=600
finish
if [ "$(cat "$work/rc")" = 0 ] || [ "$(calls)" != "update " ] || ! grep -qF "Unable to locate package" "$work/out" \
   || grep -qF "waiting" "$work/out"; then
  fail "another failure stops at once (rc $(cat "$work/rc"), calls: $(calls))"
else echo "ok   another failure stops at once"; fi
rm -f "$work/other-failure"

exit $failed
