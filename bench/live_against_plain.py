#!/usr/bin/env python3
"""The real program against the plain receiver, live, taken in turn.

Runs the release build's QV74xx on a display (Xvfb when none is set) with
simulated cases streaming at full scale (32 cases of 8 modules at 5,000
sets/s by default), driven as a remote client drives it (search, balance,
start, stop on the forwarding server), and bench_plain_receiver on the same
streams, one after the other, and prints each one's CPU seconds a second
and their ratio:

  noview  the program with no view opened by the user (the table view a run
          opens stays) against the plain receiver;
  client  the same with a forwarding client taking every packet, against
          the plain receiver;
  views   the program with every view open (curve, bar, table, history in
          front, opened from the Window menu with xdotool) against the
          program with none.

    python3 bench/live_against_plain.py [--bin build/bin] [--pairs 3]
        [--modes noview,client,views] [--settle 5] [--measure 10]

Build first: cmake --build build --target QV74xx qv_case_sim bench_plain_receiver
stage_data. Needs Xvfb (when no DISPLAY is set) and xdotool (for "views").
The program listens on its fixed ports (5001 and 2501): nothing else may
hold them, or run the script in a network namespace of its own:

    unshare -rn sh -c 'ip link set lo up && python3 bench/live_against_plain.py'
"""

import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

CASE_PORT = 5001
REMOTE_PORT = 2501
HEADER = struct.Struct("<IIIHHI")  # magic, type, one, data, reply, length
FIND_CASE, BALANCE, START, STOP = 2, 3, 4, 5
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_split(pid):
    """User and system CPU seconds of a process, all its threads."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) / TICKS, int(fields[12]) / TICKS


def cpu_seconds(pid):
    return sum(cpu_split(pid))


class RemoteClient:
    """A client of the program's forwarding server; its own thread takes
    every packet, as a client that keeps up with the forwarding does."""

    def __init__(self, deadline=30.0):
        end = time.monotonic() + deadline
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", REMOTE_PORT), timeout=2)
                break
            except OSError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.2)
        self.sock.settimeout(None)
        self.replies = []
        self.cond = threading.Condition()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        buffer = bytearray(1 << 20)
        inbox = bytearray()
        while True:
            try:
                n = self.sock.recv_into(buffer)
            except OSError:
                n = 0
            if n <= 0:
                with self.cond:
                    self.cond.notify_all()
                return
            inbox += buffer[:n]
            while len(inbox) >= HEADER.size:
                _, kind, _, data, reply, length = HEADER.unpack_from(inbox)
                if len(inbox) < HEADER.size + length:
                    break
                if reply and not data:
                    payload = bytes(inbox[HEADER.size:HEADER.size + length])
                    with self.cond:
                        self.replies.append((kind, payload))
                        self.cond.notify_all()
                del inbox[:HEADER.size + length]

    def command(self, text, kind, timeout=120.0):
        with self.cond:
            start = len(self.replies)
        self.sock.sendall(text.encode())
        end = time.monotonic() + timeout
        with self.cond:
            while True:
                for k, payload in self.replies[start:]:
                    if k == kind:
                        return payload
                left = end - time.monotonic()
                if left <= 0:
                    raise RuntimeError(f"no answer to {text}")
                self.cond.wait(left)

    def close(self):
        self.sock.close()
        self.thread.join(timeout=5)


def thread_seconds(pid):
    """CPU seconds by thread name (threads of one name summed)."""
    times = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        times[name] = times.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / TICKS
    return times


def stored_blocks(folder):
    total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".dat"):
                total += os.path.getsize(os.path.join(root, name))
    return total // 68


class Display:
    """The DISPLAY to use: the caller's, or an Xvfb of our own."""

    def __init__(self):
        self.process = None
        if os.environ.get("DISPLAY"):
            self.name = os.environ["DISPLAY"]
            return
        self.name = ":77"
        self.process = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        if shutil.which("openbox"):
            self.wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=self.name),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)

    def close(self):
        if self.process:
            self.process.terminate()
            self.process.wait()


