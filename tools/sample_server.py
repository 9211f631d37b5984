#!/usr/bin/env python3
"""Serves the bundled sample catalogues over HTTP on 127.0.0.1 only.

    python3 tools/sample_server.py [--port N] [--samples DIR] [--port-file FILE]

Port 0 (the default) lets the system pick a free port. The chosen port is
printed as "PORT <n>" on the first line of standard output (and written to
--port-file when given), so scripts can wait for it.

Only two paths are answered, each mapped to one fixed file of the samples
folder; every other request gets 404. Request paths never name a file, so
nothing outside the folder can be reached.
"""

import argparse
import http.server
import os
import sys

ROUTES = {
    "/happyfarm/data/data_zh_CN_v_252.xml": ("data_zh_CN_v_252.xml", "text/xml; charset=utf-8"),
    "/mcitem.txt": ("mcitem.txt", "text/plain"),
}


def make_handler(samples_dir):
    class SampleHandler(http.server.BaseHTTPRequestHandler):
        server_version = "VelkorSamples/1.0"
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            path = self.path.split("?", 1)[0].split("#", 1)[0]
            route = ROUTES.get(path)
            body = None
            if route is not None:
                try:
                    with open(os.path.join(samples_dir, route[0]), "rb") as sample:
                        body = sample.read()
                except OSError:
                    body = None
            if body is None:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", route[1])
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, format, *args):
            sys.stderr.write("sample_server: %s\n" % (format % args))

    return SampleHandler


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--samples", default=os.path.join(root, "resources", "samples"))
    parser.add_argument("--port-file")
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", args.port), make_handler(os.path.abspath(args.samples)))
    server.daemon_threads = True
    port = server.server_address[1]
    print("PORT %d" % port, flush=True)
    if args.port_file:
        with open(args.port_file, "w") as port_file:
            port_file.write("%d\n" % port)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
