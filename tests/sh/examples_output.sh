# The examples write what they make into the folder they run in, but never into Kaxo's source
# tree (its examples folder, or the folder above it): there it goes to the temporary folder.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"
start_display

mkdir -p tree/examples mine temp
cp -r "$tests/../examples/." tree/examples/
cp -r "$tests/../examples/." mine/
for folder in tree tree/examples mine; do
    cp JSBOOT.ZIP "$folder/"
done
made="hello.pdf scores.db"

label="in the examples folder of the tree"
(cd tree/examples && TMPDIR="$work/temp" run -r pdf.js && TMPDIR="$work/temp" run -r database.js)
label="above the examples folder"
(cd tree && TMPDIR="$work/temp" run -r examples/pdf.js)
for file in $made; do
    [ -s "temp/$file" ] || fail "$file is not in the temporary folder"
    [ -e "tree/examples/$file" ] || [ -e "tree/$file" ] && fail "$file was written into the tree"
done
grep -q "wrote $work/temp/hello.pdf" tree/stdout || fail "pdf.js did not say where it wrote"

label="in a folder of the user's"
(cd mine && TMPDIR="$work/temp" run -r pdf.js && TMPDIR="$work/temp" run -r database.js)
for file in $made; do
    [ -s "mine/$file" ] || fail "$file is not in the folder the example ran in"
done
grep -q "scores in scores.db" mine/stdout || fail "database.js did not say where it wrote"
finish
