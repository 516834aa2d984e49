#!/usr/bin/env bash
# The NES test game on the same core in Debian's retroarch (apt-get install retroarch) with
# null video, audio and input drivers and no frame limit: frames per second of wall time and
# of CPU time, to set beside bench_netplay's BM_CoreHostFrames and BM_BareLoopFrames.
#   bench/retroarch-null.sh [frames]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-20000}
core="$root/standin/content/kite7/libs/nes.so"
game="$root/standin/content/kite7/games/hashgame.nes"
[ -s "$core" ] && [ -s "$game" ] || "$root/scripts/setup-cores"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cat >"$home/null.cfg" <<CFG
video_driver = "null"
audio_driver = "null"
input_driver = "null"
joypad_driver = "null"
menu_driver = "null"
video_vsync = "false"
audio_sync = "false"
fastforward_ratio = "0.0"
config_save_on_exit = "false"
CFG
start=$(date +%s.%N)
HOME="$home" XDG_CONFIG_HOME="$home" /usr/bin/time -o "$home/cpu" -f "%U %S" retroarch --config="$home/null.cfg" \
  -L "$core" "$game" --max-frames="$frames" >/dev/null 2>&1
cpu=$(tail -n1 "$home/cpu")
end=$(date +%s.%N)
awk -v f="$frames" -v s="$start" -v e="$end" -v c="$cpu" 'BEGIN {
  split(c, t, " "); printf "retroarch null drivers: %d frames, %.0f fps wall, %.0f fps CPU\n", f, f / (e - s), f / (t[1] + t[2]) }'
