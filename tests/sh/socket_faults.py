"""The other end of socket_faults.sh: peers that misbehave, each on a loopback port of its own.
Prints the ports on one line, then exits 0 when every peer saw what it expected.

  reset    sends ten bytes, waits for one byte, then resets the connection (twice)
  half     sends a line without its end and closes its sending half, then reads Kaxo's answer
  mute     listens but never accepts: the connection is made, nothing ever arrives
  flood    sends FLOOD_BYTES bytes of a counted pattern as fast as it can, then closes
  control  gets the port of Kaxo's listener, waits for a line, connects, says hello, resets
"""
import socket
import struct

from peers import LIMIT, LO, failures, serve

FLOOD_BYTES = 8 << 20


def listener(backlog=1):
    s = socket.socket()
    s.bind((LO, 0))
    s.listen(backlog)
    return s


def flood_chunk(start, n):
    # Byte k of the flood is (k * 7 + (k >> 16)) & 255, so that every offset can be checked;
    # start is a multiple of 64 KiB, where k * 7 wraps to 0.
    shift = bytes(((i + (start >> 16)) & 255) for i in range(256))
    return bytes((k * 7) & 255 for k in range(n)).translate(shift)


def reset(server):
    for _ in range(2):
        conn, _ = server.accept()
        conn.settimeout(LIMIT)
        conn.sendall(b"0123456789")
        if conn.recv(1) != b"r":
            failures.append("reset: Kaxo did not ask for the reset")
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        conn.close()


def half(server):
    conn, _ = server.accept()
    conn.settimeout(LIMIT)
    with conn:
        conn.sendall(b"no line end")
        conn.shutdown(socket.SHUT_WR)
        got = b""
        while True:
            part = conn.recv(100)
            if not part:
                break
            got += part
        if got != b"still here\r\n":
            failures.append(f"half: got {got!r} after closing one half")


def flood(server):
    conn, _ = server.accept()
    with conn:
        chunk = 1 << 16
        for start in range(0, FLOOD_BYTES, chunk):
            conn.sendall(flood_chunk(start, chunk))


def control(server):
    conn, _ = server.accept()
    conn.settimeout(LIMIT)
    with conn, conn.makefile("rb") as lines:
        port = int(lines.readline())
        # Kaxo's listener has nobody yet; it says when to come.
        if lines.readline() != b"come\r\n":
            failures.append("control: no word to come")
            return
        with socket.create_connection((LO, port), timeout=LIMIT) as client, \
                client.makefile("rb") as answers:
            client.sendall(b"hello\n")
            if answers.readline() != b"bye\r\n":
                failures.append("control: Kaxo's listener did not answer")
            client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))


def main():
    names = ("reset", "half", "flood", "control")
    servers = [listener() for _ in names]
    mute = listener(8)
    serve([(globals()[name], s) for name, s in zip(names, servers)],
          [s.getsockname()[1] for s in servers] + [mute.getsockname()[1], FLOOD_BYTES])


main()
