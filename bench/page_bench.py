#!/usr/bin/python3
"""Times the browser page sorting a file in headless Chromium or in WebKitGTK, as a user sorts it.

Each round starts a fresh browser with a profile of its own, opens the page as scripts/serve_web.py
serves it, once its service worker serves it (as at every visit but the first), chooses the file
through the page's file input (CommonDialog1) and clicks Sort (Command2). A script in the page
answers every message box with OK as soon as it opens, as sort_bench's scripted message boxes do.
A round is timed in the page, from the click to the success message box. Meanwhile the resident
memory of the browser's processes that run the page and its worker (Chromium's renderers,
WebKit's web processes) is sampled every 20 ms; their peak is given above their size at rest just
before Sort. In Chromium the worker's last message tells the size of the engine's WebAssembly
memory: a wrapper of Worker, added to every document of the round, only listens to it. WebKit's
driver adds no script before the page's own: there the script comes once the page is loaded, too
late to hear the worker, and the heap is not told (0).

Prints one line for each round (sort_bench reads it: bench/page_run.cpp):
  round N: wall S s, cpu S s, tab above idle K KiB, tab idle K KiB, wasm heap B bytes, Q questions
CPU is the user and system time of all the browser's processes over the same span.
"""
import argparse
import contextlib
import json
import os
import pathlib
import sys
import tempfile
import threading
import time

# The page's tests' server and browser: the same page, served and opened as they open it.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
import browsers  # noqa: E402

SUCCESS = "was successfully sorted and saved."
SAMPLE_SECONDS = 0.02
TICKS = os.sysconf("SC_CLK_TCK")
PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024

# Added to every document before its own scripts run. It changes nothing the page does: it listens
# to the worker's messages, notes when Sort is clicked, and presses OK in each message box.
IN_PAGE = r"""
(() => {
  const bench = { ready: false, clickedAt: null, boxes: 0 };
  let sorted, finished;
  bench.sorted = new Promise((resolve) => { sorted = resolve; });
  bench.finished = new Promise((resolve) => { finished = resolve; });
  Object.defineProperty(window, '__pageBench', { value: bench });
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (event) => {
        const message = event.data;
        if (message?.kind === 'ready') bench.ready = true;
        if (message?.kind === 'finished') finished({ outcome: message.outcome, memoryBytes: message.memoryBytes });
      });
    }
  };
  document.addEventListener('click', (event) => {
    if (event.target?.id === 'Command2') bench.clickedAt = performance.now();
  }, true);
  new MutationObserver(() => {
    for (const box of document.querySelectorAll('dialog.message-box[open]')) {
      if (box.dataset.answeredOk) continue;
      box.dataset.answeredOk = '1';
      const at = performance.now();
      const text = box.querySelector('.message-text')?.textContent ?? '';
      bench.boxes += 1;
      box.querySelector('.buttons button').click();  // OK, the first button
      if (text.includes(SUCCESS)) sorted({ seconds: (at - bench.clickedAt) / 1000, boxes: bench.boxes });
    }
  }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['open'] });
})();
""".replace("SUCCESS", json.dumps(SUCCESS))


