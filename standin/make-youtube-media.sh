#!/usr/bin/env bash
# The stand-in video hosting's one clip, made with the ffmpeg command line: five minutes of a
# moving test picture with a running clock and a soft tone, as VP8 and Opus in WebM (codecs
# every web engine build plays; H.264 may be missing from one without proprietary codecs).
# Arguments: the ffmpeg program and the output file.
set -euo pipefail
ffmpeg=$1
out=$2
mkdir -p "$(dirname "$out")"
"$ffmpeg" -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=480x270:rate=10:duration=300" \
  -f lavfi -i "aevalsrc=0.08*sin(2*PI*(330+110*mod(floor(t/4)\,3))*t):s=48000:d=300" \
  -c:v libvpx -deadline realtime -cpu-used 8 -b:v 200k -g 20 \
  -c:a libopus -b:a 32k -ac 1 \
  -f webm "$out.tmp"
mv "$out.tmp" "$out"
