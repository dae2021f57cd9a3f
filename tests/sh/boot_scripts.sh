# Boot scripts: a boot archive without them reports each one and the user script still runs;
# a ZIP entry may start with "#!" and keeps its line numbers; the "JSBOOT/" folder stands in
# when there is no boot archive.
. "$(dirname "$0")/../lib/common.sh"

cat >user.js <<'JS'
function Setup() { Println("USER RUNS"); Stop(); }
function Loop() {}
JS
rm JSBOOT.ZIP; mkdir empty && (cd empty && echo x >x.txt && zip -q ../JSBOOT.ZIP x.txt)
label="archive without boot scripts"; run -r user.js; expect_status 0; expect_out "USER RUNS"
[ "$(grep -c "^>>> Error: cannot open file 'JSBOOT.ZIP=JSBOOT/" stdout)" -eq 4 ] || fail "$label: four reports wanted"
expect_out "cannot open file 'JSBOOT.ZIP=JSBOOT/socket.js'"; expect_last "Kaxo ERROR"

rm JSBOOT.ZIP
mkdir JSBOOT
for f in func color file socket; do echo "var BOOT_$f = true;" >JSBOOT/$f.js; done
cat >check.js <<'JS'
function Setup() { Println("FOLDER " + JSBOOTPATH + " " + BOOT_func + BOOT_socket); Stop(); }
function Loop() {}
JS
label="boot folder"; run -r check.js; expect_out "FOLDER JSBOOT/ truetrue"; expect_last "Kaxo OK"

printf '#!/usr/bin/kaxo -r\nfunction Setup() {}\nnull.x;\n' >MAIN.JS
zip -q prog.zip MAIN.JS
label="#! entry"; run -r prog.zip=MAIN.JS; expect_out "at prog.zip=MAIN.JS:3"; expect_last "Kaxo ERROR"
finish
