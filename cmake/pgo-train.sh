#!/usr/bin/env bash
# The training run of the instrumented build: the bench and perft at small depths, on fresh profiles.
#   cmake/pgo-train.sh BUILD_DIR PROFILE_DIR
set -euo pipefail
build=$1
profiles=$2
mkdir -p "$profiles"
rm -f "$profiles"/*.gcda
"$build/velmora-bench" 5 >/dev/null
"$build/velmora-perft" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 5 >/dev/null
"$build/velmora-perft" "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" 4 >/dev/null
"$build/velmora-perft" "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1" 5 >/dev/null
"$build/velmora-perft" "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1" 4 >/dev/null
