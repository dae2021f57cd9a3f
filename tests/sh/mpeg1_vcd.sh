#!/usr/bin/env bash
# A video CD that ffmpeg makes, opened by a script: its sound is found although the first system
# header announces only the video, and seeks at and past its duration show its last picture as
# ffmpeg decodes it.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/lib/check.js" "$tests/sh/mpeg1_vcd.js" .

# Six seconds: the last picture lies a rounding before the duration.
ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=sample_rate=44100 \
    -t 6 -target pal-vcd vcd.mpg

status=0
timeout -k 5 60 "$kaxo" -r mpeg1_vcd.js vcd.mpg >out 2>err || status=$?
if [ $status -ne 0 ] || ! grep -q -x "TEST END" out || [ "$(tail -n 1 out)" != "Kaxo OK" ]; then
    echo "FAIL: kaxo status $status"
    cat out err
    exit 1
fi

# Both seeks against ffmpeg's last picture, held as the other MPEG-1 shell test holds pictures.
least_psnr=45.5
ffmpeg -v error -y -sseof -0.5 -i vcd.mpg -update 1 -an ref.png
for shot in at_end past_end; do
    convert "$shot.bmp" -crop 352x288+0+0 +repage "$shot.png"
    psnr=$( (compare -metric PSNR "$shot.png" ref.png null: 2>&1 || true) | cut -d' ' -f1)
    if ! awk -v p="$psnr" -v least=$least_psnr 'BEGIN { exit !(p == "inf" || p + 0 >= least) }'; then
        echo "FAIL: the seek $shot shows a picture $psnr dB from ffmpeg's last"
        exit 1
    fi
done
echo "both seeks show the last picture"
