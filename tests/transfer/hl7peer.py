#!/usr/bin/python3
"""HL7 receiver for the link tests: an MLLP server on python-hl7.

Listens on 127.0.0.1 on a port the system picks and prints it as the first
line of its output. Every message it receives is parsed with python-hl7 and
printed as one JSON line: the raw text and, per segment, each field split
into components and subcomponents, unescaped by python-hl7. The test drives
the peer through JSON lines on its input:

  {"cmd": "ack", "code": "AA", "echo": true, "msa": true, "type": "ACK^R01"}
      how to answer result messages (ORU^R01); "type" is the reply's MSH-9
  {"cmd": "rsp", "status": "OK", "pid": "PID|...", "echo": true,
   "msh18": "", "encoding": "utf-8", "qak": "full", "qpd": true}
      how to answer subject queries (QBP^Q21); "qak": "short" sends
      QAK|tag|status, the empty trailing fields left out; "echo": false
      leaves the query tag out; "qpd": false leaves out the QPD segment that
      repeats the query (and with it the number asked); "delay": ms to wait
      before the answer, reading nothing meanwhile
  {"cmd": "mode", "mode": "auto" | "hold" | "silent" | "drop" | "half" | "shut" | "banner"}
      answer at once, keep the answers until "release" (event "held", with
      "t" the peer's clock in ms when it read the message), or never answer;
      "drop" closes the connection on a result message without answering
      it, "half" writes the first half of its answer and then closes;
      "shut" closes each connection as soon as it is accepted, as a proxy
      whose engine is down does, for "ms" when given and then answers at
      once again (event "open"); "drop" with "queries": true closes on a
      look-up as well; "banner" writes "text" on each connection as soon as
      it is accepted and closes it, reading nothing, as a peer that is no
      engine (a greeting, a proxy's error page) does
  {"cmd": "chunks", "how": "whole" | "bytes" | "random", "seed": 1}
      how answers are cut into writes
  {"cmd": "release", "order": [1, 0], "together": false, "close": false}
      send kept answers in that order (all by default), or in one write,
      then close the connection when asked;
      an answer goes only on the connection its message came on, and is
      dropped once that connection has closed
  {"cmd": "send", "data": "<base64>"}      write raw bytes
  {"cmd": "close"}                          close the client connection
  {"cmd": "closeafter", "on": true, "ms": 0, "reading": false, "all": false,
   "refuse": 0}
      close the connection after each answer to a result message (with
      "all" also after a look-up's), as some interface engines do: "ms"
      after the answer, reading nothing more on it meanwhile unless
      "reading" (then what comes is answered); "refuse": then stop listening
      for that long, as "refuse" does
  {"cmd": "idle", "ms": 1000}
      close a connection on which nothing came for that long, as an
      engine's idle time-out does (event "idleclose", once the station has
      closed its side too); 0: never
  {"cmd": "refuse", "ms": 3000}
      close the connection and stop listening: connections are refused for
      that long; the event "listening" says the port takes them again
  {"cmd": "sync"}
      nothing: its "done" comes after every event written before it
  {"cmd": "quit"}

Every connection is a link, numbered from 1 ("link" in its events). What
happened on it is stamped on the peer's own clock ("t", monotonic ms), so a
test can judge the station's waits by their real moments: a message event
carries when its first byte arrived; event "answer" says when a whole answer
was about to be written; event "closed" comes once the peer has closed a link
itself, after an answer ("how": "after answer") or at its idle time-out
("idle"), stamped after its end went out. Such a close ends only the peer's
side: what the station writes into the link until it closes its own side
still arrives and is never read. Once a link has ended, each message that
came on it and was never read is named (its MSH-10 as "id", its test number
or "?" and the number a look-up asks as "what") with the time its first byte
arrived: event "unread" for one that came before the peer's close (or on a
link the peer did not close), "afterclose" for one that came after it. Event
"disconnected" (with "link") comes after them.
"""

import asyncio
import base64
import collections
import json
import os
import random
import sys
import threading
import time

import hl7
from hl7.mllp import HL7StreamProtocol, HL7StreamReader


def clock():
    return time.monotonic() * 1000.0


