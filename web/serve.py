#!/usr/bin/env python3
"""Serves a web build folder on 127.0.0.1 as a static host would: gzip for what compresses,
validators (ETag, Last-Modified) on everything, the page and its service worker revalidated
on every visit, and the program and its data cached for a day. Prints the address on one line.

usage: serve.py DIR [--port N]   (port 0, the default, picks a free one)
"""
import argparse
import email.utils
import gzip
import hashlib
import http.server
import os
import socketserver
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
    '.png': 'image/png', '.svg': 'image/svg+xml', '.css': 'text/css',
}
COMPRESSIBLE = {'.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.css'}
# Files whose names do not change between builds but whose content does: always asked again
# (answered 304 when unchanged). The service worker keeps the game for offline play.
REVALIDATE = {'index.html', 'sw.js', 'manifest.webmanifest', ''}


class Cache:
    """Compressed bodies by path and modification time, made once per change."""
    def __init__(self):
        self.entries = {}

    def get(self, path):
        st = os.stat(path)
        key = (path, st.st_mtime_ns, st.st_size)
        entry = self.entries.get(path)
        if entry and entry[0] == key:
            return entry[1]
        with open(path, 'rb') as f:
            raw = f.read()
        ext = os.path.splitext(path)[1]
        packed = gzip.compress(raw, 6, mtime=0) if ext in COMPRESSIBLE else None
        info = {'raw': raw, 'gzip': packed, 'etag': '"%s"' % hashlib.sha1(raw).hexdigest()[:20],
                'modified': email.utils.formatdate(st.st_mtime, usegmt=True), 'type': TYPES.get(ext, 'application/octet-stream')}
        self.entries[path] = (key, info)
        return info


def make_handler(root, cache):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'

        def log_message(self, fmt, *args):
            if os.environ.get('STAIRHOP_SERVE_LOG'):
                sys.stderr.write('serve: ' + fmt % args + '\n')

        def do_HEAD(self):
            self.answer(head=True)

        def do_GET(self):
            self.answer(head=False)

        def answer(self, head):
            rel = self.path.split('?', 1)[0].split('#', 1)[0].lstrip('/')
            name = rel or 'index.html'
            path = os.path.realpath(os.path.join(root, name))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                body = b'not found\n'
                self.send_response(404)
                self.send_header('Content-Type', 'text/plain')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                if not head:
                    self.wfile.write(body)
                return
            info = cache.get(path)
            if self.headers.get('If-None-Match') == info['etag']:
                self.send_response(304)
                self.send_header('ETag', info['etag'])
                self.end_headers()
                return
            use_gzip = info['gzip'] is not None and 'gzip' in self.headers.get('Accept-Encoding', '')
            body = info['gzip'] if use_gzip else info['raw']
            self.send_response(200)
            self.send_header('Content-Type', info['type'])
            self.send_header('Content-Length', str(len(body)))
            self.send_header('ETag', info['etag'])
            self.send_header('Last-Modified', info['modified'])
            self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Cache-Control', 'no-cache' if rel in REVALIDATE else 'public, max-age=86400')
            if use_gzip:
                self.send_header('Content-Encoding', 'gzip')
            self.end_headers()
            if not head:
                self.wfile.write(body)
    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A browser that closes a connection it no longer needs is not a fault of the server.
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description='Serve a Stairhop web build on 127.0.0.1.')
    parser.add_argument('dir')
    parser.add_argument('--port', type=int, default=0)
    args = parser.parse_args()
    root = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(root, 'index.html')):
        sys.exit('serve: %s has no index.html: build the web version first (bash scripts/web.sh)' % root)
    server = Server(('127.0.0.1', args.port), make_handler(root, Cache()))
    print('http://127.0.0.1:%d/' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
