#!/usr/bin/env python3
"""A news server that takes its time, for watching the desktop program work (bench/watch.sh).

Usage: paced_server.py PORT MODE [RATE] [SECONDS]
  paced  -- greets, answers CAPABILITIES (LIST COUNTS), MODE READER, and a LIST COUNTS with
            RATE groups a second (default 10000) for SECONDS (default 30), then the end line
  silent -- takes the connection and never says a word
Serves one connection after another. Prints "closed TIME" (seconds since the epoch) each time
the client closes a connection, and "ready PORT" once it listens.
"""
import select
import socket
import sys
import time


def wait_close(conn):
    """Reads until the client closes; returns when it did."""
    while True:
        try:
            if not conn.recv(65536):
                return
        except OSError:
            return


def serve_paced(conn, rate, seconds):
    conn.sendall(b"200 paced.example ready\r\n")
    pending = b""
    while True:
        while b"\r\n" not in pending:
            data = conn.recv(65536)
            if not data:
                return
            pending += data
        line, pending = pending.split(b"\r\n", 1)
        verb = line.lower()
        if verb == b"capabilities":
            conn.sendall(b"101 caps\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE COUNTS\r\n.\r\n")
        elif verb == b"mode reader":
            conn.sendall(b"200 reader\r\n")
        elif verb.startswith(b"list counts"):
            conn.sendall(b"215 list follows\r\n")
            start = time.monotonic()
            sent = 0
            total = int(rate * seconds)
            while sent < total:
                due = min(total, int((time.monotonic() - start) * rate) + 1)
                if due > sent:
                    chunk = b"".join(b"comp.paced.g%07d %d 1 %d y\r\n" % (i, i + 1, i + 1)
                                     for i in range(sent, due))
                    try:
                        conn.sendall(chunk)
                    except OSError:
                        return
                    sent = due
                # a close shows as a readable socket with nothing to read
                readable, _, _ = select.select([conn], [], [], 0.01)
                if readable:
                    try:
                        if not conn.recv(65536):
                            return
                    except OSError:
                        return
            conn.sendall(b".\r\n")
        elif verb == b"quit":
            conn.sendall(b"205 bye\r\n")
            return
        else:
            conn.sendall(b"500 What?\r\n")


def main():
    port = int(sys.argv[1])
    mode = sys.argv[2]
    rate = float(sys.argv[3]) if len(sys.argv) > 3 else 10000
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 30
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    print("ready %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        if mode == "silent":
            wait_close(conn)
        else:
            serve_paced(conn, rate, seconds)
            wait_close(conn)
        print("closed %.3f" % time.time(), flush=True)
        conn.close()


if __name__ == "__main__":
    main()
