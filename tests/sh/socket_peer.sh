#!/usr/bin/env bash
# Kaxo's sockets against another program on loopback: TCP as client and as server, and UDP.
. "$(dirname "$0")/../lib/peer.sh"
run_with_peer "$here/socket_peer.py" "$here/socket_peer.js"
