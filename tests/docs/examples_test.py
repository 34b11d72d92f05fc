#!/usr/bin/env python3
"""Every command the README, the pages of docs/ and the man pages show runs
as shown, against simulated instruments: the blocks marked <!-- example -->
and the man pages' EXAMPLES. ttyUSB0 and ttyUSB1 are simulated Tz3ks behind
links of those names in a scratch folder (the commands' own folder), with
bench.txt naming both and the sample firmware files beside them; the
package's folder of them (/usr/share/vorobsl/firmware) is the build's. A
block that names `lab-server` reaches ttyUSB0 through ser2net on the
loopback, configured as its page's YAML block says (its serial device read as
ttyUSB0, each TCP port a free one). Each runs on a terminal of its own, where
"Continue? [y/N]" is answered y, and must end with status 0.
The simulator's examples run until they are ended: each must make its
pseudo-terminal and its link, serve an `info` there, and end with status 0 on
SIGTERM.

Usage: examples_test.py VOROBSL VOROBSL_SIM README.md vorobsl.h2m FIRMWARE_FOLDER
                        vorobsl-sim.h2m [PAGE.md...]
"""
import os
import pty
import re
import select
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import textwrap
import threading
import time

vorobsl, simulator, readme, man_include, firmware_folder, sim_man_include = map(
    os.path.abspath, sys.argv[1:7])
pages = [os.path.abspath(page) for page in sys.argv[7:]]
SER2NET = "/usr/sbin/ser2net"
failures = []


def marked_examples(page):
    """(name, script, the page's ser2net configuration for a script that
    names lab-server, else None) for each marked block."""
    text = open(page, encoding="utf-8").read()
    server = re.search(r"```yaml\n(.*?)```", text, re.S)
    pattern = r"<!-- example -->\s*\n(\s*)```sh\n(.*?)\n\s*```"
    examples = []
    for n, found in enumerate(re.finditer(pattern, text, re.S)):
        script = textwrap.dedent(found.group(2))
        config = server.group(1) if server and "lab-server:" in script else None
        examples.append((os.path.basename(page) + " block " + str(n + 1), script, config))
    return examples


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port):
    """Whether a TCP port of this machine listens, read from /proc: asking by
    connecting would make ser2net take its serial port for that client."""
    with open("/proc/net/tcp", encoding="ascii") as table:
        rows = [line.split() for line in table.readlines()[1:]]
    return any(row[1].endswith(f":{port:04X}") and row[3] == "0A" for row in rows)


def device_server(config, folder):
    """ser2net serving config on the loopback in front of ttyUSB0: (its
    process, the page's TCP ports mapped to those it listens on)."""
    ports = {}

    def on_loopback(found):
        ports[found.group(1)] = free_port()
        return f"tcp,127.0.0.1,{ports[found.group(1)]}"

    config = re.sub(r"\btcp,(\d+)", on_loopback, config)
    terminal = os.path.realpath(os.path.join(folder, "ttyUSB0"))
    config = re.sub(r"serialdev,[^,]+,", f"serialdev,{terminal},", config)
    path = os.path.join(folder, "ser2net.yaml")
    with open(path, "w", encoding="utf-8") as file:
        file.write(config)
    # -n: in the foreground; -u: no UUCP lock files.
    process = subprocess.Popen([SER2NET, "-n", "-u", "-c", path],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not all(listening(port) for port in ports.values()):
        if process.poll() is not None or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    return process, ports


def man_examples(include=man_include):
    text = open(include, encoding="utf-8").read()
    section = text.split("[examples]", 1)[1].split("\n[", 1)[0]
    lines = re.findall(r"^\.TP\n\.B (.*)$", section, re.M)
    return [("man page: " + line.replace("\\-", "-"), line.replace("\\-", "-")) for line in lines]


def on_a_terminal(script, folder, env):
    """Runs script with sh -e on a new terminal: (status, everything it printed)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve("/bin/sh", ["sh", "-e", "-c", script], env)
    printed = b""
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 1)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal's far end closed: the script has ended
            break
        if not chunk:
            break
        printed += chunk
        if printed.endswith(b"Continue? [y/N] "):
            os.write(fd, b"y\n")
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), printed.decode("utf-8", "replace")


def run(name, script, server_config=None):
    with tempfile.TemporaryDirectory() as folder:
        simulators = [subprocess.Popen(
            [simulator, "--model", "Tz3k", "--serial", f"TK-04011{n}", "--link",
             os.path.join(folder, f"ttyUSB{n}")], stdout=subprocess.PIPE, text=True)
            for n in (0, 1)]
        for process in simulators:
            process.stdout.readline()  # its terminal is made and linked
        with open(os.path.join(folder, "bench.txt"), "w", encoding="utf-8") as file:
            file.write("./ttyUSB0\n./ttyUSB1\n")
        for sample in os.listdir(firmware_folder):
            shutil.copy(os.path.join(firmware_folder, sample), folder)
        env = dict(os.environ,
                   PATH=os.pathsep.join([os.path.dirname(vorobsl), os.path.dirname(simulator),
                                         os.environ["PATH"]]),
                   HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"), TERM="dumb")
        script = re.sub(r"\bttyUSB([01])\b", r"./ttyUSB\1", script)
        script = script.replace("/usr/share/vorobsl/firmware", firmware_folder)
        if server_config:
            server, ports = device_server(server_config, folder)
            simulators.append(server)
            script = re.sub(r"lab-server:(\d+)", lambda found: f"127.0.0.1:{ports[found.group(1)]}",
                            script)
        status, printed = on_a_terminal(script, folder, env)
        for process in simulators:
            process.terminate()
            process.wait()
        if status != 0:
            failures.append(f"{name}: status {status}\n{script}\n--- it printed:\n{printed}")


def run_simulator(name, line):
    with tempfile.TemporaryDirectory() as folder:
        words = shlex.split(line.replace("/tmp/ttySIM", "ttySIM"))
        words[0] = simulator
        process = subprocess.Popen(words, cwd=folder, stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([process.stdout], [], [], 30)
        path = process.stdout.readline().strip() if ready else ""
        link = os.path.join(folder, "ttySIM")
        linked = os.path.realpath(link) == path
        info = subprocess.run([vorobsl, "info", "--port", link, "--json"], cwd=folder,
                              capture_output=True, text=True, timeout=120,
                              env=dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data")))
        process.terminate()
        status = process.wait()
        if not path.startswith("/dev/") or not linked or status != 0 \
                or info.returncode != 0:
            failures.append(f"{name}: printed {path!r}, ended with {status}, info said\n"
                            f"{info.stdout}{info.stderr}")


simulator_examples = man_examples(sim_man_include)
page_examples = [marked_examples(page) for page in [readme, *pages]]
if not all(page_examples) or not man_examples() or not simulator_examples:
    sys.exit("examples_test: the examples of a page or of the man pages were not found")
examples = [example for found in page_examples for example in found] + man_examples()
threads = [threading.Thread(target=run, args=example) for example in examples]
threads += [threading.Thread(target=run_simulator, args=example)
            for example in simulator_examples]
examples += simulator_examples
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
for failure in failures:
    print("FAILED:", failure)
print(f"examples_test: {len(examples)} examples, {len(failures)} failed")
sys.exit(1 if failures else 0)
