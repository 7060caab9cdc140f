#!/usr/bin/env python3
"""Serves the page's folder on this computer only, with the headers it needs.

The page waits for the user's answers with shared memory where the browser gives it some, which it
does only to a cross-origin-isolated page: every response says Cross-Origin-Opener-Policy:
same-origin and Cross-Origin-Embedder-Policy: require-corp. It runs scripts, its worker and
WebAssembly from its own site alone, in no frame of another site, and tells no other site where
it was opened from. Any other host of build/web must send the same headers; the page's service
worker (offline.js) adds them to what it serves.
"""
import argparse
import functools
import http.server
import sys

HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
    "Content-Security-Policy": ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; "
                                "base-uri 'none'; frame-ancestors 'none'; form-action 'none'"),
    "Referrer-Policy": "no-referrer",
    "X-Content-Type-Options": "nosniff",
    # A rebuilt page is loaded as it now is; the page's service worker keeps it for offline use.
    "Cache-Control": "no-cache",
}


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".svg": "image/svg+xml",
    }

    def end_headers(self):
        for name, value in HEADERS.items():
            self.send_header(name, value)
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the page's folder, build/web")
    parser.add_argument("--port", type=int, default=8000, help="0 takes any free port; the one taken is printed")
    parser.add_argument("--quiet", action="store_true", help="do not log each request")
    arguments = parser.parse_args()
    handler = functools.partial(PageHandler, directory=arguments.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", arguments.port), handler)
    server.verbose = not arguments.quiet
    print(f"Serving the page at http://127.0.0.1:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
