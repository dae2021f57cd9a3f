# The code that runs at interrupt time, read from the built program: the tick handler and the
# VGM player lie in the resident code section that the program locks in full, and every call
# and jump in that section stays inside it (the processor's port instructions aside, which the
# platform provides), and every variable it touches lies in the resident data section or is
# the millisecond counter.
. "$(dirname "$0")/../../lib/common.sh"

touch stdout stderr
nm -S -C "$kaxo" >symbols || fail "nm could not read the program"
objdump -d -C --no-show-raw-insn "$kaxo" >code || fail "objdump could not read the program"

python3 - symbols code <<'PY' || fail "interrupt-time code reaches outside what is locked"
import re, sys

symbols = {}   # name -> (address, size)
by_address = []
for line in open(sys.argv[1]):
    m = re.match(r"([0-9a-f]+) (?:([0-9a-f]+) )?(\w) (.+)$", line.rstrip("\n"))
    if not m:
        continue
    address, size = int(m.group(1), 16), int(m.group(2) or "0", 16)
    symbols.setdefault(m.group(4), (address, size))
    by_address.append((address, size, m.group(4)))

problems = []

def section(name):
    start, stop = symbols.get("__start_" + name), symbols.get("__stop_" + name)
    if not start or not stop:
        problems.append("no section %s with start and end symbols" % name)
        return (0, 0)
    return (start[0], stop[0])

code = section("kaxo_resident_code")
data = section("kaxo_resident_data")

def inside(address, area):
    return area[0] <= address < area[1]

def name_at(address):
    for start, size, name in by_address:
        if start <= address < start + max(size, 1):
            return name
    return "?"

handlers = ["kaxo::tick_handler()", "vgm_timer_handler", "vgm_opl2_write"]
for handler in handlers:
    if handler not in symbols:
        problems.append("no symbol " + handler)
        continue
    address, size = symbols[handler]
    if not (inside(address, code) and address + size <= code[1]):
        problems.append("%s (%#x, %d bytes) lies outside the resident code %#x..%#x" %
                        (handler, address, size, *code))

# The routines of the platform that stand for single port instructions on the real machine.
ports = {symbols[n][0] for n in ("inportb", "outportb") if n in symbols}
if "vgm_state" in symbols and not inside(symbols["vgm_state"][0], data):
    problems.append("vgm_state lies outside the resident data")

# Walk every instruction of the handlers and of the whole resident code.
walked = set()
counter = set()
for line in open(sys.argv[2]):
    m = re.match(r"\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
    if not m:
        continue
    at = int(m.group(1), 16)
    in_code = inside(at, code)
    in_handler = any(h in symbols and symbols[h][0] <= at < sum(symbols[h]) for h in handlers)
    if not (in_code or in_handler):
        continue
    walked.add(at)
    mnemonic, operands = m.group(2), m.group(3)
    # Prefixes such as "notrack jmp" or "bnd call" come before the instruction itself.
    while mnemonic in ("notrack", "bnd", "rep", "repz", "repnz", "lock", "cs", "ds") and operands:
        mnemonic, _, operands = operands.partition(" ")
        operands = operands.strip()
    where = "%#x in %s" % (at, name_at(at))
    if mnemonic.startswith(("call", "j", "loop")):
        target = re.match(r"([0-9a-f]+) <", operands)
        if not target:
            problems.append("%s: indirect %s %s" % (where, mnemonic, operands))
        elif not inside(int(target.group(1), 16), code) and int(target.group(1), 16) not in ports:
            problems.append("%s: %s to %s" % (where, mnemonic, target.group(1) + " " +
                            operands[len(target.group(1)):].strip()))
    reference = re.search(r"# ([0-9a-f]+) <([^>]+)>", operands)
    if reference:
        address, label = int(reference.group(1), 16), reference.group(2)
        if label.startswith("Kaxo+") or label == "Kaxo":
            counter.add(address)
        elif not (inside(address, data) or inside(address, code)):
            problems.append("%s: reads or writes %s outside the resident data" % (where, label))
if len(counter) > 1:
    problems.append("more of the settings record than one counter: %s" %
                    ", ".join(hex(a) for a in sorted(counter)))
if not walked:
    problems.append("no instruction of the handlers found")

for p in problems[:20]:
    print(p)
if len(problems) > 20:
    print("... and %d more" % (len(problems) - 20))
sys.exit(1 if problems else 0)
PY
finish