class Bench:
    def __init__(self, args):
        self.args = args
        self.bin = os.path.abspath(args.bin)
        self.work = tempfile.mkdtemp(prefix="qv_live_")
        self.display = Display()
        self.simulator_args = ["--sine-period", "100", "--sine-amplitude", "4000"]
        help_text = subprocess.run([os.path.join(self.bin, "qv_case_sim"), "--help"], capture_output=True,
                                   text=True).stderr + subprocess.run(
            [os.path.join(self.bin, "qv_case_sim"), "--help"], capture_output=True, text=True).stdout
        # Both sides get the streams at the fixed rate, whatever the program commands.
        if "--fixed-rate" in help_text:
            self.simulator_args.append("--fixed-rate")
        self.program_folder = self.make_program_folder()
        self.program_files = set(os.listdir(self.program_folder))
        for name in self.program_files:
            if name.endswith((".INI", ".dap")):
                shutil.copy(os.path.join(self.program_folder, name), self.work)

    def make_program_folder(self):
        folder = os.path.join(self.work, "program")
        os.makedirs(folder)
        # The program folder is the folder of the running file itself: links
        # to the files, not symbolic ones.
        for name in os.listdir(self.bin):
            if name == "QV74xx" or name.endswith(".so"):
                try:
                    os.link(os.path.join(self.bin, name), os.path.join(folder, name))
                except OSError:
                    shutil.copy(os.path.join(self.bin, name), folder)
        shutil.copy(os.path.join(self.bin, "QV7416.INI"), folder)
        with open(os.path.join(folder, "QV7416.INI"), "rb") as f:
            text = f.read()
        if b"OutControlEnable=" in text:
            text = re.sub(rb"OutControlEnable=[^\r\n]*", b"OutControlEnable=1", text)
        else:
            text = text.replace(b"[System]\r\n", b"[System]\r\nOutControlEnable=1\r\n", 1)
        # The instrument offers the cases' rate, so that the program runs at
        # the rate they stream at (its files' pieces follow the run's rate).
        count = re.search(rb"FrequencyLevelCount=(\d+)", text)
        if count:
            n = int(count.group(1))
            level = f"Frequency{n}={self.args.rate:g},{self.args.rate:g}Hz,{n + 1:03d}\r\n".encode()
            text = text.replace(count.group(0), f"FrequencyLevelCount={n + 1}".encode(), 1)
            last = re.search(rb"Frequency%d=[^\r\n]*\r?\n" % (n - 1), text)
            text = text[:last.end()] + level + text[last.end():]
        with open(os.path.join(folder, "QV7416.INI"), "wb") as f:
            f.write(text)
        with open(os.path.join(folder, "MapCfg.ini"), "w", newline="") as f:
            for i in range(self.args.cases):
                f.write(f"[127.0.0.{i + 2}]\r\nMapID={i}\r\n")
        # The run's settings the program starts with: continuous at the cases' rate.
        with open(os.path.join(folder, "QV7416.dap"), "w", newline="") as f:
            f.write(f"[SystemParam]\r\nSampleMode=2\r\nSampleFreq={self.args.rate:g}\r\n")
        return folder

    def start_cases(self):
        cases = []
        for i in range(self.args.cases):
            cases.append(subprocess.Popen(
                [os.path.join(self.bin, "qv_case_sim"), "--port", str(CASE_PORT), "--local", f"127.0.0.{i + 2}",
                 "--case", str(i), "--modules", str(self.args.modules), "--rate", str(self.args.rate)]
                + self.simulator_args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return cases

    def plain(self):
        folder = os.path.join(self.work, "plain")
        shutil.rmtree(folder, ignore_errors=True)
        out = subprocess.run(
            [os.path.join(self.bin, "bench_plain_receiver"), str(self.args.cases), str(self.args.modules),
             str(self.args.rate), folder, str(int(self.args.settle * 1000)), str(int(self.args.measure * 1000))]
            + self.simulator_args, capture_output=True, text=True, check=True).stdout
        figures = dict(item.split("=") for item in out.split())
        if self.args.threads:
            print(f"  plain: user {float(figures['user']):.3f} core", flush=True)
        shutil.rmtree(folder, ignore_errors=True)
        return float(figures["core"]), float(figures["sets_per_s"])

    def views(self, pid):
        window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(pid), "--onlyvisible", "--name", "QV"],
                                capture_output=True, text=True, env=self.env()).stdout.split()
        if not window:
            raise RuntimeError("the program's window was not found")
        for key in ["r", "i", "b", "s"]:  # curve, bar, table, then the history in front
            subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], env=self.env())
            subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+w"], env=self.env())
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", key], env=self.env())
            time.sleep(1.0)

    def env(self):
        # A lock, settings and recent files of its own: another instance of
        # the program may run beside the benchmark.
        private = os.path.join(self.work, "user")
        os.makedirs(private, mode=0o700, exist_ok=True)
        return dict(os.environ, DISPLAY=self.display.name, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=private,
                    XDG_CONFIG_HOME=private)

    def program(self, mode):
        # Every start as the first: what an earlier start left (its project,
        # balance, layout and settings, its user settings) goes.
        shutil.rmtree(os.path.join(self.work, "user"), ignore_errors=True)
        for name in os.listdir(self.program_folder):
            if name not in self.program_files:
                path = os.path.join(self.program_folder, name)
                shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
        for name in self.program_files:
            if name.endswith((".INI", ".dap")):
                shutil.copy(os.path.join(self.work, name), self.program_folder)
        log = open(os.path.join(self.work, "program.log"), "w")
        program = subprocess.Popen([os.path.join(self.program_folder, "QV74xx")], env=self.env(), stdout=log,
                                   stderr=subprocess.STDOUT)
        cases = self.start_cases()
        client = None
        try:
            client = RemoteClient()
            time.sleep(2.0)  # the cases connect
            found = client.command("QVDAS_FINDCASE", FIND_CASE)
            units = struct.unpack_from("<I", found)[0] if len(found) >= 4 else 0
            if units != self.args.cases * self.args.modules:
                raise RuntimeError(f"the search found {units} units")
            # A balance asked while the search still reads the channels is
            # refused (answered 0): asked again until it balances.
            for attempt in range(10):
                balanced = client.command("QVDAS_BALANCE", BALANCE, timeout=60.0)
                if struct.unpack_from("<I", balanced)[0] == 4:
                    break
                if attempt == 9:
                    raise RuntimeError("the balance failed")
                time.sleep(1.0)
            time.sleep(2.0)
            started = client.command("QVDAS_STARTSAMPLE", START)
            if struct.unpack_from("<I", started)[0] != 1:
                raise RuntimeError("the run did not start")
            if mode != "client":
                client.close()
                client = None
            if mode == "views":
                self.views(program.pid)
                if self.args.keep:  # what the views showed, to look at
                    subprocess.run(["import", "-window", "root", os.path.join(self.work, "views.png")],
                                   env=self.env())
            time.sleep(self.args.settle)
            folder = os.path.join(self.program_folder, "Projects", "NetCtrl")
            blocks, cpu, wall = stored_blocks(folder), cpu_seconds(program.pid), time.monotonic()
            split = cpu_split(program.pid)
            threads = thread_seconds(program.pid)
            if self.args.profile:
                subprocess.run(["perf", "record", "-F", "499", "--call-graph", "dwarf,8192", "-p", str(program.pid), "-o",
                                os.path.join(self.work, f"perf-{mode}.data"), "--", "sleep",
                                str(self.args.measure)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            elif self.args.syscalls:
                subprocess.run(["timeout", "-s", "INT", str(self.args.measure), "strace", "-c", "-f", "-p",
                                str(program.pid), "-o", os.path.join(self.work, f"syscalls-{mode}.txt")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            else:
                time.sleep(self.args.measure)
            seconds = time.monotonic() - wall
            core = (cpu_seconds(program.pid) - cpu) / seconds
            if self.args.threads:
                user, system = (after - before for after, before in zip(cpu_split(program.pid), split))
                print(f"  user {user / seconds:.3f} core, system {system / seconds:.3f} core", flush=True)
                after = thread_seconds(program.pid)
                spent = sorted(((after[k] - threads.get(k, 0.0)) / seconds, k) for k in after)
                print("  threads: " + ", ".join(f"{k} {v:.3f}" for v, k in reversed(spent[-6:])), flush=True)
            sets = (stored_blocks(folder) - blocks) / (self.args.cases * self.args.modules) / seconds
            if client is None:
                client = RemoteClient()
            client.command("QVDAS_STOPSAMPLE", STOP)
            return core, sets
        except Exception:
            # What the program showed when it did not answer.
            subprocess.run(["import", "-window", "root", os.path.join(self.work, "failure.png")], env=self.env())
            raise
        finally:
            if client is not None:
                client.close()
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
            for case in cases:
                case.terminate()
            for case in cases:
                case.wait()

    def close(self):
        self.display.close()
        if self.args.keep:
            print(f"kept: {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)


def compare(bench, name, first, second, pairs):
    """Takes the two sides in turn; prints each pair and the ratio of the sums."""
    a_cores, b_cores = [], []
    for pair in range(pairs):
        a, a_sets = first()
        b, b_sets = second()
        a_cores.append(a)
        b_cores.append(b)
        print(f"{name} pair {pair + 1}: {a:.3f} core ({a_sets:.0f} sets/s) against {b:.3f} core "
              f"({b_sets:.0f} sets/s): {a / b:.2f}", flush=True)
    ratios = [a / b for a, b in zip(a_cores, b_cores)]
    print(f"{name}: sums {sum(a_cores) / sum(b_cores):.2f}, median {statistics.median(ratios):.2f}, "
          f"pairs {min(ratios):.2f}-{max(ratios):.2f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--pairs", type=int, default=3)
    parser.add_argument("--modes", default="noview,client,views")
    parser.add_argument("--cases", type=int, default=32)
    parser.add_argument("--modules", type=int, default=8)
    parser.add_argument("--rate", type=float, default=5000.0)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--measure", type=float, default=10.0)
    parser.add_argument("--keep", action="store_true", help="keep the work folder (the program's log)")
    parser.add_argument("--threads", action="store_true", help="print the program's busiest threads")
    parser.add_argument("--profile", action="store_true", help="record a perf profile of the program (with --keep)")
    parser.add_argument("--syscalls", action="store_true", help="count the program's system calls (with --keep)")
    args = parser.parse_args()
    bench = Bench(args)
    try:
        for mode in args.modes.split(","):
            if mode == "views":
                compare(bench, "views against no view", lambda: bench.program("views"),
                        lambda: bench.program("noview"), args.pairs)
            else:
                compare(bench, f"program ({mode}) against plain", lambda m=mode: bench.program(m), bench.plain,
                        args.pairs)
    finally:
        bench.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
