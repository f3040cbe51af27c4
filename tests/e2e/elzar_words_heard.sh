#!/usr/bin/env bash
# ELZAR's isolated words are told apart: thirty sets of five confusable words, each word
# said alone by the engine and identified by the listening proxy (voicelisten: MFCC frames
# and dynamic time warping) as the nearest of espeak-ng's readings of its set. At least
# 95 % must be identified.
set -eu
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=$("$build/bin/voicelisten" --root "$build/root" --voice elzar --words "$here/elzar_words_heard.sets")
echo "$out"
pct=$(echo "$out" | sed -n 's/^voice elzar: .* words identified (\([0-9.]*\) %)$/\1/p')
[ -n "$pct" ] || { echo "no result"; exit 1; }
awk -v p="$pct" 'BEGIN { if (p < 95) { print "identified " p " %, fewer than 95 %"; exit 1 } }'
echo "elzar words heard: ok"
