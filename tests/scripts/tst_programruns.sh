#!/usr/bin/env bash
# The tests that start the program itself (tests/app/programrun.h) from a
# build in a folder with a space, as a clone in "my shop/p" builds it: the
# test program, the program and the window driver copied there in the
# build's own layout, the tests' temporary folders (the program folders) in
# a folder with a space too.
#   1. The program-run tests pass there.
#   2. A window driver the loader cannot load fails the run at once, saying
#      so and quoting the loader, and the program is ended.
#   3. A run whose steps get stuck ends its program and what that started.
#   4. A test program killed while its program runs (as a test's time limit
#      kills it) leaves no program running.
#   (3 and 4 with a stand-in driver, compiled here.)
#   tst_programruns.sh BUILD_FOLDER TEST_PROGRAM PROGRAM WINDOW_DRIVER
set -uo pipefail
build=$1
built=("$2" "$3" "$4")
work=$(mktemp -d)
shop="$work/my shop/p/build"
tmp="$work/tmp folder"
mkdir -p "$tmp" "$work/my shop/caller"

# left: the processes still running a program from under $work, one a line.
left() {
  local p
  find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$work/*" 2>/dev/null | while read -r p; do
    p=${p%/exe}
    echo "${p#/proc/} $(readlink "$p/exe" 2>/dev/null)"
  done
}
# end_left: ends what still runs from under $work.
end_left() {
  local pid rest
  while read -r pid rest; do kill -KILL "$pid" 2>/dev/null; done < <(left)
}
# gone: waits (20 s at most) until nothing runs from under $work; else
# names what does in $stayed and ends it, so the next case starts clean.
gone() {
  local i
  for i in $(seq 200); do [ -z "$(left)" ] && return 0; sleep 0.1; done
  stayed=$(left | tr '\n' ' ')
  end_left
  return 1
}
cleanup() {
  end_left
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL $1"; sed 's/^/    /' "$work/out" | tail -n 40; failed=1; }

for f in "${built[@]}"; do
  rel=${f#"$build"/}
  mkdir -p "$shop/$(dirname "$rel")"
  cp "$f" "$shop/$rel"
done
runner=$shop/${built[0]#"$build"/}
driver=$shop/${built[2]#"$build"/}

# tests TEST FUNCTION...: the copied test program runs them on SQLite from a
# folder with a space; its output in $work/out, its exit code in rc.
tests() {
  (cd "$work/my shop/caller" && env -u QM_TEST_TEMPLATES QM_TEST_DB=sqlite QT_QPA_PLATFORM=offscreen TMPDIR="$tmp" \
     timeout -s KILL 500 "$runner" "$@") >"$work/out" 2>&1
  rc=$?
}

# 1. The program-run tests from the folder with a space.
for t in "tst_firstadmin theProgramRunsOnAfterTheFirstAdministrator" "tst_app theProgramEndsWithItsLastWindow"; do
  tests $t
  if [ "$rc" != 0 ] || ! grep -qE '^Totals: [0-9]+ passed, 0 failed, 0 skipped' "$work/out"; then
    fail "$t from $shop (rc $rc)"
  elif ! gone; then
    fail "$t left programs running: $stayed"
  else echo "ok   $t passes from a folder with a space"; fi
done

# 2. A window driver the loader cannot load: the run fails at once (long
#    before the steps' two minutes), says which driver and what the loader
#    said, and the program is gone.
printf 'not a library\n' >"$driver"
start=$(date +%s)
tests tst_firstadmin theProgramRunsOnAfterTheFirstAdministrator
took=$(( $(date +%s) - start ))
if [ "$rc" = 0 ] || ! grep -qF "RUN FAILED: the window driver $driver was not loaded into the program" "$work/out" \
   || ! grep -qF "The loader said: ERROR: ld.so: object" "$work/out"; then
  fail "a driver that cannot be loaded: the run says so (rc $rc)"
elif [ "$took" -ge 90 ]; then
  fail "a driver that cannot be loaded: the run failed only after $took s"
elif ! gone; then
  fail "a driver that cannot be loaded: programs left running: $stayed"
else echo "ok   a driver that cannot be loaded fails the run at once, saying why ($took s)"; fi

# A stand-in driver: loaded, with QM_T_LINGERER set it starts that program
# (a copy of sleep under $work) and reports a stuck step; without, it does
# no step, and the program waits at its first window with its output going
# nowhere (so that nothing but the test program's care can end it). The
# program runs on either way.
if ! command -v cc >/dev/null 2>&1; then
  echo "skip a run that gets stuck, a test program killed: no C compiler for the stand-in driver"
else
  cp "$(command -v sleep)" "$work/lingerer"
  cat >"$work/standin.c" <<'C'
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
__attribute__((constructor)) static void standIn(void)
{
    const char* lingerer = getenv("QM_T_LINGERER");
    unsetenv("LD_PRELOAD");
    if (!lingerer) {
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        dup2(nowhere, 2);
        return;
    }
    if (fork() == 0) {
        execl(lingerer, lingerer, "600", (char*)0);
        _exit(127);
    }
    printf("STUCK the stand-in driver does no step\n");
    fflush(stdout);
}
C
  if ! cc -shared -fPIC -o "$driver" "$work/standin.c" 2>"$work/out"; then
    fail "the stand-in driver does not compile"
  else
    # 3. The steps stuck: the test fails showing what the run printed, and
    #    the program and the program it started are ended.
    export QM_T_LINGERER="$work/lingerer"
    tests tst_tillkeys theReportWindowsHaveTheirKeysAsTheyOpen
    if [ "$rc" = 0 ] || ! grep -q "^FAIL!.*STUCK the stand-in driver does no step" "$work/out"; then
      fail "a run whose steps get stuck fails saying so (rc $rc)"
    elif ! gone; then
      fail "a run whose steps get stuck left programs running: $stayed"
    else echo "ok   a run whose steps get stuck ends its program and what it started"; fi
    unset QM_T_LINGERER

    # 4. The test program killed (as a test's time limit kills it) while its
    #    program waits for steps that never come: the program goes with it.
    program=$shop/${built[1]#"$build"/}
    (cd "$work/my shop/caller" && exec env -u QM_TEST_TEMPLATES QM_TEST_DB=sqlite QT_QPA_PLATFORM=offscreen TMPDIR="$tmp" \
       "$runner" tst_firstadmin theProgramRunsOnAfterTheFirstAdministrator) >"$work/out" 2>&1 &
    tester=$!
    started=0
    for i in $(seq 600); do
      case "$(left)" in *" $program"*) started=1; break ;; esac
      kill -0 "$tester" 2>/dev/null || break
      sleep 0.1
    done
    if [ "$started" = 0 ]; then
      fail "the killed test program: its program never started"
      kill -KILL "$tester" 2>/dev/null
    else
      kill -KILL "$tester"
      wait "$tester" 2>/dev/null
      if ! gone; then fail "a test program killed while its program runs left it running: $stayed"
      else echo "ok   a test program killed while its program runs takes the program with it"; fi
    fi
  fi
fi

exit $failed
