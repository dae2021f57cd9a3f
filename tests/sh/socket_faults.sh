#!/usr/bin/env bash
# Kaxo's sockets against peers on loopback that reset, close half-way, send nothing or flood.
. "$(dirname "$0")/../lib/peer.sh"
# Memory that the sanitizer holds back after a free would count as resident.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=8"
run_with_peer "$here/socket_faults.py" "$here/socket_faults.js"
