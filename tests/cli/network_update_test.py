#!/usr/bin/env python3
"""Whole updates of a simulated Tz3k that vorobsl reaches the ways a
technician does besides a cable: through Debian's ser2net (RFC 2217 and a
raw TCP port, listening on 127.0.0.1 only) in front of the simulator's
pseudo-terminal, and through a socat pair. A connection that is refused, and
a server that goes away in the middle of the upload (the next run finishes
the instrument from its bootloader, over the network again).

Usage: network_update_test.py VOROBSL VOROBSL_SIM
"""
import os
import signal
import socket
import subprocess
import tempfile
import time

from instrument_runs import (WAIT_S, Simulator, Update, check, children, errors_in,
                             expect_updated, read_state, reset_vector, side_by_side, vorobsl,
                             NEW_RESET_VECTOR)

SER2NET = "/usr/sbin/ser2net"
SOCAT = "/usr/bin/socat"
# Bootloader frames before the 21st write frame: the version, 119 erase
# frames, the address and 20 write frames.
MID_UPLOAD = 1 + 119 + 1 + 20


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Ser2net:
    """ser2net serving one terminal on a loopback port, as RFC 2217 (telnet)
    or raw TCP, configured in YAML; started again on the same port by start()."""

    def __init__(self, folder, terminal, telnet):
        self.port = free_port()
        self.config = os.path.join(folder, "ser2net.yaml")
        accepter = "telnet(rfc2217),tcp" if telnet else "tcp"
        with open(self.config, "w", encoding="utf-8") as file:
            file.write("connection: &instrument\n"
                       f"  accepter: {accepter},127.0.0.1,{self.port}\n"
                       f"  connector: serialdev,{terminal},9600n81,local\n")
        self.url = f"{'rfc2217' if telnet else 'socket'}://127.0.0.1:{self.port}"
        self.start()

    def start(self):
        # -n: stay in the foreground; -u: no UUCP lock files.
        self.process = subprocess.Popen([SER2NET, "-n", "-u", "-c", self.config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(self.process)
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        check(False, f"ser2net never listened on {self.port}")

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()


def run(name, folder, port_of, *faults):
    """A whole update through port_of(folder, the simulator's terminal)."""
    state = os.path.join(folder, "tz3k.state")
    data = os.path.join(folder, "data")
    simulated = Simulator(os.path.join(folder, "terminal"), state, *faults)
    before = read_state(state)["settings"]
    port = port_of(folder, simulated.path)
    expect_updated(name, Update(port, data).finish(), state, data, before)
    simulated.stop()


def through_ser2net(telnet):
    return lambda folder, terminal: Ser2net(folder, terminal, telnet).url


def through_socat_pair(folder, terminal):
    """socat joins a new pseudo-terminal to the simulator's: the virtual pair
    a technician makes. socat holds both ends of its own terminal; vorobsl
    must not take that for another program holding the port."""
    link = os.path.join(folder, "pair")
    children.append(subprocess.Popen([SOCAT, f"pty,raw,echo=0,link={link}",
                                      f"{terminal},raw,echo=0"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    deadline = time.monotonic() + WAIT_S
    while not os.path.exists(link) and time.monotonic() < deadline:
        time.sleep(0.02)
    info = subprocess.run([vorobsl, "info", "--port", link, "--data-dir",
                           os.path.join(folder, "info")], capture_output=True, text=True,
                          timeout=60)
    check(info.returncode == 0 and "Model:    Tz3k" in info.stdout,
          f"socat pair: info said {info.returncode} {info.stdout!r} {info.stderr!r}")
    return link


def refused(folder):
    """A port nobody listens on reads as a port that is not there, named;
    the update ends as on a missing serial port."""
    port = f"socket://127.0.0.1:{free_port()}"
    document = Update(port, os.path.join(folder, "data")).finish()
    errors = [m["text"] for m in document.get("messages", []) if m.get("kind") == "error"]
    check(document.get("exitStatus") == 1 and document.get("result") == -2,
          f"refused: ended with {document.get('exitStatus')}, result {document.get('result')}")
    check(errors == [f'Comm Port "{port}" isn\'t available.\nPlease choose a new Comm Port to use.'],
          f"refused: messages {errors}")


def server_gone_mid_upload(folder):
    """ser2net killed while the instrument takes the firmware: the update
    fails like a pulled cable; the next run, once the server is back,
    recovers the instrument from its bootloader over the network."""
    name = "server gone mid-upload"
    state = os.path.join(folder, "tz3k.state")
    data = os.path.join(folder, "data")
    # The instrument goes deaf in the upload, so the update waits there for seconds.
    simulated = Simulator(os.path.join(folder, "terminal"), state, f"drop={MID_UPLOAD}")
    before = read_state(state)["settings"]
    server = Ser2net(folder, simulated.path, True)
    update = Update(server.url, data)
    held = (update.status.await_line("Uploading new firmware code...")
            and simulated.trace.await_line("connection dropped"))
    if not check(held, f"{name}: never held in the upload"):
        update.kill()
        return
    server.kill()
    document = update.finish()
    check(document.get("exitStatus") == 1 and len(errors_in(document)) == 1,
          f"{name}: first run ended with {document.get('exitStatus')}: {errors_in(document)}")
    after = read_state(state)
    check(after.get("mode") == "active-bootloader" and reset_vector(after) != NEW_RESET_VECTOR,
          f"{name}: not left in the bootloader: {after.get('mode')}")
    server.start()
    expect_updated(f"{name}, second run", Update(server.url, data).finish(), state, data, before)
    simulated.stop()


SCENARIOS = [
    ("RFC 2217", lambda folder: run("RFC 2217", folder, through_ser2net(True))),
    ("raw TCP", lambda folder: run("raw TCP", folder, through_ser2net(False))),
    ("socat pair", lambda folder: run("socat pair", folder, through_socat_pair)),
    ("refused", refused),
    ("server gone mid-upload", server_gone_mid_upload),
]


def in_a_folder(name, scenario):
    """scenario(folder) in a scratch folder of its own, timed."""

    def run():
        started = time.monotonic()
        with tempfile.TemporaryDirectory() as folder:
            scenario(folder)
        print(f"{name}: {time.monotonic() - started:.1f} s")

    return name, run


# Side by side: each has its own instrument, server and data folder.
side_by_side([in_a_folder(*scenario) for scenario in SCENARIOS])
