#!/usr/bin/env python3
"""A news server that never stops, for measuring kestrum-find against it (bench/hostile.sh).

Usage: hostile_server.py PORT MODE   (MODE: listing, groups, line, drip)
Greets, answers MODE READER, and answers the first LIST with 215 and then, until the client
goes: listing -- lines with a long tail (the listing's size limit), groups -- short group
lines (the rows' limit), line -- one line without end, drip -- one byte every 50 ms; or
many -- 1,900,000 groups and the end of the listing (as many as kestrum-find holds: the
sort and the output at their largest).
"""
import socket
import sys
import time

PATTERNS = {
    "listing": b"alt.endless 1 1 1 y " + b"j" * 4000 + b"\r\n",
    "groups": b"".join(b"alt.endless.g%07d 1 1 1 y\r\n" % i for i in range(4096)),
    "line": b"x" * 65536,
    "drip": b"x",
}


def serve(port, mode):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    conn, _ = listener.accept()
    conn.sendall(b"200 hostile.example ready\r\n")
    pending = b""
    while b"\n" not in pending or b"LIST" not in pending.upper():
        data = conn.recv(4096)
        if not data:
            return
        pending += data
        if b"CAPABILITIES\r\n" in pending:
            conn.sendall(b"500 What?\r\n")  # an older server
            pending = pending.replace(b"CAPABILITIES\r\n", b"")
        if b"MODE READER\r\n" in pending:
            conn.sendall(b"200 reader\r\n")
            pending = pending.replace(b"MODE READER\r\n", b"")
    conn.sendall(b"215 list follows\r\n")
    if mode == "many":
        for start in range(0, 1900000, 100000):
            conn.sendall(b"".join(b"alt.many.g%07d 1 1 %d y\r\n" % (i, i * 7919 % 100003)
                                  for i in range(start, start + 100000)))
        conn.sendall(b".\r\n")
        conn.recv(1)  # until the client goes
        return
    chunk = PATTERNS[mode]
    if mode != "drip":
        chunk = chunk * max(1, (1 << 20) // len(chunk))
    sent = 0
    try:
        while True:
            conn.sendall(chunk)
            sent += len(chunk)
            if mode == "drip":
                time.sleep(0.05)
    except OSError:
        pass
    print(f"{mode}: sent {sent / (1 << 20):.1f} MiB", file=sys.stderr)


if __name__ == "__main__":
    serve(int(sys.argv[1]), sys.argv[2])
