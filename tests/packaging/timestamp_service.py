#!/usr/bin/python3
"""An RFC 3161 time-stamp service on loopback, for the signing test.

Each query POSTed to it is answered by `openssl ts -reply` with the
authority that CONFIG names. It listens on a free port, writes its URL to
URL_FILE once it is ready, and serves until it is ended.

    timestamp_service.py OPENSSL CONFIG URL_FILE
"""
import http.server
import os
import subprocess
import sys
import tempfile

openssl, config, url_file = sys.argv[1:4]


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as folder:
            query_file = os.path.join(folder, "query.tsq")
            reply_file = os.path.join(folder, "reply.tsr")
            with open(query_file, "wb") as out:
                out.write(query)
            made = subprocess.run([openssl, "ts", "-reply", "-config", config, "-queryfile", query_file,
                                   "-out", reply_file], capture_output=True)
            if made.returncode != 0:
                sys.stderr.write(made.stderr.decode(errors="replace"))
                self.send_error(500, "openssl ts -reply failed")
                return
            with open(reply_file, "rb") as reply:
                body = reply.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        sys.stderr.write("time-stamp service: " + format % args + "\n")


server = http.server.HTTPServer(("127.0.0.1", 0), TimeStampHandler)
# Written whole under another name first, so that a reader never sees half a URL.
with open(url_file + ".part", "w") as out:
    out.write("http://127.0.0.1:%d/\n" % server.server_address[1])
os.replace(url_file + ".part", url_file)
server.serve_forever()
