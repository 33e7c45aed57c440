#!/usr/bin/env python3
"""A relay between a program and an X server, on a display of its own, that
gives the server the requests of the program's second connection, from the
first SendEvent on, only once the first connection has closed: an order
between two connections that the X protocol leaves to the server, and that a
loaded machine brings about now and then. SDL opens two connections, the
second only to send the window its wake-up message; held so, a message that
SDL sends to the window while the program ends reaches the server after the
window is gone, every time.

Takes a free display number as an X server does (its lock file, made
atomically) and writes it, with a newline, to file descriptor 3 once it
accepts connections. Ends on SIGTERM, its lock file and socket removed.
Usage: x_relay.py SERVER_DISPLAY 3>FILE"""

import itertools
import os
import signal
import socket
import struct
import sys
import threading

SOCKETS = "/tmp/.X11-unix"
SEND_EVENT = 25  # the core protocol's opcode


def take_display_number():
    """A display number no server has, and its lock file (the X servers' way)."""
    for number in range(200, 1000):
        lock = f"/tmp/.X{number}-lock"
        try:
            descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(descriptor, f"{os.getpid():10d}\n".encode())
        os.close(descriptor)
        return number, lock
    raise SystemExit("x_relay: no free display number")


class SecondConnection:
    """The requests of the second connection as they come: passed on up to
    its first SendEvent, then held until the first connection has closed."""

    def __init__(self, upstream):
        self.upstream = upstream
        self.parsed = b""
        self.setup_done = False
        self.little_endian = True
        self.held = None  # bytes held, once a SendEvent has come
        self.released = False
        self.lock = threading.Lock()

    def take(self, data):
        with self.lock:
            if self.released or self.held is not None:
                if self.released:
                    self.upstream.sendall(data)
                else:
                    self.held += data
                return
            self.parsed += data
            passed = self.pass_requests()
            self.upstream.sendall(self.parsed[:passed])
            rest = self.parsed[passed:]
            if self.held is not None:
                self.held += rest
                self.parsed = b""
            else:
                self.parsed = rest

    def pass_requests(self):
        """How many bytes of `parsed` go on now: whole requests before the
        first SendEvent (which starts the holding)."""
        data = self.parsed
        at = 0
        if not self.setup_done:
            if len(data) < 12:
                return 0
            self.little_endian = data[0:1] == b"l"
            name, value = struct.unpack(self.order() + "HH", data[6:10])
            length = 12 + pad(name) + pad(value)
            if len(data) < length:
                return 0
            self.setup_done = True
            at = length
        while len(data) - at >= 4:
            opcode = data[at]
            (units,) = struct.unpack(self.order() + "H", data[at + 2:at + 4])
            if units == 0:  # BIG-REQUESTS: the length follows
                if len(data) - at < 8:
                    break
                (units,) = struct.unpack(self.order() + "I", data[at + 4:at + 8])
            if opcode == SEND_EVENT:
                print("x_relay: the second connection's SendEvent held", file=sys.stderr, flush=True)
                self.held = b""
                break
            if len(data) - at < units * 4:
                break
            at += units * 4
        return at

    def order(self):
        return "<" if self.little_endian else ">"

    def release(self):
        with self.lock:
            self.released = True
            print(f"x_relay: the first connection closed; {len(self.held or b'')} bytes of the second go on",
                  file=sys.stderr, flush=True)
            if self.held:
                self.upstream.sendall(self.held)
            self.held = None


def pad(length):
    return (length + 3) // 4 * 4


def copy(source, take, at_end=None):
    try:
        while data := source.recv(65536):
            take(data)
    except OSError:
        pass
    if at_end:
        at_end()


def end_writing(connection):
    try:
        connection.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def main():
    server = sys.argv[1].split(":")[1].split(".")[0]
    number, lock = take_display_number()
    path = f"{SOCKETS}/X{number}"
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        if os.path.exists(path):
            os.unlink(path)
        listener.bind(path)
        listener.listen()
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        with os.fdopen(3, "w") as ready:
            ready.write(f"{number}\n")
        second = None
        first_closed = threading.Event()
        for index in itertools.count():
            client, _ = listener.accept()
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(f"{SOCKETS}/X{server}")
            threading.Thread(target=copy, args=(upstream, client.sendall, lambda c=client: end_writing(c)),
                             daemon=True).start()
            if index == 0:
                # Once the program has closed it (after its last round trip),
                # the server has taken all its requests.
                def first_done(u=upstream):
                    end_writing(u)
                    first_closed.set()
                    if second:
                        second.release()
                threading.Thread(target=copy, args=(client, upstream.sendall, first_done), daemon=True).start()
            elif index == 1:
                second = SecondConnection(upstream)
                if first_closed.is_set():
                    second.release()
                threading.Thread(target=copy, args=(client, second.take, lambda u=upstream: end_writing(u)),
                                 daemon=True).start()
            else:
                threading.Thread(target=copy, args=(client, upstream.sendall, lambda u=upstream: end_writing(u)),
                                 daemon=True).start()
    finally:
        for name in (path, lock):
            try:
                os.unlink(name)
            except OSError:
                pass


if __name__ == "__main__":
    main()
