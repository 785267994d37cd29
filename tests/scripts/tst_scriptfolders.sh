#!/usr/bin/env bash
# The set-up scripts from any folder: scripts/run-demo.sh started from
# another folder than the repository's, the repository itself in a folder
# with a space, with a relative QUILLOMART_HOME and one with a space, on
# SQLite and with --postgres (its own server, really started, and stopped
# with --stop); a branch server that does not start names its log and shows
# why; the screenshot scripts write a relative file name where it was typed;
# the demo and the test command stop at once, saying why, in a repository
# whose path the build cannot take.
# A copy of the scripts stands in for the repository; cmake, dpkg-query and
# the program are stand-ins that record what they were asked.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
# (as root the branch server runs as another user, who must reach its folder)
chmod 755 "$work"
repo="$work/a repo"
servers=()
cleanup() {
  local d
  for d in "${servers[@]}"; do bash "$repo/scripts/pg-server.sh" stop "$d" >/dev/null 2>&1; done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0

mkdir -p "$repo/scripts" "$work/bin" "$work/caller"
cp "$src"/scripts/{run-demo,pg-server,install-deps,check-folder,screenshot-sales,screenshot-window}.sh "$repo/scripts/"
# Every package is installed.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
# cmake: configuring makes the build folder's cache; building makes the
# target asked for: a program that records its folder, its QUILLOMART_HOME
# and its arguments, one a line, in $QM_T_WORK/program.
cat >"$work/bin/cmake" <<'STUB'
#!/bin/bash
if [ "$1" = --build ]; then
  dir=$2 target=${*: -1}
  case "$target" in quillomart) exe=$dir/src/app/quillomart ;; *) exe=$dir/tests/app/$target ;; esac
  mkdir -p "$(dirname "$exe")"
  printf '#!/bin/bash\n{ pwd; echo "${QUILLOMART_HOME-unset}"; printf "%%s\\n" "$@"; } >"$QM_T_WORK/program"\n' >"$exe"
  chmod +x "$exe"
else
  while [ $# -gt 0 ]; do [ "$1" = -B ] && { mkdir -p "$2"; : >"$2/CMakeCache.txt"; }; shift; done
fi
STUB
chmod +x "$work/bin/"*
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)

fail() { echo "FAIL $1"; sed 's/^/    /' "$work/out"; [ -e "$work/program" ] && sed 's/^/    program: /' "$work/program"; failed=1; }
# demo HOME ARGS...: run-demo.sh from the caller's folder with QUILLOMART_HOME
# set to HOME (left unset when empty); its output in $work/out, its exit code
# in rc. A script that never ends fails the case when the limit is up.
demo() {
  local home=(-u QUILLOMART_HOME); [ -z "$1" ] || home=(QUILLOMART_HOME="$1"); shift
  rm -f "$work/program"
  (cd "$work/caller" && env -u QM_DEMO_PGPORT "${home[@]}" PATH="$work/bin:$PATH" QM_T_WORK="$work" \
     timeout 300 bash "$repo/scripts/run-demo.sh" "$@") >"$work/out" 2>&1
  rc=$?
}
# program_got LINES...: the program ran with these lines recorded.
program_got() { [ -e "$work/program" ] && [ "$(cat "$work/program")" = "$(printf '%s\n' "$@")" ]; }

