#!/usr/bin/env bash
# Every example runs: each one for a hundred frames, with the mouse moving, and must end well.
set -euo pipefail
kaxo=$1 dist=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$dist/JSBOOT.ZIP" .
fails=0
for example in "$here"/examples/*.js; do
    name=$(basename "$example")
    { cat "$example"; cat <<'JS'
var exampleLoop = Loop, exampleFrames = 0;
Loop = function () {
    exampleLoop();
    if (typeof Input == "function") Input({ x: 200 + exampleFrames, y: 300, buttons: 0, key: -1, ticks: 0 });
    if (++exampleFrames == 100) Stop();
};
JS
    } >"$name"
    if ! timeout -k 5 90 "$kaxo" -r "$name" >"$name.out" 2>&1 || [ "$(tail -n 1 "$name.out")" != "Kaxo OK" ]; then
        echo "FAIL: $name"
        tail -n 5 "$name.out"
        fails=1
    fi
done
exit $fails
