"""A local FTP server for the upload tests.

Usage: ftp_server.py ROOT USER PASSWORD [--cut-after N]

Serves ROOT on 127.0.0.1 at a free port, which it prints as "PORT <n>" once listening.
Every command it receives is printed as "CMD <verb> <argument>" (passwords hidden), and
the bytes each upload's data connection brought as "RECV <n>" when it closes.
With --cut-after, the first upload's data connection is closed once N bytes arrived,
and the command answered "426", as a broken line would.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    cut = {"after": None}
    if "--cut-after" in sys.argv:
        cut["after"] = int(sys.argv[sys.argv.index("--cut-after") + 1])

    class CuttingDTP(DTPHandler):
        def handle_read(self):
            super().handle_read()
            if cut["after"] is not None and self.receive and self.tot_bytes_received >= cut["after"]:
                cut["after"] = None
                self._resp = ("426 Connection closed; transfer aborted.", lambda *a: None)
                self.close()

        # The base class calls its own reader directly.
        handle_read_event = handle_read

        def close(self):
            if self.receive and not getattr(self, "reported", False):
                self.reported = True
                print("RECV", self.tot_bytes_received, flush=True)
            super().close()

    class LoggingHandler(FTPHandler):
        dtp_handler = CuttingDTP

        def pre_process_command(self, line, cmd, arg):
            shown = "****" if cmd == "PASS" else arg
            print("CMD", cmd, shown if shown is not None else "", flush=True)
            return super().pre_process_command(line, cmd, arg)

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    LoggingHandler.authorizer = authorizer
    LoggingHandler.passive_ports = None
    LoggingHandler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), LoggingHandler)
    print("PORT", server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    import logging
    logging.disable(logging.CRITICAL)
    main()
