#!/usr/bin/env bash
# Two-dimensional simplex noise in single precision: 3,000 seeded points of SNoise(x, y) must
# equal, bit for bit, a step-by-step computation in python that rounds every operation to a
# 32-bit float as the noise is defined (the skew factors in double, the last corner's offset a
# single-precision constant).
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"

cat >simplex.py <<'PY'
import random, re, struct, sys

def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]

def points():
    rnd = random.Random(16)
    small = [(f32(rnd.uniform(-4, 4)), f32(rnd.uniform(-4, 4))) for _ in range(1500)]
    large = [(f32(rnd.uniform(-300, 300)), f32(rnd.uniform(-300, 300))) for _ in range(1500)]
    return small + large

if sys.argv[1] == "script":
    print("var pts = [" + ",".join("[%r,%r]" % p for p in points()) + "];")
    print("function Setup() {\n"
          "    for (var i = 0; i < pts.length; i++) Println('N ' + SNoise(pts[i][0], pts[i][1]));\n"
          "    Stop();\n}\nfunction Loop() {}")
    sys.exit()

table = open(sys.argv[2]).read().split("permutation[256] = {")[1].split("}")[0]
perm = [int(n) for n in re.findall(r"\d+", table)] * 2
F, G = 0.366025403, 0.211324865

def floor(v):
    i = int(v)
    return i if v >= i else i - 1

def grad2(h, x, y):
    k = h & 7
    u, v = (x, y) if k < 4 else (y, x)
    return f32((-u if k & 1 else u) + (-2.0 * v if k & 2 else 2.0 * v))

def corner(x, y, h):
    t = f32(f32(0.5 - f32(x * x)) - f32(y * y))
    if t < 0:
        return 0.0
    t = f32(t * t)
    return f32(f32(t * t) * grad2(h, x, y))

def simplex2(x, y):
    s = f32(f32(x + y) * F)
    i, j = floor(f32(x + s)), floor(f32(y + s))
    t = f32(f32(i + j) * G)
    x0, y0 = f32(x - f32(i - t)), f32(y - f32(j - t))
    i1, j1 = (1, 0) if x0 > y0 else (0, 1)
    x1, y1 = f32(f32(x0 - i1) + G), f32(f32(y0 - j1) + G)
    last = f32(0.42264973)
    x2, y2 = f32(f32(x0 - 1) + last), f32(f32(y0 - 1) + last)
    ii, jj = i & 255, j & 255
    n = f32(corner(x0, y0, perm[ii + perm[jj]]) + corner(x1, y1, perm[ii + i1 + perm[jj + j1]]))
    n = f32(n + corner(x2, y2, perm[ii + 1 + perm[jj + 1]]))
    return f32(f32(f32(40 * n) + 1) * 0.5)

got = [float(l[2:]) for l in open(sys.argv[3]) if l.startswith("N ")]
pts = points()
if len(got) != len(pts):
    sys.exit(f"FAIL: {len(got)} values for {len(pts)} points")
bad = [(p, g, simplex2(*p)) for p, g in zip(pts, got) if g != simplex2(*p)]
print(f"{len(bad)} of {len(pts)} points differ")
if bad:
    sys.exit(f"FAIL: first ones (point, SNoise, expected): {bad[:3]}")
PY

python3 simplex.py script >noise.js
timeout -k 5 60 "$kaxo" -r noise.js >stdout 2>stderr || { cat stderr; exit 1; }
python3 simplex.py judge "$tests/../plugins/noise.dxelib/noise_tables.cpp" stdout
echo "1 passed, 0 failed"
