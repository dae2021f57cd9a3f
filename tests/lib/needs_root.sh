# Tests that act as another user, make devices or mount disks need root, as CI has it: run by an
# ordinary user they are skipped (status 77), not failed.
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: acting as another user needs root"
    exit 77
fi
