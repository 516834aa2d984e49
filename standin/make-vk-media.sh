#!/usr/bin/env bash
# The content host's VK-style video, made with the ffmpeg command line: two minutes of a
# test picture with its running time drawn in it and a tone, as a progressive MP4 (index
# first) with a key frame on every whole second, so that a cut at any second starts clean;
# and its cover picture. Arguments: the ffmpeg program and the output folder.
set -euo pipefail
ffmpeg=$1
out=$2
length=120
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
"$ffmpeg" -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc=size=640x360:rate=25:duration=$length" \
  -f lavfi -i "sine=frequency=330:beep_factor=2:sample_rate=44100:duration=$length" \
  -c:v libx264 -preset veryfast -profile:v main -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0 \
  -b:v 400k -maxrate 400k -bufsize 400k -c:a aac -b:a 64k -ac 2 -movflags +faststart \
  "$out.tmp/clip.360.mp4"
"$ffmpeg" -hide_banner -loglevel error -y -ss 5 -i "$out.tmp/clip.360.mp4" -frames:v 1 -q:v 4 "$out.tmp/clip.jpg"
rm -rf "$out"
mv "$out.tmp" "$out"
