#!/usr/bin/python3
"""A small RFC 3161 time-stamp server on the loopback address, for the signing tests: each query
is answered by `openssl ts -reply` with a time-stamping certificate made when it starts.

    timestamp_server.py FOLDER
Makes FOLDER/tsa-ca.pem (the certificate to verify time stamps with), prints the server's address
on its first line of output, and serves until it is ended."""
import http.server
import pathlib
import subprocess
import sys
import tempfile

CONFIG = """\
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
dir = {folder}
serial = $dir/serial
signer_cert = $dir/tsa-ca.pem
signer_key = $dir/tsa-key.pem
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def make_authority(folder):
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=Fendrel test time stamps", "-keyout", str(folder / "tsa-key.pem"),
         "-out", str(folder / "tsa-ca.pem"),
         "-addext", "extendedKeyUsage=critical,timeStamping",
         "-addext", "keyUsage=critical,digitalSignature"],
        check=True, capture_output=True)
    (folder / "serial").write_text("01\n")
    (folder / "tsa.cnf").write_text(CONFIG.format(folder=folder))


def main():
    folder = pathlib.Path(sys.argv[1]).resolve()
    folder.mkdir(parents=True, exist_ok=True)
    make_authority(folder)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            with tempfile.TemporaryDirectory(dir=folder) as work:
                query_file, reply_file = pathlib.Path(work, "q.tsq"), pathlib.Path(work, "r.tsr")
                query_file.write_bytes(query)
                made = subprocess.run(
                    ["openssl", "ts", "-reply", "-config", str(folder / "tsa.cnf"),
                     "-queryfile", str(query_file), "-out", str(reply_file)],
                    capture_output=True)
                if made.returncode != 0:
                    self.send_error(400, made.stderr.decode(errors="replace")[:200])
                    return
                reply = reply_file.read_bytes()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
