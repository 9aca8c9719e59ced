"""FTP peer of the FTP channel's tests: pyftpdlib on loopback.

    ftp_server.py ROOT USER PASSWORD [PORT] [--stall]

Binds PORT (0: the system picks one), prints "PORT <n>" once listening and
serves until killed. With --stall the server stops reading an upload after
its first 64 KiB, as a server that hangs mid-transfer does.
"""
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


def main():
    root, user, password = sys.argv[1:4]
    port = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[4].isdigit() else 0
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.encoding = "utf8"
    if "--stall" in sys.argv:
        handler.dtp_handler = StallingDTPHandler
    server = FTPServer(("127.0.0.1", port), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
