#!/usr/bin/python3
"""FTP server double for the terminal's tests: pyftpdlib on 127.0.0.1.

Usage: /usr/bin/python3 ftp_fixture.py ROOT_FOLDER [PORT]

Prints the listening port on the first line of stdout, then serves until it is terminated or its stdin is
closed (so it never outlives the test that started it). Users, all with ROOT_FOLDER as their home:
  vexa / clave-ftp          read and write
  lector / solo-lectura     read only
  anonymous (any password)  read and write
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

USER, PASSWORD = "vexa", "clave-ftp"
READER, READER_PASSWORD = "lector", "solo-lectura"


def main():
    if len(sys.argv) < 2 or not os.path.isdir(sys.argv[1]):
        sys.stderr.write("uso: ftp_fixture.py CARPETA_RAIZ [PUERTO]\n")
        return 2
    root = os.path.abspath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    authorizer = DummyAuthorizer()
    authorizer.add_user(USER, PASSWORD, root, perm="elradfmwMT")
    authorizer.add_user(READER, READER_PASSWORD, root, perm="elr")
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        authorizer.add_anonymous(root, perm="elrw")

    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0.05
    handler.banner = "vexa ftp double"
    handler.passive_ports = None
    handler.permit_foreign_addresses = False

    server = FTPServer(("127.0.0.1", port), handler)
    server.max_cons = 32
    sys.stdout.write("%d\n" % server.address[1])
    sys.stdout.flush()

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(1024):
                pass
        except Exception:
            pass
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
