#!/usr/bin/env bash
# The content host's channel media, made with the ffmpeg command line: a TV channel of three
# HLS variants (a 16-second loop of 2-second segments, every segment starting on a key frame,
# which the content host serves as an endless live channel) and a radio station (one minute
# of MP3 that it plays over and over). Arguments: the ffmpeg program and the output folder.
set -euo pipefail
ffmpeg=$1
out=$2
loop=16
rm -rf "$out.tmp"
mkdir -p "$out.tmp/tv" "$out.tmp/radio"
# A chord that steps every second, in phase again after the loop (at 48 kHz the loop holds a
# whole number of sound frames, so the passes join without overlap).
tone="aevalsrc=0.12*sin(2*PI*(220+55*mod(floor(t)\,4))*t)+0.08*sin(2*PI*(330+55*mod(floor(t/2)\,4))*t)|0.12*sin(2*PI*(220+55*mod(floor(t)\,4))*t)+0.08*sin(2*PI*(440+55*mod(floor(t/2)\,4))*t):s=48000"
for v in "180 320 300k" "360 640 700k" "720 1280 1500k"; do
  set -- $v
  h=$1 w=$2 rate=$3
  mkdir -p "$out.tmp/tv/v$h"
  "$ffmpeg" -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=${w}x${h}:rate=25:duration=$loop" -f lavfi -i "$tone:d=$loop" \
    -c:v libx264 -preset veryfast -profile:v main -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 \
    -b:v "$rate" -maxrate "$rate" -bufsize "$rate" \
    -c:a aac -b:a 64k -ar 48000 -ac 2 \
    -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
    -hls_segment_filename "$out.tmp/tv/v$h/seg%d.ts" "$out.tmp/tv/v$h/index.m3u8"
done
# The station: a minute of plucked notes with their overtones, a bass and a hi-hat, constant
# bit rate and no tags, so that any frame can start a play.
note="220*pow(2\\,mod(floor(t*4)*5\\,24)/12)"
pluck="(sin(2*PI*$note*t)+0.5*sin(4*PI*$note*t)+0.33*sin(6*PI*$note*t)+0.25*sin(8*PI*$note*t)+0.2*sin(10*PI*$note*t))*exp(-12*mod(t\\,0.25))"
mix="0.16*$pluck+0.15*sin(2*PI*55*t)*(0.6+0.4*sin(2*PI*t/4))+0.05*(2*random(0)-1)*exp(-30*mod(t\\,0.5))"
"$ffmpeg" -hide_banner -loglevel error -y \
  -f lavfi -i "aevalsrc=$mix|$mix:s=44100:d=60" \
  -ac 2 -c:a libmp3lame -b:a 64k -write_xing 0 -id3v2_version 0 "$out.tmp/radio/station.mp3"
rm -rf "$out"
mv "$out.tmp" "$out"
