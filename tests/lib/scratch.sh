# Sourced by shell tests with the kaxo binary and the dist folder: sets `kaxo`, `dist` and `tests`
# (the tests folder), and makes a scratch folder `work` with the boot archive the current
# folder; it is removed when the test ends.
kaxo=$(realpath "$1")
dist=$(realpath "$2")
tests=$(realpath "$(dirname "${BASH_SOURCE[0]}")/..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dist/JSBOOT.ZIP" "$work/"
cd "$work"
