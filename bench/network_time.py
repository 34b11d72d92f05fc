#!/usr/bin/env python3
"""What a device server in the way costs a whole update: one simulated Tz3k
at wire speed (vorobsl-sim --wire-speed) on a pseudo-terminal, updated
directly, then through Debian's ser2net on the loopback as socket:// (raw
TCP) and rfc2217:// (Telnet with COM-PORT-OPTION), each timed against the
direct update (goal: at most 1.02). Then both again behind a small proxy
that delays every byte by half of 50 ms and of 200 ms each way, as a far
site's network would: whether the update still succeeds, and its time.

The serial layer's own waits stay as they are, so a long round trip can
turn an answer into a time-out and a retry; the table says so by the time
and the result.

Usage: bench/network_time.py [BUILD_DIR]   (default build/default)
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

SER2NET = "/usr/sbin/ser2net"
build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
vorobsl = os.path.join(build, "cli", "vorobsl")
simulator = os.path.join(build, "sim", "vorobsl-sim")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def await_listening(port, process):
    while True:
        if process.poll() is not None:
            sys.exit(f"network_time.py: the server for port {port} ended")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)


class DelayingProxy:
    """Forwards one loopback port to another, every chunk held for delay
    seconds in each direction (the round trip is twice that), order kept."""

    def __init__(self, target, delay):
        self.target, self.delay = target, delay
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.target))
            for a, b in ((client, server), (server, client)):
                a.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                self._pipe(a, b)

    def _pipe(self, source, sink):
        chunks = []
        ready = threading.Condition()

        def read():
            while True:
                try:
                    data = source.recv(4096)
                except OSError:
                    data = b""
                with ready:
                    chunks.append((time.monotonic() + self.delay, data))
                    ready.notify()
                if not data:
                    return

        def write():
            while True:
                with ready:
                    while not chunks:
                        ready.wait()
                    due, data = chunks.pop(0)
                time.sleep(max(0.0, due - time.monotonic()))
                try:
                    if not data:
                        sink.shutdown(socket.SHUT_WR)
                        return
                    sink.sendall(data)
                except OSError:
                    return

        threading.Thread(target=read, daemon=True).start()
        threading.Thread(target=write, daemon=True).start()

    def close(self):
        self.listener.close()


def update(route, round_trip_ms=0):
    """One update of a fresh instrument by route ("direct", "socket",
    "rfc2217"): (seconds, exit status)."""
    with tempfile.TemporaryDirectory() as folder:
        link = os.path.join(folder, "port")
        sim = subprocess.Popen([simulator, "--model", "Tz3k", "--wire-speed", "--link", link],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        terminal = sim.stdout.readline().strip()
        helpers = []
        port = link
        if route != "direct":
            listen = free_port()
            config = os.path.join(folder, "ser2net.yaml")
            accepter = "telnet(rfc2217),tcp" if route == "rfc2217" else "tcp"
            with open(config, "w", encoding="utf-8") as file:
                file.write("connection: &instrument\n"
                           f"  accepter: {accepter},127.0.0.1,{listen}\n"
                           f"  connector: serialdev,{terminal},9600n81,local\n")
            server = subprocess.Popen([SER2NET, "-n", "-u", "-c", config],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            helpers.append(server)
            await_listening(listen, server)
            if round_trip_ms:
                proxy = DelayingProxy(listen, round_trip_ms / 2000)
                listen = proxy.port
            port = f"{route}://127.0.0.1:{listen}"
        start = time.monotonic()
        done = subprocess.run([vorobsl, "update", "--yes", "--data-dir",
                               os.path.join(folder, "data"), "--port", port],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - start
        for process in [*helpers, sim]:
            process.terminate()
            process.wait()
        return seconds, done.returncode


direct, status = update("direct")
if status != 0:
    sys.exit(f"network_time.py: the direct update failed ({status})")
print(f"direct pty:                 {direct:6.2f} s")
results = {"direct": round(direct, 2)}
for route in ("socket", "rfc2217"):
    seconds, status = update(route)
    results[route] = {"seconds": round(seconds, 2), "ratio": round(seconds / direct, 3),
                      "exit": status}
    print(f"{route + '://':10} loopback:      {seconds:6.2f} s  ratio {seconds / direct:.3f}"
          f"  (goal 1.02){'' if status == 0 else f'  FAILED, exit {status}'}")
for round_trip_ms in (50, 200):
    for route in ("socket", "rfc2217"):
        seconds, status = update(route, round_trip_ms)
        results[f"{route}+{round_trip_ms}ms"] = {"seconds": round(seconds, 2), "exit": status}
        print(f"{route + '://':10} {round_trip_ms:3} ms round trip: {seconds:6.2f} s  "
              f"{'updated' if status == 0 else f'FAILED, exit {status}'}")
print(json.dumps(results))
