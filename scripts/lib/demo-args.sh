# The demo's launch parameters, shared by scripts/demo and its test. Sourced; sets the array
# `args` (the client's arguments after any --settings) and exports ZT_SESSION_ID when a
# session_id=<id> is given, which never goes on the client's command line.
#
# A session is used only in a platform mode: with a session and no mode=, mode=test is
# passed, so `scripts/demo session_id=demo-session-alice` logs in as that user.
demo_client_args() {
  args=()
  local has_mode=0 has_session=0 a
  for a in "$@"; do
    case "$a" in
      session_id=*) export ZT_SESSION_ID="${a#session_id=}"; has_session=1 ;;
      mode=*) has_mode=1; args+=("$a") ;;
      *) args+=("$a") ;;
    esac
  done
  if [ "$has_session" -eq 1 ] && [ "$has_mode" -eq 0 ]; then
    args=(mode=test "${args[@]}")
  fi
}
