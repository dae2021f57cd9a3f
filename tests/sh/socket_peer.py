"""The other end of socket_peer.sh: a TCP echo server, a UDP echo and a TCP client of Kaxo's
server, all on loopback. Prints the ports on one line, then exits 0 when every exchange went as
expected."""
import socket
import time

from peers import LIMIT, LO, check, failures, serve


def free_port():
    with socket.socket() as s:
        s.bind((LO, 0))
        return s.getsockname()[1]


def tcp_echo(server):
    conn, _ = server.accept()
    conn.settimeout(LIMIT)
    with conn, conn.makefile("rb") as lines:
        for line in lines:
            text = line.rstrip(b"\r\n")
            conn.sendall(b"echo:" + text + b"\r\n")
            if text == b"bye":
                break


def udp_echo(udp):
    udp.settimeout(LIMIT)
    data, sender = udp.recvfrom(2048)
    udp.sendto(b"udp:" + data + b":" + str(sender[1]).encode() + b"\n", sender)


def client_of_kaxo(port):
    deadline = time.time() + LIMIT
    while True:
        try:
            conn = socket.create_connection((LO, port), timeout=LIMIT)
            break
        except ConnectionRefusedError:
            if time.time() > deadline:
                failures.append("Kaxo's server never listened")
                return
            time.sleep(0.1)
    with conn, conn.makefile("rb") as lines:
        conn.sendall(b"hello kaxo\r\n")
        check(lines.readline(), b"hello python\r\n", "Kaxo's answer")


def main():
    server = socket.socket()
    server.bind((LO, 0))
    server.listen(1)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind((LO, 0))
    kaxo_port, kaxo_udp = free_port(), free_port()
    serve([(tcp_echo, server), (udp_echo, udp), (client_of_kaxo, kaxo_port)],
          [server.getsockname()[1], udp.getsockname()[1], kaxo_port, kaxo_udp])


main()