class StampedReader(HL7StreamReader):
    """A link's reader that notes each message as its bytes come, whether
    the peer reads it then or not: when its first byte arrived and enough of
    its head to tell which message it is."""

    HEAD = 64 * 1024

    def __init__(self, link, **kwargs):
        super().__init__(**kwargs)
        self.link = link
        self.waiting = collections.deque()  # [arrival, head] of messages not yet read
        self.open = None  # the message whose end has not come yet

    def feed_data(self, data):
        now = clock()
        pos = 0
        while pos < len(data):
            if self.open is None:
                start = data.find(b"\x0b", pos)
                if start < 0:
                    break
                self.open = [now, bytearray()]
                self.waiting.append(self.open)
                pos = start + 1
            end = data.find(b"\x1c", pos)
            stop = len(data) if end < 0 else end
            room = self.HEAD - len(self.open[1])
            self.open[1] += data[pos:pos + max(0, min(room, stop - pos))]
            if end < 0:
                break
            self.open = None
            pos = end + 1
        super().feed_data(data)

    def take(self):
        """The next message's arrival and who it is, as it is read."""
        if self.waiting:
            arrival, head = self.waiting.popleft()
            return arrival, bytes(head)
        return clock(), b""


def who(head):
    """MSH-10 and what the message carries (a test number, or "?" and the
    number a look-up asks), read from its head; empty where cut off."""
    control_id, what = "", ""
    for segment in head.decode("utf-8", "replace").split("\r"):
        fields = segment.lstrip("\n").split("|")
        if fields[0] == "MSH" and len(fields) > 9:
            control_id = fields[9]
        elif fields[0] == "OBR" and len(fields) > 21:
            what = fields[21]
        elif fields[0] == "QPD" and len(fields) > 3:
            what = "?" + fields[3].split("^")[0]
    return control_id, what


def out(obj):
    sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def unescape(message, text):
    return message.unescape(str(text))


def components(message, field):
    """Components of the field's first repetition, each a list of
    unescaped subcomponents; also the number of repetitions."""
    if len(field) == 1 and isinstance(field[0], str):
        return [[unescape(message, field[0])]], 1
    repetitions = len(field)
    result = []
    for comp in field[0]:
        if isinstance(comp, str):
            result.append([unescape(message, comp)])
        else:
            result.append([unescape(message, sub) for sub in comp])
    return result, repetitions


def describe(message, text):
    segments = []
    for segment in message:
        fields = []
        parsed = []
        repeats = []
        for index, field in enumerate(segment):
            fields.append(str(field))
            if segment[0][0] == "MSH" and index in (1, 2):
                parsed.append([[str(field)]])
                repeats.append(1)
            else:
                comps, reps = components(message, field)
                parsed.append(comps)
                repeats.append(reps)
        segments.append(
            {"name": str(segment[0]), "fields": fields, "parsed": parsed, "repeats": repeats}
        )
    return {"event": "message", "raw": text, "segments": segments}


