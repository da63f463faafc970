#!/usr/bin/env python3
"""Soak of the running program's network surfaces, on loopback only.

Starts build/app/skyloom (or the program given with --program) with a fresh
HOME and XDG folders, a written settings file and Hamlib's dummy rig behind
rigctld, inside a network namespace that holds only loopback (so that nothing
the program does reaches another host), and then, all at once:

  - a TCP API client that sends 10,000 mixed valid and invalid lines and reads
    its replies slowly;
  - 10,000 UDP datagrams to the program's JSON API socket, half from the
    configured server's address (127.0.0.1) and half from 127.0.0.2, among them
    requests that would key the transmitter;
  - 1,000 TCP API connections opened and dropped;
  - an APRS-IS stand-in that sends 64 MiB without a line end.

Meanwhile rigctld's PTT is read every 20 ms. Then a valid, allowed
RIG.SET_TUNE keys the rig and RIG.TX_HALT must unkey it. It prints the figures
and exits non-zero when the program went down, its resident memory after the
soak is more than 10 % above what it was before, the rig was keyed by anything
but the valid request, or Halt left it keyed.

Needs root (for the namespace), rigctld and python3. Takes a few minutes.
    tools/soak_network.py [--program build/app/skyloom]
"""

import argparse
import json
import os
import random
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NAMESPACE_MARK = "SKYLOOM_SOAK_IN_NAMESPACE"

TCP_LINES = 10_000
UDP_DATAGRAMS = 10_000
CONNECTIONS = 1_000
APRS_BYTES = 64 << 20


def enter_namespace():
    """Runs this script again in a network namespace with only loopback."""
    if os.environ.get(NAMESPACE_MARK):
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    os.execvpe("unshare", ["unshare", "--net", sys.executable] + sys.argv, env)


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Rig:
    """rigctld with the dummy rig, and a socket of our own that reads its PTT."""

    def __init__(self, folder):
        self.port = free_port()
        self.process = subprocess.Popen(
            ["rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", str(self.port)],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "rigctld.log"), "w"))
        while True:
            try:
                self.socket = socket.create_connection(("127.0.0.1", self.port))
                break
            except OSError:
                time.sleep(0.1)
        self.reader = self.socket.makefile("rb")

    def ptt(self):
        self.socket.sendall(b"t\n")
        return self.reader.readline().strip() == b"1"

    def stop(self):
        self.socket.close()
        self.process.terminate()
        self.process.wait()


class PttWatch(threading.Thread):
    """Reads the rig's PTT every 20 ms; counts keyed readings outside allowed times."""

    def __init__(self, rig):
        super().__init__(daemon=True)
        self.rig = rig
        self.allowed = False
        self.keyed = False
        self.readings = 0
        self.unallowed_keyed = 0
        self.stopping = False

    def run(self):
        while not self.stopping:
            self.keyed = self.rig.ptt()
            self.readings += 1
            if self.keyed and not self.allowed:
                self.unallowed_keyed += 1
            time.sleep(0.02)


class AprsStandIn(threading.Thread):
    """Takes the program's APRS-IS connections and sends each nothing but 'x'
    until 64 MiB have gone out altogether."""

    def __init__(self):
        super().__init__(daemon=True)
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.sent = 0
        self.connections = 0
        self.logins = []

    def run(self):
        chunk = b"x" * 65536
        while self.sent < APRS_BYTES:
            connection, _ = self.listener.accept()
            self.connections += 1
            connection.settimeout(5)
            try:
                self.logins.append(connection.recv(512).split(b" pass")[0].decode(errors="replace"))
                while self.sent < APRS_BYTES:
                    self.sent += connection.send(chunk)
            except OSError:
                pass
            connection.close()


def api_line(kind, n):
    """One TCP API line: valid requests, wrong flags and numbers, junk."""
    valid = [
        {"type": "STATION.GET_CALLSIGN"}, {"type": "RIG.GET_FREQ"}, {"type": "PING"},
        {"type": "RX.GET_BAND_ACTIVITY"}, {"type": "STATION.GET_CONFIG"},
        {"type": "RIG.SET_TUNE", "value": "off"}, {"type": "TX.GET_QUEUE_DEPTH"},
    ]
    invalid = [
        {"type": "RIG.SET_TUNE", "value": "maybe"}, {"type": "RIG.SET_TUNE", "value": ""},
        {"type": "RIG.SET_TUNE", "value": "2"},
        {"type": "RIG.SET_FREQ", "params": {"DIAL": -7078000}},
        {"type": "RIG.SET_FREQ", "params": {"OFFSET": 9000}},
        {"type": "STATION.SET_HB_INTERVAL", "params": {"INTERVAL": -5}},
        {"type": "STATION.SET_AUTO_REPLY", "value": "perhaps"},
        {"type": "MODE.SET_SPEED", "params": {"SPEED": 3}},
    ]
    if kind == 0:
        return json.dumps(random.choice(valid)).encode()
    if kind == 1:
        return json.dumps(random.choice(invalid)).encode()
    if kind == 2:
        return b"not json " + str(n).encode()
    return b"{" + b"z" * random.randint(100, 60_000)


