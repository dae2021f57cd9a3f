# A program shipped as one ZIP archive: named on the command line, found beside a renamed
# executable, or as JSBOOT.ZIP=MAIN.JS beside KAXO.EXE; archives written by scripts are valid.
. "$(dirname "$0")/../lib/common.sh"

mkdir -p game/jsboot
(cd game && unzip -q "$work/JSBOOT.ZIP")
cat >game/MAIN.JS <<'JS'
#!/usr/bin/kaxo -r
function Setup() {
    Println("GAME RUNS from " + JSBOOTPATH + " with " + typeof Include);
    var z = new Zip("written.zip", "w");
    z.WriteBytes("a.bin", [1, 2, 3]);
    z.WriteInts("b/c.txt", new ByteArray("text text text text"));
    z.Close();
    Stop();
}
function Loop() {}
JS
(cd game && zip -q -r ../game.zip MAIN.JS jsboot)
rm JSBOOT.ZIP

label="zip named"; run game.zip; expect_status 0; expect_out "GAME RUNS from game.zip=JSBOOT/ with function"
expect_last "Kaxo OK"
unzip -tq written.zip >/dev/null || fail "unzip -t rejects the archive that Zip wrote"

label="#! line"; expect_out "starting with file game.zip=MAIN.JS"

mkdir ship elsewhere
cp "$kaxo" ship/demo.exe
cp game.zip ship/demo.ZIP
cd elsewhere
label="renamed executable"; run_from() { timeout -k 5 60 "$@" >../stdout 2>../stderr; status=$?; }
run_from ../ship/demo.exe
cd ..
expect_status 0; expect_out "GAME RUNS from ../ship/demo.ZIP=JSBOOT/"; expect_last "Kaxo OK"

mkdir -p odd/dir && printf 'function Setup() { Println("ODD " + ReadZIP("odd.zip", "DIR/EMPTY.TXT").length); Stop(); }\nfunction Loop() {}\n' >odd/dir/b=c.js
: >odd/dir/empty.txt
(cd odd && zip -q ../odd.zip dir/b=c.js dir/empty.txt)
label="entry name with an equals sign"; run -r odd.zip=dir/b=c.js; expect_out "ODD 0"

cp "$kaxo" KAXO.EXE
cp game.zip JSBOOT.ZIP
label="KAXO.EXE"; timeout 60 ./KAXO.EXE >stdout 2>stderr; status=$?
expect_status 0; expect_out "GAME RUNS"; expect_last "Kaxo OK"
finish
