#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Attacks of a hostile program on the session bus, hostile calendar files and a hostile sound
server, measured against the real program.

  control:peek-10mb     ShowPeek with a 10 MB text, five times
  control:burst         Open/Close/Toggle/StartTimer/StopTimer mixed, 10,000 a second for 10 s
  control:open-80mb     Open with an 80 MB tab name, then a status call
  calendar:nested       a 7.6 MB .ics with 300,000 nested VALARMs among the user's calendars
  calendar:summary      a meeting in five minutes whose SUMMARY is 4 MB, so the meeting peek shows
  sound:description     a sound server with a sink whose description is 64 KB, for 40 s

Figures: peak resident memory above the resident size before the attack (VmHWM - VmRSS), the
longest main-thread stall (the longest wait for a status call sent every 50 ms during and after the
attack), how long after the attack the program answered again, whether it still answers, and for
the sound server how often the program connected to it.

usage: bench/hostile/inputs.py [--build DIR] [ATTACK...]
Needs tobrin built in DIR, Xvfb, dbus-daemon, pulseaudio and pactl, python3.
"""

import argparse
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rawbus  # noqa: E402
from soak import Watch, proc_status, start, stop, STARTED  # noqa: E402

BUS_NAME = "com.tobrin.notch"
INTERFACE = "com.tobrin.notch.Control"


class Prober:
    """Sends a status call every 50 ms on its own connection and keeps each one's wait."""

    def __init__(self, address):
        self.bus = rawbus.RawBus(address)
        self.waits = []  # (sent at, seconds or None)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            sent = time.monotonic()
            try:
                reply = self.bus.call(BUS_NAME, "/", "org.freedesktop.DBus.Properties", "GetAll", "s",
                                      INTERFACE, timeout=30)
            except RuntimeError:
                reply = None
            self.waits.append((sent, time.monotonic() - sent if reply and reply[0] == 2 else None))
            time.sleep(0.05)

    def finish(self):
        self._stop.set()
        self._thread.join()
        self.bus.close()
        answered = [wait for _, wait in self.waits if wait is not None]
        return {
            "longest_stall_s": round(max(answered), 3) if answered else None,
            "unanswered_probes": sum(1 for _, wait in self.waits if wait is None),
        }

    def answered_after(self, since):
        for sent, wait in self.waits:
            if sent >= since and wait is not None and wait < 0.5:
                return round(sent - since, 2)
        return None