def children_by_parent():
    children = {}
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit():
            continue
        try:
            with open(f"/proc/{entry.name}/stat", "rb") as stat:
                parent = int(stat.read().rsplit(b")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue  # it ended
        children.setdefault(parent, []).append(int(entry.name))
    return children


def descendants(root):
    children, found, waiting = children_by_parent(), [], [root]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child)
    return found


def is_page_renderer(pid):
    """A renderer, which runs the page, its workers or nothing yet; not one of the browser's own
    pages. Chromium rewrites its processes' titles, so the flags are not always apart."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            flags = cmdline.read()
    except OSError:
        return False
    if b"WebKitWebProcess" in flags:
        return True
    return b"--type=renderer" in flags and b"--top-chrome-webui" not in flags


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/statm", "rb") as statm:
            return int(statm.read().split()[1]) * PAGE_KIB
    except (OSError, IndexError, ValueError):
        return 0  # it ended


def cpu_seconds(pids):
    ticks = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return ticks / TICKS


class RendererMemory:
    """Samples the summed resident set of the renderers under one browser. Owns its sampling
    thread, from start() to stop(); `samples` only grows, in time order."""

    def __init__(self, browser):
        self.browser = browser
        self.samples = []  # (monotonic seconds, KiB)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._thread.join()

    def _run(self):
        renderers, looked = [], 0.0
        while not self._stop.is_set():
            now = time.monotonic()
            if now - looked > 0.25:  # finding the renderers takes longer than reading their sizes
                renderers = [pid for pid in descendants(self.browser) if is_page_renderer(pid)]
                looked = now
            self.samples.append((now, sum(resident_kib(pid) for pid in renderers)))
            self._stop.wait(SAMPLE_SECONDS)

    def latest(self):
        return self.samples[-1][1] if self.samples else 0

    def peak_between(self, start, end):
        return max((kib for at, kib in self.samples if start <= at <= end), default=0)


def new_browser(stack, browser, profile, downloads):
    """A fresh browser, as the page's tests start it, with a profile of its own; ended with `stack`."""
    if browser == "webkitgtk":
        return stack.enter_context(browsers.webkitgtk())
    driver = stack.enter_context(browsers.chromium(flags=(f"--user-data-dir={profile}",)))
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": IN_PAGE})
    # The sorted file is downloaded as a user's would be, into the round's own folder.
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


def wait_for(what, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = what()
        if value:
            return value
        time.sleep(step)
    return None


def one_round(address, file, timeout, engine="chromium"):
    """Sorts `file` once in a fresh browser; its figures, or RuntimeError with the reason."""
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.common.by import By

    with contextlib.ExitStack() as stack:
        scratch = pathlib.Path(stack.enter_context(
            tempfile.TemporaryDirectory(prefix="page-bench-", ignore_cleanup_errors=True)))
        driver = new_browser(stack, engine, scratch / "profile", scratch / "downloads")
        browser = driver.service.process.pid  # the driver, whose child the browser is
        memory = RendererMemory(browser)
        memory.start()
        stack.callback(memory.stop)
        driver.get(address)
        # The service worker keeps its copies of the page's files at the first visit: let it finish,
        # and open the page again under it, as a user finds it at every later visit.
        driver.set_script_timeout(60)
        driver.execute_async_script(
            "navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller ? arguments[0]() :"
            " navigator.serviceWorker.addEventListener('controllerchange', () => arguments[0]()))")
        driver.get(address)
        if engine == "webkitgtk":
            driver.execute_script(IN_PAGE)
            time.sleep(2.0)  # the worker's engine loaded meanwhile
            driver.execute_script("window.__pageBench.ready = true")
        if not wait_for(lambda: driver.execute_script("return window.__pageBench?.ready === true"), 60):
            raise RuntimeError("the page's worker did not get ready")
        driver.find_element(By.ID, "CommonDialog1").send_keys(str(file))
        if not wait_for(lambda: driver.find_element(By.ID, "Text1").get_property("value") == file.name, 10):
            raise RuntimeError("the chosen file's name did not show in Text1")
        time.sleep(1.0)  # the page at rest
        idle = memory.latest()
        processes = descendants(browser)
        cpu_before = cpu_seconds(processes)
        clicked = time.monotonic()
        driver.find_element(By.ID, "Command2").click()
        driver.set_script_timeout(timeout)
        try:
            shown = driver.execute_async_script("window.__pageBench.sorted.then(arguments[0])")
        except TimeoutException:
            raise RuntimeError(f"no success message within {timeout} s") from None
        done = time.monotonic()
        cpu = cpu_seconds(processes) - cpu_before
        peak = memory.peak_between(clicked, done)
        driver.set_script_timeout(60)
        if engine == "webkitgtk":
            finished = {"outcome": "Sorted", "memoryBytes": 0}  # the success message says it
        else:
            finished = driver.execute_async_script("window.__pageBench.finished.then(arguments[0])")
        if finished["outcome"] != "Sorted":
            raise RuntimeError(f"the sort ended {finished['outcome']}")
        return {"wall": shown["seconds"], "cpu": cpu, "above_idle_kib": max(peak - idle, 0), "idle_kib": idle,
                "heap_bytes": int(finished["memoryBytes"]), "questions": shown["boxes"] - 1}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, type=pathlib.Path, help="the built page's folder (build/web)")
    parser.add_argument("--file", required=True, type=pathlib.Path, help="the file to sort")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--browser", choices=("chromium", "webkitgtk"), default="chromium")
    parser.add_argument("--timeout", type=float, default=900, help="seconds a round may take")
    arguments = parser.parse_args()
    page = arguments.page.resolve()
    if not (page / "index.html").is_file() or not (page / "sort-engine.wasm").is_file():
        print(f"page_bench: no built page in {page}: scripts/build-web.sh builds it", file=sys.stderr)
        return 2
    try:
        with browsers.serving(browsers.page_mounts(page)) as address:
            for number in range(1, arguments.rounds + 1):
                r = one_round(address + "/", arguments.file.resolve(), arguments.timeout, arguments.browser)
                print(f"round {number}: wall {r['wall']:.3f} s, cpu {r['cpu']:.3f} s, "
                      f"tab above idle {r['above_idle_kib']} KiB, tab idle {r['idle_kib']} KiB, "
                      f"wasm heap {r['heap_bytes']} bytes, {r['questions']} questions", flush=True)
    except Exception as failure:  # the reason, not the harness's trace
        print(f"page_bench: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
