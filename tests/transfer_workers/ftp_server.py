"""FTP peer of the FTP channel's tests: pyftpdlib on loopback.

    ftp_server.py ROOT USER PASSWORD [PORT] [--stall] [--slow-stor=S]
                  [--slow-reply=S] [--drop-reply] [--cut-last=N] [--odd-stor]
                  [--no-dele] [--first-only]

Binds PORT (0: the system picks one), prints "PORT <n>" once listening and
serves until killed; then one line "STOR <path>" for every STOR command it
receives. With --stall the server stops reading an upload after its first
64 KiB, as a server that hangs mid-transfer does. --slow-stor=S takes S
seconds before it takes up a STOR (a client that hangs up meanwhile leaves
nothing behind); --slow-reply=S stores the file whole and only then waits S
seconds before its "226"; --drop-reply stores the file whole and closes
the control connection instead of sending its "226", and with --cut-last=N
leaves the file without its last N bytes, as a server that lost them and
its answer does; --odd-stor answers
STOR with the code 299 and stores nothing. With --first-only these apply
to the first STOR alone and the server is well-behaved afterwards.
--no-dele refuses every DELE with 550.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


class StallingDTPHandler(DTPHandler):
    stall_after = 64 * 1024

    def readable(self):
        if self.receive and self.tot_bytes_received >= self.stall_after:
            return False
        return DTPHandler.readable(self)


def option(name):
    for arg in sys.argv[1:]:
        if arg.startswith(name + "="):
            return float(arg.split("=", 1)[1])
    return 0.0


class Handler(FTPHandler):
    slow_stor = 0.0
    slow_reply = 0.0
    drop_reply = False
    cut_last = 0
    odd_stor = False
    no_dele = False
    first_only = False
    stors = 0
    odd = False  # the STOR being served is one of the odd ones

    def ftp_STOR(self, file, mode="w"):
        print("STOR %s" % self.fs.fs2ftp(file), flush=True)
        self.stored_file = file
        Handler.stors += 1
        self.odd = not self.first_only or Handler.stors == 1
        if not self.odd:
            return FTPHandler.ftp_STOR(self, file, mode)
        if self.odd_stor:
            self.respond("299 Stored somewhere else.")
            return None
        if self.slow_stor:
            # Cancelled with the handler when the client hangs up first.
            self.call_later(self.slow_stor, FTPHandler.ftp_STOR, self, file, mode)
            return None
        return FTPHandler.ftp_STOR(self, file, mode)

    def ftp_DELE(self, path):
        print("DELE %s" % self.fs.fs2ftp(path), flush=True)
        if self.no_dele:
            self.respond("550 Not allowed here.")
            return None
        return FTPHandler.ftp_DELE(self, path)

    def respond(self, resp, logfun=None):
        if self.drop_reply and self.odd and resp.startswith("226"):
            # Once the data connection has closed the file.
            if self.cut_last:
                size = os.path.getsize(self.stored_file)
                os.truncate(self.stored_file, max(0, size - self.cut_last))
            self.call_later(0, self.close)
            return
        if self.slow_reply and self.odd and resp.startswith("226"):
            self.call_later(self.slow_reply, FTPHandler.respond, self, resp)
            return
        if logfun is None:
            FTPHandler.respond(self, resp)
        else:
            FTPHandler.respond(self, resp, logfun=logfun)


def main():
    root, user, password = sys.argv[1:4]
    port = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[4].isdigit() else 0
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = type("TestHandler", (Handler,), {})
    handler.authorizer = authorizer
    handler.encoding = "utf8"
    handler.slow_stor = option("--slow-stor")
    handler.slow_reply = option("--slow-reply")
    handler.drop_reply = "--drop-reply" in sys.argv
    handler.cut_last = int(option("--cut-last"))
    handler.odd_stor = "--odd-stor" in sys.argv
    handler.no_dele = "--no-dele" in sys.argv
    handler.first_only = "--first-only" in sys.argv
    if "--stall" in sys.argv:
        handler.dtp_handler = StallingDTPHandler
    server = FTPServer(("127.0.0.1", port), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