class Run:
    def __init__(self, options):
        self.build = os.path.abspath(options.build)
        self.work = tempfile.mkdtemp(prefix="tobrin-inputs-")
        display = os.path.join(self.work, "display")
        with open(display, "w") as out:
            start(["Xvfb", "-displayfd", str(out.fileno()), "-nolisten", "tcp", "-screen", "0",
                   "1512x982x24"], pass_fds=[out.fileno()], stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.getsize(display):
                break
            time.sleep(0.05)
        self.display = ":" + open(display).read().strip()

    def environment(self, home):
        os.makedirs(f"{home}/config/tobrin", exist_ok=True)
        os.makedirs(f"{home}/run", mode=0o700, exist_ok=True)
        return dict(os.environ, DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=f"{home}/config",
                    XDG_RUNTIME_DIR=f"{home}/run", QT_QPA_PLATFORM="xcb")

    def app(self, attack, config="", prepare=None, environment=None):
        home = tempfile.mkdtemp(dir=self.work)
        env = self.environment(home)
        env.update(environment or {})
        with open(f"{home}/config/tobrin/tobrin.conf", "w") as out:
            out.write("[General]\n" + config)
        if prepare:
            prepare(home)
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        log = open(f"{home}/stderr", "w+")
        app = start([f"{self.build}/bin/tobrin"], stdout=subprocess.DEVNULL, stderr=log, env=env)
        try:
            client = rawbus.RawBus(bus[0])
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                reply = client.call(BUS_NAME, "/", "org.freedesktop.DBus.Properties", "GetAll", "s",
                                    INTERFACE, timeout=5)
                if reply and reply[0] == 2:
                    break
                time.sleep(0.2)
            time.sleep(2)
            watch = Watch(app.pid, 3000)
            prober = Prober(bus[0])
            result = attack(client, app, home) or {}
            ended = time.monotonic()
            time.sleep(result.pop("settle", 3))
            result.update(prober.finish())
            answered = prober.answered_after(ended)
            result["answering_after_s"] = answered if answered is not None else "never"
            result.update(watch.finish())
            result["running"] = app.poll() is None
            log.seek(0)
            result["log_lines"] = sum(1 for line in log if "Tobrin:" in line)
            client.close()
            return result
        finally:
            if app.poll() is None:
                stop(app)
            os.kill(int(bus[1]), signal.SIGTERM)

    def control_peek_10mb(self):
        def attack(client, app, home):
            text = "x" * (10 * 1024 * 1024)
            for _ in range(5):
                reply = client.call(BUS_NAME, "/", INTERFACE, "ShowPeek", "ssd", "", text, 3.0, timeout=60)
            return {"reply": reply and reply[1]}
        return self.app(attack)

    def control_burst(self):
        calls = [("Open", "s", "timer"), ("Close", ""), ("Toggle", "s", "lyrics"), ("StartTimer", "d", 90.0),
                 ("StopTimer", "")]

        def attack(client, app, home):
            # Marshalled once; each copy only takes a new serial (bytes 8 to 12 of the header).
            templates = [bytearray(client.message(BUS_NAME, "/", INTERFACE, member, signature, *arguments)[1])
                         for member, signature, *arguments in calls]
            sent = 0
            begin = time.monotonic()
            while time.monotonic() - begin < 10:
                batch = bytearray()
                for _ in range(100):
                    message = templates[sent % len(templates)]
                    client.serial += 1
                    struct.pack_into("<I", message, 8, client.serial)
                    batch += message
                    sent += 1
                client.socket.sendall(batch)
                client.drain()
                # 10,000 calls a second: a hundred every 10 ms.
                pause = begin + sent / 10000 - time.monotonic()
                if pause > 0:
                    time.sleep(pause)
            return {"calls": sent, "send_s": round(time.monotonic() - begin, 2), "settle": 15}
        return self.app(attack)

    def control_open_80mb(self):
        def attack(client, app, home):
            client.send(BUS_NAME, "/", INTERFACE, "Open", "s", "x" * (80 * 1024 * 1024))
            time.sleep(5)
            reply = client.call(BUS_NAME, "/", "org.freedesktop.DBus.Properties", "GetAll", "s", INTERFACE,
                                timeout=10)
            return {"status_after": "answered" if reply and reply[0] == 2 else "no answer"}
        return self.app(attack)

    def calendar_nested(self):
        def prepare(home):
            os.makedirs(f"{home}/.calendars/work")
            with open(f"{home}/.calendars/work/nested.ics", "w") as out:
                out.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:n\r\n"
                          "DTSTART:20260310T120000Z\r\nSUMMARY:n\r\n" + "BEGIN:VALARM\r\n" * 300000 +
                          "END:VALARM\r\n" * 300000 + "END:VEVENT\r\nEND:VCALENDAR\r\n")

        def attack(client, app, home):
            time.sleep(5)
        return self.app(attack, "calendarAccess=true\n", prepare)

    def calendar_summary(self):
        def prepare(home):
            os.makedirs(f"{home}/.calendars/work")
            soon = time.gmtime(time.time() + 300)
            with open(f"{home}/.calendars/work/meeting.ics", "w") as out:
                out.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:m\r\n"
                          + time.strftime("DTSTART:%Y%m%dT%H%M%SZ\r\n", soon) + "DURATION:PT30M\r\n"
                          "SUMMARY:" + "x" * (4 * 1024 * 1024) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")

        def attack(client, app, home):
            # The model looks every 20 s; the peek shows within that.
            time.sleep(25)
        return self.app(attack, "calendarAccess=true\n", prepare)

    def sound_description(self):
        folder = tempfile.mkdtemp(dir=self.work)
        server = start(["pulseaudio", "--daemonize=no", "-n", "--use-pid-file=no", "--exit-idle-time=-1",
                        "--log-target=stderr", "--log-level=info", "-L",
                        f"module-native-protocol-unix auth-anonymous=1 socket={folder}/native", "-L",
                        "module-null-sink sink_name=speakers"],
                       stderr=open(f"{folder}/log", "w"), stdout=subprocess.DEVNULL,
                       env=dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder,
                                DBUS_SESSION_BUS_ADDRESS="", DISPLAY=""))
        address = f"unix:{folder}/native"
        pactl_env = dict(os.environ, PULSE_SERVER=address, HOME=folder)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=pactl_env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=long",
                        "sink_properties=device.description=" + "x" * 65536], env=pactl_env,
                       capture_output=True, check=True)

        def attack(client, app, home):
            begin = open(f"{folder}/log").read().count("Connection died")
            time.sleep(40)
            return {"connections_in_40s": open(f"{folder}/log").read().count("Connection died") - begin}
        try:
            return self.app(attack, environment={"PULSE_SERVER": address})
        finally:
            stop(server)


ATTACKS = {
    "control:peek-10mb": Run.control_peek_10mb,
    "control:burst": Run.control_burst,
    "control:open-80mb": Run.control_open_80mb,
    "calendar:nested": Run.calendar_nested,
    "calendar:summary": Run.calendar_summary,
    "sound:description": Run.sound_description,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("attacks", nargs="*", default=list(ATTACKS))
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    run = Run(options)
    try:
        for name in options.attacks:
            try:
                result = ATTACKS[name](run)
            except Exception as error:  # one failed attack does not end the others
                result = {"error": str(error)}
            print(json.dumps({"attack": name, **result}), flush=True)
    finally:
        for process in STARTED:
            if process.poll() is None:
                stop(process)
        subprocess.run(["rm", "-rf", run.work])


if __name__ == "__main__":
    sys.exit(main())
