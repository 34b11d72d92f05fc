#!/bin/sh
# Signs the sample firmware with minisign as the maker would, with two keys
# made for this build alone (no password: -W); their secret halves are
# deleted once used, so that none outlives the build. A third key pair signs
# nothing: its secret half is what a user might give for a public key.
# Usage: sign_fixtures.sh MINISIGN FIRMWARE OUT_DIR
set -eu
minisign=$1
firmware=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
cd "$out"
"$minisign" -G -W -p signer.pub -s signer.key >/dev/null
"$minisign" -G -W -p stranger.pub -s stranger.key >/dev/null
"$minisign" -G -W -p unused.pub -s unused.key >/dev/null
cp "$firmware" prehashed.txt
cp "$firmware" legacy.txt
cp "$firmware" stranger.txt
"$minisign" -S -s signer.key -m prehashed.txt -t "Tz3k 2.04, released 2026-11-30" >/dev/null
"$minisign" -S -l -s signer.key -m legacy.txt -t "Tz3k 2.04, legacy signature" >/dev/null
"$minisign" -S -s stranger.key -m stranger.txt >/dev/null
rm -f signer.key stranger.key
