#!/usr/bin/env bash
# The recordings of the demo feed's finished live broadcasts, made with the ffmpeg command line:
# for each, a short FLV of H.264 and AAC (what the video server records of a camera and plays
# back on demand, a key frame every second) and its preview picture, a frame from the middle.
# Each has a picture and a tone of its own: "guitar" a moving test picture with a hue turned,
# "songs" a field of cells growing over a dark ground. Arguments: the ffmpeg program and the
# output folder.
set -euo pipefail
ffmpeg=$1
out=$2
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
make() {
  local name=$1 picture=$2 tone=$3 length=$4
  "$ffmpeg" -hide_banner -loglevel error -y \
    -f lavfi -i "$picture" -f lavfi -i "$tone:sample_rate=44100:duration=$length" -t "$length" \
    -c:v libx264 -preset veryfast -profile:v baseline -pix_fmt yuv420p -r 15 -g 15 -keyint_min 15 -sc_threshold 0 \
    -b:v 300k -maxrate 300k -bufsize 300k -c:a aac -b:a 48k -ac 1 \
    -f flv "$out.tmp/$name.flv"
  "$ffmpeg" -hide_banner -loglevel error -y -ss $((length / 2)) -i "$out.tmp/$name.flv" -frames:v 1 -q:v 4 \
    "$out.tmp/$name.jpg"
}
make guitar "testsrc2=size=480x270:rate=15,hue=h=140" "sine=frequency=196:beep_factor=3" 30
make songs "life=size=480x270:rate=15:ratio=0.12:mold=8:life_color=#f2c14e:death_color=#1d2a44:mold_color=#3a5a8c" \
  "sine=frequency=262:beep_factor=2" 40
rm -rf "$out"
mv "$out.tmp" "$out"
