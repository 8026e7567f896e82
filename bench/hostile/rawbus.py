# SPDX-License-Identifier: GPL-3.0-or-later
"""A D-Bus client in plain Python, on the socket: enough to send what no polite library would.

Method calls with string, double and boolean arguments, sent without waiting or waited for; replies
matched by serial. No introspection, no signals. Little-endian only."""

import os
import socket
import struct


def _pad(data, alignment):
    return data + b"\0" * (-len(data) % alignment)


def _string(data, value, code="s"):
    raw = value.encode() if isinstance(value, str) else value
    if code == "g":
        return data + bytes([len(raw)]) + raw + b"\0"
    data = _pad(data, 4)
    return data + struct.pack("<I", len(raw)) + raw + b"\0"


def _marshal(data, code, value):
    if code in "sog":
        return _string(data, value, code)
    if code == "d":
        return _pad(data, 8) + struct.pack("<d", value)
    if code == "b":
        return _pad(data, 4) + struct.pack("<I", 1 if value else 0)
    if code == "u":
        return _pad(data, 4) + struct.pack("<I", value)
    raise ValueError(code)


class RawBus:
    def __init__(self, address):
        path = dict(part.split("=", 1) for part in address.split(":", 1)[1].split(","))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        if "path" in path:
            self.socket.connect(path["path"])
        else:
            self.socket.connect("\0" + path["abstract"])
        uid = str(os.getuid()).encode().hex()
        self.socket.sendall(b"\0AUTH EXTERNAL " + uid.encode() + b"\r\n")
        answer = self._read_line()
        if not answer.startswith(b"OK"):
            raise RuntimeError("bus refused: %r" % answer)
        self.socket.sendall(b"BEGIN\r\n")
        self.serial = 0
        self.buffer = b""
        self.replies = {}
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", "")

    def _read_line(self):
        line = b""
        while not line.endswith(b"\r\n"):
            chunk = self.socket.recv(1)
            if not chunk:
                raise RuntimeError("bus closed")
            line += chunk
        return line

    def message(self, destination, path, interface, member, signature, *arguments, reply=True):
        body = b""
        for code, value in zip(signature, arguments):
            body = _marshal(body, code, value)
        self.serial += 1
        # Variant values are aligned relative to the message start; header fields begin at 16, a
        # multiple of 8, and each field's value follows one code byte and a 3-byte signature.
        fields = b""
        for code, kind, value in ((1, "o", path), (2, "s", interface), (3, "s", member),
                                  (6, "s", destination), (8, "g", signature)):
            if kind == "g" and not value:
                continue
            fields = _pad(fields, 8) + bytes([code, 1]) + kind.encode() + b"\0"
            fields = _marshal(fields, kind, value)
        flags = 0 if reply else 1
        header = struct.pack("<cBBBIII", b"l", 1, flags, 1, len(body), self.serial, len(fields))
        return self.serial, _pad(header + fields, 8) + body

    def send(self, destination, path, interface, member, signature="", *arguments, reply=True):
        serial, data = self.message(destination, path, interface, member, signature, *arguments, reply=reply)
        self.socket.sendall(data)
        return serial

    def call(self, destination, path, interface, member, signature="", *arguments, timeout=30):
        serial = self.send(destination, path, interface, member, signature, *arguments)
        return self.wait(serial, timeout)

    def wait(self, serial, timeout=30):
        """The reply's type (2 for a return, 3 for an error) and error name; None on time-out."""
        self.socket.settimeout(timeout)
        try:
            while serial not in self.replies:
                self._read_message()
        except socket.timeout:
            return None
        finally:
            self.socket.settimeout(None)
        return self.replies.pop(serial)

    def drain(self):
        """Reads whatever has arrived without waiting."""
        self.socket.setblocking(False)
        try:
            while True:
                self._read_message()
        except (BlockingIOError, socket.timeout):
            pass
        finally:
            self.socket.setblocking(True)

    def _take(self, count):
        while len(self.buffer) < count:
            chunk = self.socket.recv(1 << 20)
            if not chunk:
                raise RuntimeError("bus closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _read_message(self):
        while len(self.buffer) < 16:
            chunk = self.socket.recv(1 << 20)
            if not chunk:
                raise RuntimeError("bus closed")
            self.buffer += chunk
        kind = self.buffer[1]
        body_length, _, fields_length = struct.unpack("<III", self.buffer[4:16])
        total = 16 + fields_length + (-fields_length % 8) + body_length
        message = self._take(total)
        fields = message[16:16 + fields_length]
        reply_serial = None
        error = None
        at = 0
        while at < len(fields):
            at += -at % 8
            code = fields[at]
            signature_length = fields[at + 1]
            kind_code = fields[at + 2:at + 2 + signature_length].decode()
            at += 3 + signature_length
            if kind_code == "u":
                at += -(at + 16) % 4
                value = struct.unpack("<I", fields[at:at + 4])[0]
                at += 4
            elif kind_code in "so":
                at += -(at + 16) % 4
                length = struct.unpack("<I", fields[at:at + 4])[0]
                value = fields[at + 4:at + 4 + length].decode()
                at += 5 + length
            elif kind_code == "g":
                length = fields[at]
                value = fields[at + 1:at + 1 + length].decode()
                at += 2 + length
            else:
                break
            if code == 5:
                reply_serial = value
            if code == 4:
                error = value
        if kind in (2, 3) and reply_serial is not None:
            self.replies[reply_serial] = (kind, error)

    def close(self):
        self.socket.close()
