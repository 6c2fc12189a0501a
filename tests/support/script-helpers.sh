# Sourced by the test scripts that drive programs from outside.
#   wait_until SECONDS COMMAND...   polls the command until it succeeds; false when the
#                                   budget runs out (generous budgets: only a failure
#                                   spends them)
#   fail_showing_logs FOLDER TEXT   prints FAIL: TEXT and every *.log in the folder, and
#                                   ends the script with status 1

wait_until() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}

fail_showing_logs() {
  local folder="$1"
  shift
  echo "FAIL: $*"
  for log in "$folder"/*.log; do
    [ -f "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
  done
  exit 1
}
