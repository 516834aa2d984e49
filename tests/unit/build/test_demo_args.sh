#!/usr/bin/env bash
# The demo's argument handling, run the way the README shows it.
set -u
. "$1/scripts/lib/demo-args.sh"
fail=0
check() { # name, expected args (one string), expected session
  local name=$1 want=$2 session=$3
  if [ "${args[*]:-}" != "$want" ] || [ "${ZT_SESSION_ID:-}" != "$session" ]; then
    echo "FAIL $name: args '${args[*]:-}', session '${ZT_SESSION_ID:-}'"
    fail=1
  fi
  unset ZT_SESSION_ID
}
demo_client_args session_id=demo-session-alice
check "session alone gets mode=test" "mode=test" demo-session-alice
demo_client_args mode=vk session_id=demo-session-alice lang=en
check "a given mode stays" "mode=vk lang=en" demo-session-alice
demo_client_args broadcast_id=f8eb60e3fda8bdd16a3f9ce46f6b6c10
check "no session, no mode" "broadcast_id=f8eb60e3fda8bdd16a3f9ce46f6b6c10" ""
exit $fail
