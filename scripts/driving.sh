# Helpers for the scripts that drive the programs as a person would; sourced.

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  limit=$(($1 * 10))
  shift
  while ! "$@" >/dev/null 2>&1; do
    limit=$((limit - 1))
    [ "$limit" -gt 0 ] || { echo "$(basename "$0"): gave up waiting for: $*" >&2; exit 1; }
    sleep 0.1
  done
}

# Sends one key to the X window named $1, once it is shown: focusing a
# window the server has not mapped yet fails (BadMatch), which a busy machine
# makes likely, so a refused focus is tried again.
press() {
  wait_for 10 xdotool search --onlyvisible --name "^$1\$"
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
  tries=5
  until xdotool windowfocus --sync "$id" key "$2" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "$(basename "$0"): could not press $2 in $1" >&2; exit 1; }
    sleep 0.5
  done
}

# Ends the processes started in the background, by their ids.
stop_processes() {
  for pid in "$@"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