def slow_tcp_client(port, figures):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port))
    received = bytearray()
    done = threading.Event()

    def reader():
        s.settimeout(1)
        while not done.is_set():
            try:
                data = s.recv(256)
            except socket.timeout:
                continue
            except OSError:
                break
            if not data:
                break
            received.extend(data)
            time.sleep(0.002)  # a slow reader

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()
    sent = 0
    try:
        for n in range(TCP_LINES):
            s.sendall(api_line(n % 4, n) + b"\n")
            sent += 1
    except OSError as error:
        figures["tcp_send_error"] = str(error)
    time.sleep(5)
    done.set()
    thread.join()
    s.close()
    lines = bytes(received).split(b"\n")
    figures["tcp_lines_sent"] = sent
    figures["tcp_replies_read"] = len(lines) - 1
    figures["tcp_errors_read"] = sum(1 for l in lines if b'"API.ERROR"' in l)


def udp_flood(program_port, figures):
    server_side = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server_side.bind(("127.0.0.1", 0))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.2", 0))
    keying = [
        {"type": "RIG.SET_TUNE", "value": "true"}, {"type": "RIG.SET_TUNE", "value": "1"},
        {"type": "TX.SEND_MESSAGE", "value": "SOAK TEST"},
        {"type": "RIG.SET_FREQ", "params": {"DIAL": 7078000}},
        {"type": "STATION.SET_AUTO_REPLY", "value": "on"},
    ]
    counts = {"udp_from_server": 0, "udp_from_other": 0}
    for n in range(UDP_DATAGRAMS):
        if n % 2:
            datagram = json.dumps(random.choice(keying)).encode()
            other.sendto(datagram, ("127.0.0.1", program_port))
            counts["udp_from_other"] += 1
        else:
            kind = n % 3
            datagram = api_line(1 if kind == 0 else 2 if kind == 1 else 0, n)
            server_side.sendto(datagram, ("127.0.0.1", program_port))
            counts["udp_from_server"] += 1
        if n % 100 == 0:
            time.sleep(0.01)
    figures.update(counts)


def connection_churn(port, figures):
    opened = 0
    for n in range(CONNECTIONS):
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=10)
        except OSError:
            continue
        opened += 1
        if n % 3 == 0:
            s.sendall(b'{"type":"STATION.GET_CALLSIGN"}')  # no line end
        if n % 2 == 0:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        s.close()
    figures["connections_opened_and_dropped"] = opened


