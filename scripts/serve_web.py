#!/usr/bin/env python3
"""Serves the built web page on 127.0.0.1 only.

    scripts/serve_web.py [--port PORT] [--bind ADDRESS] [--scripts DIR] FOLDER

Only the page's own files are served (its .html, .js, .css, .wasm and icons
at the top of FOLDER; never the build's CMakeCache.txt, compile_commands.json
or anything below), with their MIME types, gzip for .wasm and .js when the
browser takes it, and the headers that make the page cross-origin isolated
(COOP/COEP), which the page needs to run the program in a worker.

With --scripts DIR it also serves the person's own scripts for the page's
?script=/scripts/NAME.txt: the .txt files at the top of DIR, nothing else of
it (no folder, no hidden file, no link that leads out of DIR).
"""
import argparse
import gzip
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".png": "image/png",
}
COMPRESSED = {".wasm", ".js", ".mjs", ".html", ".css", ".svg"}
ISOLATION = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
}


class PageFiles:
    """The page's files, read and compressed once per change of the file."""

    def __init__(self, folder):
        self.folder = os.path.realpath(folder)
        self.lock = threading.Lock()
        self.cache = {}

    def find(self, url_path):
        """The file's path for a URL path; None for anything not the page's."""
        name = url_path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        if "/" in name or "\\" in name or name.startswith(".") or name in ("", ".."):
            return None
        if os.path.splitext(name)[1] not in TYPES:
            return None
        path = os.path.join(self.folder, name)
        return path if os.path.isfile(path) else None

    def body(self, path, gzipped):
        stat = os.stat(path)
        key = (path, gzipped)
        with self.lock:
            cached = self.cache.get(key)
            if cached and cached[0] == (stat.st_mtime_ns, stat.st_size):
                return cached[1]
        with open(path, "rb") as file:
            data = file.read()
        if gzipped:
            data = gzip.compress(data, compresslevel=9, mtime=0)
        with self.lock:
            self.cache[key] = ((stat.st_mtime_ns, stat.st_size), data)
        return data


class UserScripts:
    """The .txt files at the top of one folder, read at each request."""

    PREFIX = "/scripts/"

    def __init__(self, folder):
        self.folder = os.path.realpath(folder) if folder else None

    @staticmethod
    def acceptable(name):
        return (name.endswith(".txt") and not name.startswith(".") and "/" not in name and "\\" not in name
                and "\0" not in name)

    def find(self, url_path):
        """The script's real path for a URL path; None for anything else."""
        if self.folder is None or not url_path.startswith(self.PREFIX):
            return None
        name = urllib.parse.unquote(url_path[len(self.PREFIX):].split("?", 1)[0].split("#", 1)[0])
        if not self.acceptable(name):
            return None
        # A link is followed only to a script of the same folder.
        real = os.path.realpath(os.path.join(self.folder, name))
        if os.path.dirname(real) != self.folder or not self.acceptable(os.path.basename(real)):
            return None
        return real if os.path.isfile(real) else None

    @staticmethod
    def body(path):
        # O_NOFOLLOW: a link put in its place since find() is not followed.
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NOFOLLOW", 0))
        with os.fdopen(fd, "rb") as file:
            return file.read()


def handler_for(files, scripts=UserScripts(None)):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "drevin-page"

        def do_GET(self):
            self.answer(with_body=True)

        def do_HEAD(self):
            self.answer(with_body=False)

        def answer(self, with_body):
            if self.path.startswith(UserScripts.PREFIX):
                self.script(with_body)
                return
            path = files.find(self.path)
            if path is None:
                self.send_error(404, "Not one of the page's files")
                return
            extension = os.path.splitext(path)[1]
            accepts = self.headers.get("Accept-Encoding", "")
            gzipped = extension in COMPRESSED and "gzip" in accepts
            try:
                data = files.body(path, gzipped)
            except OSError:
                self.send_error(404, "Not one of the page's files")
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES[extension])
            self.send_header("Content-Length", str(len(data)))
            if gzipped:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            # A rebuilt page is taken at once; the browser asks each time.
            self.send_header("Cache-Control", "no-cache")
            for name, value in ISOLATION.items():
                self.send_header(name, value)
            self.end_headers()
            if with_body:
                self.wfile.write(data)

        def script(self, with_body):
            path = scripts.find(self.path)
            try:
                data = scripts.body(path) if path else None
            except OSError:
                data = None
            if data is None:
                self.send_error(404, "Not one of the scripts served")
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-cache")
            for name, value in ISOLATION.items():
                self.send_header(name, value)
            self.end_headers()
            if with_body:
                self.wfile.write(data)

        def log_message(self, *args):
            pass  # quiet: the terminal shows only the address and errors

    return Handler


def main():
    parser = argparse.ArgumentParser(description="Serve the built web page on this machine only.")
    parser.add_argument("folder", help="the web build (build/web)")
    parser.add_argument("--port", type=int, default=8014)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--scripts", help="serve the .txt scripts at the top of this folder at /scripts/")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.folder, "index.html")):
        print(f"serve_web.py: no page in {options.folder} (build it: cmake --build --preset web)", file=sys.stderr)
        return 2
    try:
        server = http.server.ThreadingHTTPServer((options.bind, options.port), handler_for(PageFiles(options.folder), UserScripts(options.scripts)))
    except OSError as error:
        print(f"serve_web.py: cannot listen on {options.bind}:{options.port}: {error.strerror}", file=sys.stderr)
        return 1
    address = f"http://{options.bind}:{server.server_address[1]}/"
    print(f"Tavorin and Kolvane in the browser: {address}", flush=True)
    if options.scripts:
        print(f"Scripts: a NAME.txt in {options.scripts} runs as {address}?program=tavorin&script=/scripts/NAME.txt",
              flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
