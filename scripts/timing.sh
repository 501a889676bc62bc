# Phase timings, sourced by the scripts that CI runs. The outermost script names a file in
# PLENUMBRA_TIMINGS; every script below it adds "<phase>\t<seconds>" lines there, and the
# outermost prints the summary at its end (also when a phase failed), so that whatever
# slows CI next shows up in its own output.

# timing_begin: called by every script; only the first one in a run owns the file.
timing_begin() {
  if [ -z "${PLENUMBRA_TIMINGS:-}" ]; then
    PLENUMBRA_TIMINGS=$(mktemp "${TMPDIR:-/tmp}/plenumbra-timings.XXXXXX")
    export PLENUMBRA_TIMINGS
    timing_owner=1
    timing_started=$SECONDS
    trap timing_summary EXIT
  fi
}

# timed <phase> <command...>: runs the command in a subshell and records its wall time
# under <phase>. The subshell is not run under "||": there errexit would be off inside it,
# and a failing step of a shell function would go unnoticed.
timed() {
  local phase=$1 start=$SECONDS status
  shift
  set +e
  (set -e; "$@")
  status=$?
  set -e
  timing_record "$phase" $((SECONDS - start))
  return $status
}

# timing_record <phase> <seconds>: for a phase timed by hand.
timing_record() {
  printf '%s\t%s\n' "$1" "$2" >>"$PLENUMBRA_TIMINGS"
}

timing_summary() {
  local status=$?
  [ "${timing_owner:-0}" = 1 ] || return $status
  {
    echo "timing summary (wall time, seconds):"
    awk -F '\t' '{ if (!($1 in sum)) order[n++] = $1; sum[$1] += $2 }
                 END { for (i = 0; i < n; i++) printf "  %-22s %6d\n", order[i], sum[order[i]] }' \
      "$PLENUMBRA_TIMINGS"
    printf '  %-22s %6d\n' total $((SECONDS - timing_started))
  } >&2
  rm -f "$PLENUMBRA_TIMINGS"
  return $status
}
