"""What the python peers of the socket tests share: the loopback address, the time limit, the
list of failures, and the run of the peer's threads."""
import sys
import threading

LO = "127.0.0.1"
LIMIT = 30  # seconds for the whole exchange
failures = []


def check(got, want, what):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def serve(jobs, ports):
    """Runs each (function, argument) of jobs in a thread of its own, prints the ports on one
    line, waits for the threads and exits 0 when none of them failed."""
    threads = [threading.Thread(target=f, args=(a,), name=f.__name__, daemon=True)
               for f, a in jobs]
    for t in threads:
        t.start()
    print(*ports, flush=True)
    for t in threads:
        t.join(LIMIT)
        if t.is_alive():
            failures.append(f"{t.name} did not finish")
    for f in failures:
        print(f, file=sys.stderr)
    sys.exit(1 if failures else 0)
