#!/usr/bin/python3
"""Runs the engine's differential table through the page's worker in one browser; with
--failures-page, the worker's cases where the browser's calls fail (page-failures.html) instead.

The page's folder (build/web) is served at /, this folder's test pages at /tests/, and the folder
of the cases (page-cases.json, written by write_page_cases) at /cases/. Prints each failing case
by its name, then "N passed, N failed"; exits 1 when a case failed or the table did not run.
"""
import argparse
import pathlib
import sys
import time
import urllib.parse

import browsers


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("browser", choices=("chromium", "firefox", "webkitgtk"))
    parser.add_argument("--page", required=True, type=pathlib.Path, help="the page's folder, build/web")
    parser.add_argument("--cases", type=pathlib.Path, help="page-cases.json")
    parser.add_argument("--failures-page", action="store_true", help="the cases of failing browser calls instead")
    parser.add_argument("--relay", action="store_true", help="answers through the service worker, not shared memory")
    parser.add_argument("--in-memory", action="store_true",
                        help="the sorted file made in memory, as where the browser has no synchronous storage")
    parser.add_argument("--only", help="SEED:ROUND: this case alone")
    parser.add_argument("--failures", type=int, default=60, help="how many failing cases to list")
    parser.add_argument("--timeout", type=int, default=900, help="seconds the whole table may take")
    arguments = parser.parse_args()
    sys.stdout.reconfigure(errors="backslashreplace")

    if not (arguments.page / "sort-worker.js").is_file() or not (arguments.page / "sort-engine.wasm").is_file():
        print(f"{arguments.page} holds no page built with scripts/build-web.sh", file=sys.stderr)
        return 1
    if not arguments.failures_page and arguments.cases is None:
        parser.error("--cases is needed for the table")
    more = {} if arguments.failures_page else {"cases": arguments.cases.resolve().parent}
    mounts = browsers.page_mounts(arguments.page, **more)
    started = time.monotonic()
    with browsers.serving(mounts) as address:
        if arguments.failures_page:
            url = f"{address}/tests/page-failures.html"
        else:
            url = f"{address}/tests/page-table.html?cases=/cases/{arguments.cases.name}"
            url += f"&failures={arguments.failures}"
            if arguments.only:
                url += f"&only={arguments.only}"
            if arguments.relay:
                url += "&relay=1"
            if arguments.in_memory:
                url += "&worker=" + urllib.parse.quote("/tests/failing-worker.js?without=syncAccess")
        if arguments.browser in ("chromium", "webkitgtk"):
            launch = browsers.chromium if arguments.browser == "chromium" else browsers.webkitgtk
            with launch() as driver:
                outcome = browsers.wait_for_outcome(driver, url, arguments.timeout)
        else:
            outcome = browsers.firefox_outcome(url, arguments.timeout)
    seconds = time.monotonic() - started

    for failure in outcome.get("failures", []):
        print(f"FAILED {failure}")
    for note in outcome.get("notes", []):
        print(note)
    passed, failed = outcome.get("passed", 0), outcome.get("failed", 0)
    if not outcome.get("finished"):
        failed = max(failed, 1)
    print(f"{arguments.browser}: the whole run took {seconds:.1f} s")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
