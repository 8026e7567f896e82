#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Attacks of a hostile player and a hostile lyrics service, measured.

Each attack runs against freshly started processes on a private session bus, a private Xvfb and a
loopback HTTP server that plays the cover server and the lyrics service:

  bridge attacks (the bridge alone, as perl runs it):
    data-url         a 42 MB picture as a 57 MB base64 data: URL
    names            one connection claiming 500 player names, each with a 1 MB title
    huge-title       a 16 MB title
    hanging-covers   six cover URLs that never answer, then one that does
  program attacks (tobrin with its bridge, lyrics on):
    huge-title       a 16 MB title
    lyrics-flood     200 title changes a second for 10 seconds
    lyrics-endless   a lyrics reply that never ends
    lyrics-tags      a 20 MB lyrics reply holding 2 million time tags
    fast-covers      100 song changes a second for 20 seconds, each with an 8 MB cover
    pixel-flood      50 song changes a second for 20 seconds with a 20000 x 20000 PNG cover
    svgz-cover       a 1 MB compressed SVG as the cover

Figures: peak resident memory above the resident size before the attack (VmHWM - VmRSS, from
/proc), processor seconds, how long the process stayed busy after the attack ended, requests the
lyrics service saw, for the covers the time until the good one arrived, and for the cover floods
how long after the flood the last song was shown and how many records the program applied. A process that passes
--memory-cap MB (default 3000) is stopped and the figure reads ">cap".

usage: bench/hostile/soak.py [--build DIR] [--player PROGRAM] [--memory-cap MB] [ATTACK...]
       (ATTACK as bridge:NAME or app:NAME; all of them by default)