# 1. The demo on SQLite, the home relative (from the folder the command is
#    typed in) or with a space: the program starts in the caller's folder
#    with the home made whole, and says which program and folder it is.
for home in "rel" "shop home/x" "$work/other home"; do
  case "$home" in /*) whole=$home ;; *) whole=$work/caller/$home ;; esac
  demo "$home" -- --folder given
  if [ "$rc" != 0 ] || ! program_got "$work/caller" "$whole" --demo --folder given; then
    fail "the demo with QUILLOMART_HOME=$home (rc $rc)"
  elif ! grep -qF "Starting the demo: $repo/build-demo/src/app/quillomart (program folder $whole)" "$work/out"; then
    fail "the demo with QUILLOMART_HOME=$home: does not say which program and folder"
  else echo "ok   the demo with QUILLOMART_HOME=$home"; fi
done

# 2. The branch server under a relative home with a space: the server's
#    folder and socket under that home, the tills' folders beside it; the
#    command it gives for till 2 starts till 2 from any folder; --stop stops
#    the server.
if [ -z "$pgbin" ]; then
  echo "skip the branch server: PostgreSQL's server programs are not installed"
else
  home="shop home" whole="$work/caller/shop home"
  pgdir=$whole/branch/postgres
  servers+=("$pgdir")
  demo "$home" --postgres
  if [ "$rc" != 0 ] || ! program_got "$work/caller" "$whole" --folder "$whole/branch/till1" --demo; then
    fail "the branch server under QUILLOMART_HOME=$home (rc $rc)"
  elif ! grep -qxF "SERVER=$pgdir"$'\r' "$whole/branch/till1/Database.ini" \
       || ! "$pgbin/pg_isready" -q -h "$pgdir" -p 54329 \
       || [ "$("$pgbin/psql" -X -h "$pgdir" -p 54329 -U quillomart -d shop -tAc 'SELECT current_database()')" != shop ]; then
    fail "the branch server under QUILLOMART_HOME=$home: not serving the shop in $pgdir"
  else
    echo "ok   the branch server under QUILLOMART_HOME=$home"
    again=$(sed -n 's/^   Start till 2 in another terminal: //p' "$work/out")
    rm -f "$work/program"
    (cd / && env -u QUILLOMART_HOME -u QM_DEMO_PGPORT PATH="$work/bin:$PATH" QM_T_WORK="$work" timeout 300 bash -c "$again") >"$work/out" 2>&1
    if ! program_got / "$whole" --folder "$whole/branch/till2" --demo; then
      fail "the command for till 2 ($again) from another folder"
    else echo "ok   the command for till 2 runs from another folder"; fi
    demo "$home" --postgres --stop
    if [ "$rc" != 0 ] || "$pgbin/pg_isready" -q -h "$pgdir" -p 54329 || ! grep -qF "Stopped the branch server in $pgdir." "$work/out"; then
      fail "--postgres --stop under QUILLOMART_HOME=$home (rc $rc)"
    else echo "ok   --postgres --stop stops it"; fi
  fi

  # 3. A server that does not start (here: its socket's path is longer than
  #    a socket's may be) stops the demo, naming the log and saying why.
  home=$work/$(printf 'a folder %.0s' $(seq 8))
  pgdir=$home/branch/postgres
  servers+=("$pgdir")
  demo "$home" --postgres
  if [ "$rc" = 0 ] || [ -e "$work/program" ] || ! grep -qF "Its log, $pgdir/data/server.log, ends:" "$work/out" \
     || ! grep -qF "is too long" "$work/out"; then
    fail "a server that does not start: names its log and why (rc $rc)"
  else echo "ok   a server that does not start names its log and why"; fi
fi

# 4. The screenshot scripts write a relative file name in the caller's folder.
mkdir -p "$repo/build"
for shot in "screenshot-window.sh frmBreakages out/w.png" "screenshot-sales.sh out/s.png"; do
  rm -f "$work/program"
  (cd "$work/caller" && env PATH="$work/bin:$PATH" QM_T_WORK="$work" bash "$repo/scripts/"$shot) >"$work/out" 2>&1
  rc=$?
  set -- $shot
  file=$work/caller/${*: -1}
  if [ "$rc" != 0 ] || ! grep -qxF "$file" "$work/program" 2>/dev/null || [ ! -d "$(dirname "$file")" ]; then
    fail "$1 with a relative file name (rc $rc)"
  else echo "ok   $1 writes a relative file name where it was typed"; fi
done

# 5. A repository whose folder's path holds what the build cannot take
#    (CMake's list separator, a quote, a backslash, a comment sign, a line
#    break): the demo and the test command stop at once, saying so and what
#    to do, before anything is installed or built; blanks pass (above).
for bad in 'a;repo' 'a"repo' 'a\repo' 'a#repo' $'a\nrepo'; do
  other="$work/$bad"
  mkdir -p "$other/scripts"
  cp "$repo"/scripts/*.sh "$src/scripts/test.sh" "$other/scripts/"
  for script in run-demo.sh test.sh; do
    (cd "$work/caller" && env PATH="$work/bin:$PATH" QM_T_WORK="$work" timeout 60 bash "$other/scripts/$script") >"$work/out" 2>&1
    rc=$?
    if [ "$rc" = 0 ] || ! grep -qF "The build cannot run there" "$work/out" || ! grep -qF "Clone or move the repository" "$work/out" \
       || grep -qE '^== |Packages' "$work/out" || [ -d "$other/build-demo" ] || [ -d "$other/build" ]; then
      fail "$script in $(printf '%q' "$other") (rc $rc)"
    else echo "ok   $script in $(printf '%q' "$bad") stops at once, saying why"; fi
  done
done

exit $failed
