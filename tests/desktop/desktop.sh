#!/bin/sh
# desktop.sh start|stop HOLDER.exe: the test run's Wine desktop (see desktophold.cpp).
# Everything Wine starts from here has no pipe of the caller's open.
set -u
action=$1
holder=$2
ready="$(dirname "$holder")/desktophold.ready"
wine=${LQ5_WINE:-wine}

case "$action" in
start)
  # The holder is the run's first Wine process when nothing else started the server: what
  # Wine starts for it (the server, the prefix's services, the desktop) is detached with it.
  # A holder that is already there answers at once; a stale mark is not trusted.
  rm -f "$ready"
  setsid "$wine" "$holder" </dev/null >/dev/null 2>&1 &
  i=0
  while [ ! -f "$ready" ]; do
    i=$((i + 1))
    if [ "$i" -gt 600 ]; then
      echo "the Wine desktop did not start within 60 s" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "Wine desktop held"
  ;;
stop)
  "$wine" "$holder" --release </dev/null >/dev/null 2>&1
  echo "Wine desktop released"
  ;;
*)
  echo "usage: desktop.sh start|stop HOLDER.exe" >&2
  exit 2
  ;;
esac