Needs tobrin and tobrinnp built in DIR, the fake player (DIR/bin/fake-mpris-player unless --player
names another, so an older build can be measured with today's attacks), Xvfb, dbus-daemon, python3.
"""

import argparse
import base64
import gzip
import http.server
import json
import os
import select
import signal
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import zlib
import struct

TICK = os.sysconf("SC_CLK_TCK")


def proc_status(pid, key):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(key + ":"):
                    return int(line.split()[1])  # kB
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except OSError:
        return 0.0


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                    found.append(int(entry))
        except (OSError, IndexError, ValueError):
            pass
    return found


class Watch:
    """Samples one process while an attack runs: peak memory, processor time, busy stretches."""

    def __init__(self, pid, cap_mb):
        self.pid = pid
        self.cap_kb = cap_mb * 1024
        self.base_rss = proc_status(pid, "VmRSS")
        self.base_cpu = cpu_seconds(pid)
        self.capped = False
        self.samples = []  # (time, cpu seconds)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            self.samples.append((time.monotonic(), cpu_seconds(self.pid)))
            if proc_status(self.pid, "VmRSS") > self.cap_kb:
                self.capped = True
                try:
                    os.kill(self.pid, signal.SIGKILL)
                except OSError:
                    pass
                return
            time.sleep(0.05)

    def busy_after(self, since, quiet_share=0.1, window=0.25, limit=120):
        """Seconds from `since` until the process used less than quiet_share of a core over a window."""
        deadline = since + limit
        while time.monotonic() < deadline and not self.capped:
            start_cpu = cpu_seconds(self.pid)
            time.sleep(window)
            if cpu_seconds(self.pid) - start_cpu < quiet_share * window:
                return max(0.0, time.monotonic() - window - since)
        return None

    def finish(self):
        self._stop.set()
        self._thread.join()
        peak = proc_status(self.pid, "VmHWM")
        return {
            "peak_growth_mb": ">cap" if self.capped else round((peak - self.base_rss) / 1024, 1),
            "cpu_s": round(cpu_seconds(self.pid) - self.base_cpu, 2) if not self.capped else None,
            "rss_now_mb": round(proc_status(self.pid, "VmRSS") / 1024, 1),
        }


class Service(http.server.BaseHTTPRequestHandler):
    """Covers and lyrics on 127.0.0.1. `state` is shared with the attacks."""

    state = {"lyrics": "none", "requests": 0, "stop": threading.Event()}
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?")[0]
        if path.startswith("/hang/"):
            # Never answered: the connection stays open until the client leaves or we stop.
            while not self.state["stop"].is_set():
                readable, _, _ = select.select([self.connection], [], [], 0.2)
                if readable and not self.connection.recv(1, 0):
                    return
            return
        if path == "/good.png":
            return self.reply(200, self.state["good"], "image/png")
        if path.startswith("/api/"):
            self.state["requests"] += 1
            mode = self.state["lyrics"]
            if path == "/api/get" and mode == "endless":
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Connection", "close")
                self.end_headers()
                filler = b"x" * 65536
                try:
                    self.wfile.write(b'{"syncedLyrics":"')
                    while not self.state["stop"].is_set():
                        self.wfile.write(filler)
                except OSError:
                    pass
                return
            if path == "/api/get" and mode == "tags":
                return self.reply(200, self.state["tags"], "application/json")
            if path == "/api/get":
                return self.reply(404, b'{"code":404}', "application/json")
            return self.reply(200, b"[]", "application/json")
        self.reply(404, b"", "text/plain")

    def reply(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass


class ThreadingServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


# Every child started, so an interrupted run leaves none behind.
STARTED = []


def start(arguments, **options):
    process = subprocess.Popen(arguments, **options)
    STARTED.append(process)
    return process


def stop(process, timeout=10):
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        # A player busy answering the bridge may not get round to its signal.
        process.kill()
        process.wait()


class Player:
    program = None
    started = 0

    def __init__(self, build, name, *arguments):
        # A fresh name each time: a player that lingers must not spoil the next attack.
        Player.started += 1
        program = Player.program or f"{build}/bin/fake-mpris-player"
        self.process = start([program, "--name", f"{name}{Player.started}", *arguments],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.wait_for(lambda line: line.startswith("ready "))

    def wait_for(self, match, timeout=120):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            readable, _, _ = select.select([self.process.stdout], [], [], max(0, end - time.monotonic()))
            if not readable:
                break
            line = self.process.stdout.readline()
            if not line:
                break
            if match(line.strip()):
                return True
        raise RuntimeError("fake player did not answer")

    def command(self, line, timeout=120):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        word = line.split(" ")[0]
        self.wait_for(lambda answer: answer == "ok " + word or answer.startswith("error"), timeout)

    def stop(self):
        stop(self.process)


class Shown:
    """The songs the program applied, read from its now-playing log on standard error."""

    def __init__(self, stream):
        self.count = 0
        self.titles = {}  # title -> first time it was applied
        self.lock = threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace")
            at = line.find("record: ")
            if at < 0:
                continue
            title = line[at + len("record: "):].split(" / ", 1)[0].strip('"')
            with self.lock:
                self.count += 1
                self.titles.setdefault(title, time.monotonic())
                self.lock.notify_all()

    def wait_for(self, title, timeout):
        end = time.monotonic() + timeout
        with self.lock:
            while title not in self.titles:
                left = end - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)
            return self.titles[title]


class Bridge:
    """perl with nowplaying.pl and the library; records are read on a thread and kept."""

    def __init__(self, build):
        self.process = start(["/usr/bin/perl", f"{build}/bin/nowplaying.pl", f"{build}/bin/libtobrinnp.so"],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.records = []
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            try:
                record = json.loads(line)
            except ValueError:
                continue
            record["_size"] = len(line)
            record["_at"] = time.monotonic()
            record["_art"] = len(record.pop("art", ""))
            with self.lock:
                self.records.append(record)
                self.lock.notify_all()

    def wait_for(self, match, timeout):
        end = time.monotonic() + timeout
        with self.lock:
            seen = 0
            while True:
                for record in self.records[seen:]:
                    if match(record):
                        return record
                seen = len(self.records)
                left = end - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            stop(self.process)


def png(width, height, noise=False):
    """An RGB PNG, black (compressed as far as zlib goes) or noise (as large as its pixels)."""
    compressor = zlib.compressobj(9 if not noise else 1)
    black = b"\x00" + bytes(3 * width)
    rows = (b"\x00" + os.urandom(3 * width) if noise else black for _ in range(height))
    data = b"".join(compressor.compress(row) for row in rows) + compressor.flush()

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def svgz(compressed_bytes):
    """An SVG of many small shapes, gzip-compressed to about the given size."""
    shape = b'<rect x="1" y="1" width="3" height="3" fill="#123"/>'
    out = tempfile.SpooledTemporaryFile()
    with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9) as packed:
        packed.write(b'<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000">')
        while out.tell() < compressed_bytes:
            packed.write(shape * 100000)
        packed.write(b"</svg>")
    out.seek(0)
    return out.read()


class Run:
    def __init__(self, options):
        self.build = os.path.abspath(options.build)
        self.cap = options.memory_cap
        self.work = tempfile.mkdtemp(prefix="tobrin-soak-")
        self.pids = []
        display = os.path.join(self.work, "display")
        with open(display, "w") as out:
            self.xvfb = start(["Xvfb", "-displayfd", str(out.fileno()), "-nolisten", "tcp", "-screen",
                                          "0", "1512x982x24"], pass_fds=[out.fileno()],
                                         stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.getsize(display):
                break
            time.sleep(0.05)
        os.makedirs(f"{self.work}/config/tobrin")
        os.makedirs(f"{self.work}/run", mode=0o700)
        with open(f"{self.work}/config/tobrin/tobrin.conf", "w") as config:
            config.write("[General]\nlyricsOn=true\n")
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        self.bus_pid = int(bus[1])
        self.server = ThreadingServer(("127.0.0.1", 0), Service)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}"
        Service.state["good"] = png(64, 64)
        os.environ.update({
            "DISPLAY": ":" + open(display).read().strip(),
            "DBUS_SESSION_BUS_ADDRESS": bus[0],
            "HOME": self.work,
            "XDG_CONFIG_HOME": f"{self.work}/config",
            "XDG_RUNTIME_DIR": f"{self.work}/run",
            "TOBRIN_LRCLIB_URL": self.base,
            "QT_QPA_PLATFORM": "xcb",
        })

    def close(self):
        Service.state["stop"].set()
        self.server.shutdown()
        for process in STARTED:
            if process.poll() is None:
                stop(process)
        os.kill(self.bus_pid, signal.SIGTERM)
        subprocess.run(["rm", "-rf", self.work])

    # Bridge attacks

    def bridge_run(self, attack):
        player = Player(self.build, "soak", "--title", "Start", "--no-art")
        bridge = Bridge(self.build)
        try:
            bridge.wait_for(lambda record: record.get("title") == "Start", 10)
            time.sleep(0.3)
            watch = Watch(bridge.process.pid, self.cap)
            extra = attack(player, bridge)
            time.sleep(0.3)
            result = watch.finish()
            result.update(extra or {})
            return result
        finally:
            bridge.stop()
            player.stop()

    def bridge_data_url(self):
        def attack(player, bridge):
            player.command("art-data-size 42000000")
            player.command("title marker")
            record = bridge.wait_for(lambda record: record.get("title") == "marker", 120)
            return {"art_key": record and record["artKey"]}
        return self.bridge_run(attack)

    def bridge_names(self):
        def attack(player, bridge):
            player.command("title-fill 1000000")
            player.command("names 500")
            time.sleep(5)
            return {}
        return self.bridge_run(attack)

    def bridge_huge_title(self):
        def attack(player, bridge):
            player.command("title-fill 16000000")
            player.command("album marker")
            record = bridge.wait_for(lambda record: record.get("album") == "marker", 120)
            return {"record_bytes": record and record["_size"]}
        return self.bridge_run(attack)

    def bridge_hanging_covers(self):
        def attack(player, bridge):
            for i in range(1, 7):
                player.command(f"art {self.base}/hang/{i}")
                time.sleep(0.1)
            start = time.monotonic()
            player.command(f"art {self.base}/good.png")
            record = bridge.wait_for(lambda record: record["_at"] >= start and record["_art"] > 0, 90)
            return {"good_cover_after_s": round(record["_at"] - start, 2) if record else ">90"}
        return self.bridge_run(attack)

    # Program attacks

    def app_run(self, attack):
        Service.state["lyrics"] = "none"
        Service.state["requests"] = 0
        player = Player(self.build, "soak", "--title", "Start", "--artist", "Band")
        # The model logs each record it applies; the log tells which songs were shown and when.
        environment = dict(os.environ, QT_LOGGING_RULES="tobrin.nowplaying.debug=true")
        app = start([f"{self.build}/bin/tobrin"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    env=environment)
        self.shown = Shown(app.stderr)
        try:
            time.sleep(4)  # started, bridge up, first song shown and looked up
            if app.poll() is not None:
                raise RuntimeError("tobrin did not start")
            bridge_pids = children(app.pid)
            watch = Watch(app.pid, self.cap)
            start_requests = Service.state["requests"]
            extra = attack(player) or {}
            ended = time.monotonic()
            busy = watch.busy_after(ended)
            result = watch.finish()
            result["busy_after_s"] = round(busy, 2) if busy is not None else ">limit"
            result["lyrics_requests"] = Service.state["requests"] - start_requests
            if bridge_pids:
                result["bridge_peak_mb"] = round(proc_status(bridge_pids[0], "VmHWM") / 1024, 1)
            result.update(extra)
            return result
        finally:
            stop(app)
            player.stop()

    def app_huge_title(self):
        def attack(player):
            player.command("title-fill 16000000")
            time.sleep(10)
        return self.app_run(attack)

    def app_lyrics_flood(self):
        def attack(player):
            player.command("flood 2000 200 Flood")
            player.wait_for(lambda line: line == "flood done", 60)
            time.sleep(3)  # anything still on its way to the service
        return self.app_run(attack)

    def app_lyrics_endless(self):
        def attack(player):
            Service.state["lyrics"] = "endless"
            player.command("title Endless")
            time.sleep(10)
        return self.app_run(attack)

    def app_lyrics_tags(self):
        def attack(player):
            tags = "[00:01]" * 2_000_000 + "la"
            Service.state["tags"] = json.dumps({"syncedLyrics": tags, "plainLyrics": None}).encode()
            Service.state["lyrics"] = "tags"
            player.command("title Tags")
            time.sleep(10)
        return self.app_run(attack)

    def cover_flood(self, name, picture, count, rate):
        # A file:// cover: the player's messages stay small while every record carries the picture.
        path = os.path.join(self.work, name)
        with open(path, "wb") as out:
            out.write(picture)

        def attack(player):
            player.command(f"art file://{path}")
            applied_before = self.shown.count
            player.command(f"flood {count} {rate} Cover")
            player.wait_for(lambda line: line == "flood done", 600)
            ended = time.monotonic()
            latest = self.shown.wait_for(f"Cover {count}", 120)
            return {
                "latest_shown_after_s": round(latest - ended, 2) if latest else ">120",
                "records_applied": self.shown.count - applied_before,
            }
        return self.app_run(attack)

    def app_fast_covers(self):
        return self.cover_flood("cover.png", png(1630, 1630, noise=True), 2000, 100)

    def app_pixel_flood(self):
        return self.cover_flood("wide.png", png(20000, 20000), 1000, 50)

    def app_svgz_cover(self):
        path = os.path.join(self.work, "cover.svgz")
        with open(path, "wb") as out:
            out.write(svgz(1024 * 1024))

        def attack(player):
            player.command(f"art-data {path} image/svg+xml")
            player.command("title Vector")
            time.sleep(5)
        return self.app_run(attack)


ATTACKS = {
    "bridge:data-url": Run.bridge_data_url,
    "bridge:names": Run.bridge_names,
    "bridge:huge-title": Run.bridge_huge_title,
    "bridge:hanging-covers": Run.bridge_hanging_covers,
    "app:huge-title": Run.app_huge_title,
    "app:lyrics-flood": Run.app_lyrics_flood,
    "app:lyrics-endless": Run.app_lyrics_endless,
    "app:lyrics-tags": Run.app_lyrics_tags,
    "app:fast-covers": Run.app_fast_covers,
    "app:pixel-flood": Run.app_pixel_flood,
    "app:svgz-cover": Run.app_svgz_cover,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--player")
    parser.add_argument("--memory-cap", type=int, default=3000)
    parser.add_argument("attacks", nargs="*", default=list(ATTACKS))
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    Player.program = options.player and os.path.abspath(options.player)
    run = Run(options)
    try:
        for name in options.attacks:
            try:
                result = ATTACKS[name](run)
            except Exception as error:  # one failed attack does not end the others
                result = {"error": str(error)}
            print(json.dumps({"attack": name, **result}), flush=True)
    finally:
        run.close()


if __name__ == "__main__":
    sys.exit(main())