class Peer:
    def __init__(self, loop):
        self.loop = loop
        self.writer = None
        self.ack = {"code": "AA", "echo": True, "msa": True, "type": "ACK^R01"}
        self.rsp = {"status": "OK", "pid": "", "echo": True, "msh18": "", "encoding": "utf-8",
                    "qak": "full", "qpd": True}
        self.mode = "auto"
        self.chunks = {"how": "whole", "seed": 1}
        self.random = random.Random(1)
        self.held = []
        self.close_after = {"on": False}
        self.server = None
        self.port = 0
        self.closing = set()
        self.drop_queries = False
        self.idle_ms = 0
        self.banner = "HTTP/1.1 502 Bad Gateway\r\n\r\n"
        self.links = 0

    def protocol(self):
        self.links += 1
        reader = StampedReader(self.links, limit=64 * 1024 * 1024, loop=self.loop)
        return HL7StreamProtocol(reader, self.client, loop=self.loop)

    async def listen(self):
        self.server = await self.loop.create_server(self.protocol, "127.0.0.1", self.port)
        self.port = self.server.sockets[0].getsockname()[1]

    async def listen_again(self, seconds):
        await asyncio.sleep(seconds)
        await self.listen()
        out({"event": "listening"})

    def ack_for(self, message):
        control_id = str(message.segment("MSH")[10]) if self.ack.get("echo", True) else ""
        second = "MSA|%s|%s" % (self.ack["code"], control_id) if self.ack.get("msa", True) \
            else "ERR|%s" % self.ack["code"]
        text = "MSH|^~\\&|DataCenter||Tonvela||20240101120000||%s|A%s|P|2.4\r%s\r" % (
            self.ack.get("type", "ACK^R01"), control_id, second)
        return text.encode("utf-8")

    def rsp_for(self, message):
        qpd = message.segment("QPD")
        tag = str(qpd[2]) if self.rsp.get("echo", True) else ""
        number = str(qpd[3])
        msh18 = self.rsp.get("msh18", "")
        msh = "MSH|^~\\&|DataCenter||Tonvela||20240101120000||RSP^K21^RSP_K21|R1|P|2.4"
        if msh18:
            msh += "||||||" + msh18
        status = self.rsp["status"]
        qak = "QAK|%s|%s" % (tag, status) if self.rsp.get("qak") == "short" \
            else "QAK|%s|%s|Q21^Get Persen Demographics^HL7nnn|1" % (tag, status)
        segments = [msh, "MSA|AA|" + str(message.segment("MSH")[10]), qak]
        if self.rsp.get("qpd", True):
            segments.append("QPD|Q21^Get Persen Demographics^HL7nnn|%s|%s" % (tag, number))
        if self.rsp.get("pid"):
            segments.append(self.rsp["pid"])
        text = "\r".join(segments) + "\r"
        return text.encode(self.rsp.get("encoding", "utf-8"))

    def frame(self, payload):
        return b"\x0b" + payload + b"\x1c\x0d"

    async def write(self, data, writer=None, answers=0):
        """Writes data holding that many whole answers, stamped before their
        first byte goes: the station hears them only later."""
        writer = writer or self.writer
        if writer is None or writer is not self.writer:
            return
        now = clock()
        for _ in range(answers):
            out({"event": "answer", "link": writer.link, "t": now})
        how = self.chunks.get("how", "whole")
        pieces = []
        if how == "bytes":
            pieces = [data[i:i + 1] for i in range(len(data))]
        elif how == "random":
            pos = 0
            while pos < len(data):
                n = self.random.randint(1, 17)
                pieces.append(data[pos:pos + n])
                pos += n
        else:
            pieces = [data]
        for piece in pieces:
            writer.write(piece)
            await writer.drain()
            if len(pieces) > 1:
                await asyncio.sleep(0.001)

    async def answer(self, message):
        kind = str(message.segment("MSH")[9])
        if kind.startswith("ORU"):
            reply = self.ack_for(message)
        elif kind.startswith("QBP"):
            reply = self.rsp_for(message)
            if self.rsp.get("delay", 0) and self.mode == "auto":
                await asyncio.sleep(self.rsp["delay"] / 1000.0)
        else:
            return
        if self.mode == "silent":
            return
        if self.mode == "hold":
            self.held.append((self.writer, self.frame(reply)))
            out({"event": "held", "count": len(self.held), "t": time.monotonic() * 1000.0})
            return
        result = kind.startswith("ORU")
        if (result or self.drop_queries) and self.mode in ("drop", "half"):
            if self.mode == "half":
                frame = self.frame(reply)
                await self.write(frame[:len(frame) // 2])
            if self.writer is not None:
                self.writer.close()
                self.writer = None
            return
        await self.write(self.frame(reply), answers=1)
        after = self.close_after
        # The link the answer went on: never one the station opened since.
        writer = self.writer
        if after.get("on") and (result or after.get("all")) and writer is not None:
            delay = after.get("ms", 0) / 1000.0
            if delay > 0 and after.get("reading"):
                if writer not in self.closing:
                    self.closing.add(writer)
                    asyncio.ensure_future(self.close_later(writer, delay))
                return
            if delay > 0:
                await asyncio.sleep(delay)
            self.close_now(writer)

    def close_now(self, writer):
        """Closes that connection after an answer, if it is still the
        current one, and stops listening for a while when asked to."""
        self.closing.discard(writer)
        if writer is None or writer is not self.writer:
            return
        self.end_side(writer, "after answer")
        refuse = self.close_after.get("refuse", 0)
        if refuse:
            self.close_after["refuse"] = 0
            self.server.close()
            asyncio.ensure_future(self.listen_again(refuse / 1000.0))

    def end_side(self, writer, how):
        """Closes the peer's side of a link as an engine's close does: the
        station reads its end. The stamp follows the end's going out, so the
        station could not have seen it before."""
        if self.writer is writer:
            self.writer = None
        try:
            # Nothing is left to write: the end goes out within write_eof().
            writer.write_eof()
        except (OSError, RuntimeError):
            pass
        writer.closed_at = clock()
        writer.closed_how = how
        out({"event": "closed", "link": writer.link, "how": how, "t": writer.closed_at})

    async def close_later(self, writer, delay):
        await asyncio.sleep(delay)
        self.close_now(writer)

    async def client(self, reader, writer):
        writer.link = reader.link
        writer.closed_at = None
        writer.closed_how = None
        out({"event": "connected", "link": reader.link})
        if self.mode == "shut":
            writer.close()
            out({"event": "disconnected", "link": reader.link})
            return
        if self.mode == "banner":
            writer.write(self.banner.encode("utf-8"))
            await writer.drain()
            writer.close()
            out({"event": "disconnected", "link": reader.link})
            return
        self.writer = writer
        unread = []  # came once the peer had closed its side: never read
        try:
            while True:
                block = await self.next_block(reader, writer)
                if block is None:
                    break
                arrived, head = reader.take()
                if writer.closed_at is not None:
                    unread.append((arrived, head))
                    continue
                text = block.decode("utf-8")
                message = hl7.parse(text)
                out(dict(describe(message, text), link=reader.link, t=arrived))
                await self.answer(message)
                if self.writer is None and writer.closed_at is None:
                    break  # dropped at once: what follows is never read
        except (asyncio.IncompleteReadError, ConnectionError):
            pass
        except Exception as error:  # a message python-hl7 cannot read
            out({"event": "error", "text": repr(error)})
        if self.writer is writer:
            self.writer = None
        writer.close()
        try:
            await writer.wait_closed()
        except OSError:
            pass
        for arrived, head in unread + [(t, bytes(h)) for t, h in reader.waiting]:
            control_id, what = who(head)
            late = writer.closed_at is not None and arrived >= writer.closed_at
            out({"event": "afterclose" if late else "unread", "link": reader.link, "t": arrived,
                 "id": control_id, "what": what})
        if writer.closed_how == "idle":
            out({"event": "idleclose"})
        out({"event": "disconnected", "link": reader.link})

    async def next_block(self, reader, writer):
        """The next message; None once the link has ended. After the peer
        has closed its side, what comes until the station closes its own (a
        half minute at most); an idle time-out closes the peer's side."""
        if writer.closed_at is not None:
            try:
                return await asyncio.wait_for(reader.readblock(), 30)
            except asyncio.TimeoutError:
                return None
        if not self.idle_ms:
            return await reader.readblock()
        try:
            return await asyncio.wait_for(reader.readblock(), self.idle_ms / 1000.0)
        except asyncio.TimeoutError:
            self.end_side(writer, "idle")
            return await self.next_block(reader, writer)

    async def reopen_later(self, seconds):
        await asyncio.sleep(seconds)
        self.mode = "auto"
        out({"event": "open"})

    async def command(self, line):
        cmd = json.loads(line)
        name = cmd.pop("cmd")
        if name == "ack":
            self.ack.update(cmd)
        elif name == "rsp":
            self.rsp.update(cmd)
        elif name == "mode":
            self.mode = cmd["mode"]
            self.drop_queries = cmd.get("queries", False)
            self.banner = cmd.get("text", self.banner)
            if self.mode == "shut" and cmd.get("ms"):
                asyncio.ensure_future(self.reopen_later(cmd["ms"] / 1000.0))
        elif name == "idle":
            self.idle_ms = cmd.get("ms", 0)
        elif name == "chunks":
            self.chunks.update(cmd)
            self.random = random.Random(self.chunks.get("seed", 1))
        elif name == "release":
            order = cmd.get("order", list(range(len(self.held))))
            kept = [self.held[i] for i in order]
            self.held = [f for i, f in enumerate(self.held) if i not in order]
            live = [frame for writer, frame in kept if writer is self.writer]
            if len(live) < len(kept):
                out({"event": "dropped", "count": len(kept) - len(live)})
            if cmd.get("together"):
                await self.write(b"".join(live), answers=len(live))
            else:
                for f in live:
                    await self.write(f, answers=1)
            if cmd.get("close"):
                self.close_now(self.writer)
        elif name == "send":
            await self.write(base64.b64decode(cmd["data"]))
        elif name == "close":
            if self.writer is not None:
                self.writer.close()
                self.writer = None
        elif name == "closeafter":
            self.close_after = {"on": True, "ms": 0, "reading": False, "all": False, "refuse": 0}
            self.close_after.update(cmd)
        elif name == "refuse":
            if self.writer is not None:
                self.writer.close()
                self.writer = None
            self.server.close()
            asyncio.ensure_future(self.listen_again(cmd.get("ms", 3000) / 1000.0))
        elif name == "sync":
            pass
        elif name == "quit":
            self.loop.stop()
            return
        out({"event": "done", "cmd": name})


def read_commands(loop, peer):
    for line in sys.stdin:
        if line.strip():
            asyncio.run_coroutine_threadsafe(peer.command(line), loop)
    loop.call_soon_threadsafe(loop.stop)


def main():
    # The engine runs on the hospital's machine, not the station's: in a
    # session of its own, whatever holds the station's process group up
    # leaves the engine's clock and its time-outs at their own pace. It ends
    # with the test all the same, when its commands' pipe closes.
    try:
        os.setsid()
    except OSError:
        pass
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    peer = Peer(loop)
    loop.run_until_complete(peer.listen())
    out({"event": "port", "port": peer.port})
    threading.Thread(target=read_commands, args=(loop, peer), daemon=True).start()
    loop.run_forever()


if __name__ == "__main__":
    main()