class Api:
    """A well-behaved TCP API client."""

    def __init__(self, port):
        while True:
            try:
                self.socket = socket.create_connection(("127.0.0.1", port))
                break
            except OSError:
                time.sleep(0.2)
        self.reader = self.socket.makefile("rb")

    def ask(self, message, reply_type):
        self.socket.sendall(json.dumps(message).encode() + b"\n")
        while True:
            line = self.reader.readline()
            if not line:
                return None
            reply = json.loads(line)
            if reply.get("type") == reply_type:
                return reply

    def tell(self, message):
        self.socket.sendall(json.dumps(message).encode() + b"\n")


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def write_settings(path, rig, tcp_port, udp_port, aprs_port):
    values = {
        "MyCall": "Q1SOAK", "MyGrid": "FN42",
        "Rig": "Hamlib NET rigctl", "CATNetworkPort": f"127.0.0.1:{rig.port}",
        "PTTMethod": "PTT_method_CAT",
        "TCPEnabled": "true", "AcceptTCPRequests": "true", "TCPServer": "127.0.0.1",
        "TCPServerPort": tcp_port, "TCPMaxConnections": 0,
        "UDPEnabled": "true", "AcceptUDPRequests": "true", "UDPServer": "127.0.0.1",
        "UDPServerPort": udp_port,
        "PSKReporter": "true", "SpotToAPRS": "true", "APRSISRelay": "true",
        "aprsServer": "127.0.0.1", "aprsServerPort": aprs_port,
        "CheckForUpdates": "false",
    }
    with open(path, "w") as ini:
        ini.write("[Configuration]\n")
        for key, value in values.items():
            ini.write(f"{key}={value}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(HERE, "..", "build", "app", "skyloom"))
    parser.add_argument("--keep", action="store_true", help="keep the folder with the logs")
    arguments = parser.parse_args()
    program = os.path.abspath(arguments.program)
    enter_namespace()

    folder = tempfile.mkdtemp(prefix="skyloom-soak-")
    env = dict(os.environ)
    for name, sub in [("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                      ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp")]:
        path = os.path.join(folder, sub)
        os.makedirs(path, mode=0o700)
        env[name] = path
    env["QT_QPA_PLATFORM"] = "offscreen"
    env.pop(NAMESPACE_MARK, None)

    rig = Rig(folder)
    aprs = AprsStandIn()
    aprs.start()
    udp_server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp_server.bind(("127.0.0.1", 0))
    tcp_port = free_port()
    write_settings(os.path.join(env["XDG_CONFIG_HOME"], "Skyloom.ini"), rig, tcp_port,
                   udp_server.getsockname()[1], aprs.port)

    log = open(os.path.join(folder, "program.log"), "w")
    process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
    figures = {}
    failures = []
    watch = PttWatch(rig)
    try:
        api = Api(tcp_port)
        if api.ask({"type": "STATION.GET_CALLSIGN", "params": {"_ID": 1}},
                   "STATION.CALLSIGN") is None:
            raise SystemExit("the program does not answer its TCP API")
        # The program's UDP API socket: where its PING comes from.
        udp_server.settimeout(60)
        _, (_, program_udp_port) = udp_server.recvfrom(65536)
        watch.start()
        time.sleep(20)  # start-up settles
        figures["rss_before_kib"] = rss_kib(process.pid)

        started = time.monotonic()
        jobs = [threading.Thread(target=slow_tcp_client, args=(tcp_port, figures)),
                threading.Thread(target=udp_flood, args=(program_udp_port, figures)),
                threading.Thread(target=connection_churn, args=(tcp_port, figures))]
        for job in jobs:
            job.start()
        for job in jobs:
            job.join()
        # The APRS-IS client reconnects a few seconds after each drop.
        wait_for(lambda: aprs.sent >= APRS_BYTES, 600)
        figures["soak_seconds"] = round(time.monotonic() - started, 1)
        figures["aprs_bytes_sent"] = aprs.sent
        figures["aprs_connections"] = aprs.connections
        figures["alive_after_soak"] = process.poll() is None

        time.sleep(10)
        figures["rss_after_kib"] = rss_kib(process.pid)
        figures["rss_change_percent"] = round(
            100.0 * (figures["rss_after_kib"] - figures["rss_before_kib"])
            / figures["rss_before_kib"], 1)
        figures["ptt_readings"] = watch.readings
        figures["ptt_keyed_unallowed"] = watch.unallowed_keyed

        api = Api(tcp_port)
        figures["api_answers_after_soak"] = api.ask(
            {"type": "STATION.GET_CALLSIGN", "params": {"_ID": 2}}, "STATION.CALLSIGN") is not None
        watch.allowed = True
        api.ask({"type": "RIG.SET_TUNE", "value": "true", "params": {"_ID": 3}}, "RIG.SET_TUNE")
        figures["valid_tune_keyed"] = wait_for(lambda: watch.keyed, 30)
        api.ask({"type": "RIG.TX_HALT", "params": {"_ID": 4}}, "RIG.TX_HALT")
        figures["halt_unkeyed"] = wait_for(lambda: not watch.keyed, 10)
        watch.allowed = False
        before = watch.unallowed_keyed
        time.sleep(10)
        figures["keyed_in_10s_after_halt"] = watch.unallowed_keyed - before
    finally:
        watch.stopping = True
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        rig.stop()

    for key, value in figures.items():
        print(f"{key:34} {value}")
    if not figures.get("alive_after_soak") or not figures.get("api_answers_after_soak"):
        failures.append("the program did not stay up")
    if abs(figures.get("rss_change_percent", 100)) > 10:
        failures.append("resident memory changed by more than 10 %")
    if figures.get("ptt_keyed_unallowed"):
        failures.append("the rig was keyed by something other than a valid, allowed request")
    if not figures.get("halt_unkeyed") or figures.get("keyed_in_10s_after_halt"):
        failures.append("Halt did not leave the rig unkeyed")
    if figures.get("aprs_bytes_sent", 0) < APRS_BYTES:
        failures.append("the APRS-IS stand-in could not send its 64 MiB")
    for failure in failures:
        print("FAILED:", failure)
    if arguments.keep or failures:
        print("logs in", folder)
    else:
        shutil.rmtree(folder)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
