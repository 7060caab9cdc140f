// The page's worker: runs the engine's Sort command on the chosen file, away from the page's
// main thread, which shows the questions and the progress while the worker waits for its answer.
// How it waits and where the sorted file is made, each is what the browser offers:
// - answers: on shared memory, else through a synchronous request the page's service worker
//   holds until the page has the answer (protocol.js, Waiting);
// - the sorted file: in the browser's storage for the page (the origin-private file system),
//   under a name of its own that a Web Lock of the same name guards while the file is in use
//   (whatever no lock guards is left over from a page closed in the middle, and goes at start);
//   where the browser has none, in this worker's memory, up to kMemoryOutputLimit.

import createSortEngine from './sort-engine.js';
import {
  Answer, Control, Delivery, Kind, kMemoryOutputLimit, PageError, Relay, Shown, Waiting,
} from './protocol.js';

const kStoredPrefix = 'sorting-';
// The page's folder, under which its service worker answers the relay.
const kScope = new URL('./', import.meta.url);
// The chosen file is read in windows this large: the browser's synchronous reads are slow in
// small pieces, and two windows are all the engine's readings come back to.
const kWindowBytes = 32 << 20;
// A sorted file made in memory is kept in pieces this large; each one complete becomes part of a
// Blob, which the browser may keep out of the worker's memory.
const kMemoryPieceBytes = 8 << 20;
// How often a relayed answer is asked for again when the service worker let the request go
// (a browser stops a service worker that has been busy for minutes).
const kRelayTries = 20;
// How long a stop in the progress window may wait to be heard, where it is asked of the relay.
const kStopPollMs = 100;

// A window the engine is done with goes at once. The browser frees what it read only once the
// garbage collector has run, and in a worker busy with one long call it runs late: meanwhile the
// windows read would stay in memory, some 700 MiB of them while a 1 GiB file sorted. Bytes
// transferred into a message that nobody receives are freed as the message is dropped.
const nobody = (() => {
  const channel = new MessageChannel();
  channel.port2.close();
  return channel.port1;
})();

function letGo(bytes) {
  try {
    nobody.postMessage(null, [bytes.buffer]);
  } catch {
    // Not transferable here: the garbage collector frees them in its time.
  }
}

// What the page's storage refused, as the engine tells it: `otherwise` for any other failure.
function storageErrorOf(exception, otherwise) {
  switch (exception?.name) {
    case 'QuotaExceededError':
      return -PageError.storageFull;
    case 'SecurityError':
      return -PageError.storageRefused;
    default:
      return otherwise;
  }
}

// What a failed read of the chosen file means: only the browser's word that the file is not as it
// was is told as a changed file.
function readErrorOf(exception) {
  if (exception instanceof RangeError || exception?.name === 'QuotaExceededError') return -PageError.notEnoughMemory;
  if (exception?.name === 'NotReadableError' || exception?.name === 'NotFoundError') return -PageError.notReadable;
  return -PageError.browserFailed;
}

async function storageRoot() {
  if (typeof navigator.storage?.getDirectory !== 'function') return null;
  return navigator.storage.getDirectory();
}

const kNoRoom = 'no room';

// The sorted file in the page's storage, written through a synchronous access handle. Owns the
// handle while it is open and the file's lock until the file is removed or the page goes.
class StoredOutput {
  opened = 0;
  #access = null;
  #root = null;
  #name = null;
  #releaseLock = null;

  // Null where the browser gives no synchronous access to the page's storage, kNoRoom where it
  // has no room for `size` bytes; otherwise the output.
  static async open(size) {
    const output = new StoredOutput();
    try {
      output.#root = await storageRoot();
      if (output.#root === null || typeof FileSystemFileHandle?.prototype?.createSyncAccessHandle !== 'function') return null;
      const estimate = await navigator.storage.estimate?.().catch(() => null);
      if (estimate && estimate.quota - estimate.usage < size) return kNoRoom;
      const name = kStoredPrefix + crypto.randomUUID();
      await new Promise((locked, failed) => {
        navigator.locks.request(name, () => {
          locked();
          return new Promise((release) => { output.#releaseLock = release; });
        }).catch(failed);
      });
      output.#name = name;
      const handle = await output.#root.getFileHandle(name, { create: true });
      output.#access = await handle.createSyncAccessHandle();
      return output;
    } catch (exception) {
      await output.remove();
      // A browser whose storage has no synchronous access (a private window) makes it in memory.
      return storageErrorOf(exception, 0) === -PageError.storageFull ? kNoRoom : null;
    }
  }

  #call(call) {
    if (!this.#access) return -PageError.browserFailed;
    try {
      call(this.#access);
      return 0;
    } catch (exception) {
      return storageErrorOf(exception, -PageError.browserFailed);
    }
  }

  truncate(size) {
    return this.#call((access) => access.truncate(size));
  }

  write(offset, bytes) {
    return this.#call((access) => {
      let written = 0;
      while (written < bytes.length) {
        const n = access.write(bytes.subarray(written), { at: offset + written });
        if (n <= 0) throw new DOMException('nothing written', 'QuotaExceededError');
        written += n;
      }
    });
  }

  // The handle is closed whatever the flush did, so that a failed file can still be removed.
  close() {
    const flushed = this.#call((access) => access.flush());
    this.discard();
    return flushed;
  }

  discard() {
    try {
      this.#access?.close();
    } catch {
      // closed already
    }
    this.#access = null;
  }

  handOver() {
    return { stored: this.#name };
  }

  // After the sort, when the file was not handed over.
  async remove() {
    this.discard();
    if (this.#name !== null) {
      await removeLeftover(this.#root, this.#name);
      this.#name = null;
    }
    this.#releaseLock?.();
    this.#releaseLock = null;
  }
}

// The sorted file in this worker's memory, up to kMemoryOutputLimit, as a file takes it: it grows
// with what is written and what it is truncated to, and what was never written reads as zeros.
// It is kept in pieces of kMemoryPieceBytes, each a Blob once all its bytes are written.
// Invariant: `written[i]` counts the bytes written into piece i, which the engine writes once each.
class MemoryOutput {
  opened = 0;
  #size = 0;
  #pieces = [];  // null (nothing written), a Uint8Array, or a Blob once complete
  #written = [];
  #blob = null;

  // `tooLarge`: the reason told for a file larger than the limit.
  constructor(size, tooLarge = -PageError.tooLargeForMemory) {
    if (size > kMemoryOutputLimit) this.opened = tooLarge;
  }

  #grow(size) {
    if (size > kMemoryOutputLimit) return false;
    this.#size = Math.max(this.#size, size);
    return true;
  }

  truncate(size) {
    if (size === 0) {
      this.discard();
      this.#size = 0;
      return 0;
    }
    if (size < this.#size) return -PageError.browserFailed;  // the engine only ever empties it or makes room
    return this.#grow(size) ? 0 : -PageError.tooLargeForMemory;
  }

  write(offset, bytes) {
    if (!this.#grow(offset + bytes.length)) return -PageError.tooLargeForMemory;
    try {
      let done = 0;
      while (done < bytes.length) {
        const at = offset + done;
        const index = Math.floor(at / kMemoryPieceBytes);
        const from = at - index * kMemoryPieceBytes;
        while (this.#pieces.length <= index) {
          this.#pieces.push(null);
          this.#written.push(0);
        }
        if (this.#pieces[index] === null) this.#pieces[index] = new Uint8Array(kMemoryPieceBytes);
        const piece = this.#pieces[index];
        if (!(piece instanceof Uint8Array)) return -PageError.browserFailed;  // complete already
        const n = Math.min(bytes.length - done, piece.length - from);
        piece.set(bytes.subarray(done, done + n), from);
        this.#written[index] += n;
        if (this.#written[index] === piece.length) {
          this.#pieces[index] = new Blob([piece]);
          letGo(piece);
        }
        done += n;
      }
      return 0;
    } catch (exception) {
      return exception instanceof RangeError ? -PageError.notEnoughMemory : -PageError.browserFailed;
    }
  }

  close() {
    try {
      const parts = [];
      for (let index = 0, at = 0; at < this.#size; ++index, at += kMemoryPieceBytes) {
        const length = Math.min(kMemoryPieceBytes, this.#size - at);
        const piece = this.#pieces[index] ?? new Uint8Array(length);
        parts.push(piece instanceof Blob ? piece.slice(0, length) : piece.subarray(0, length));
      }
      this.#blob = new Blob(parts, { type: 'text/plain' });
    } catch (exception) {
      return exception instanceof RangeError ? -PageError.notEnoughMemory : -PageError.browserFailed;
    } finally {
      this.discard();
    }
    return 0;
  }

  discard() {
    for (const piece of this.#pieces) if (piece instanceof Uint8Array) letGo(piece);
    this.#pieces = [];
    this.#written = [];
  }

  handOver() {
    return { blob: this.#blob };
  }

  async remove() {
    this.discard();
    this.#blob = null;
  }
}

// Waits for the page's answer on the shared control words: the page sets it, then wakes this thread.
class SharedWaiting {
  #control;

  constructor(control) {
    this.#control = new Int32Array(control);
  }

  ask(message) {
    Atomics.store(this.#control, Control.given, 0);
    postMessage(message);
    while (Atomics.load(this.#control, Control.given) === 0) Atomics.wait(this.#control, Control.given, 0);
    return Atomics.load(this.#control, Control.answer);
  }

  stopped() {
    return Atomics.load(this.#control, Control.stopAsked) === 1;
  }
}

// Waits for the page's answer through the page's service worker: a synchronous request it holds
// until the page has handed it the answer. Costs a round trip to the service worker for each
// answer (some 4 ms in WebKitGTK), and one every kStopPollMs at most to hear of a stop.
class RelayWaiting {
  #job;
  #asked = 0;
  #stopAskedAt = -Infinity;

  constructor(job) {
    this.#job = job;
  }

  // The service worker's answer to `address`, or null once it has let the request go too often.
  #request(address) {
    for (let tries = 0; tries < kRelayTries; ++tries) {
      try {
        const request = new XMLHttpRequest();
        request.open('GET', new URL(address, kScope), false);
        request.send();
        if (request.status === 200) return request.responseText;
      } catch {
        // let go of: asked again
      }
    }
    return null;
  }

  // The answer; `otherwise` when the page's service worker could give none.
  ask(message, otherwise) {
    const id = `${this.#job}-${++this.#asked}`;
    postMessage({ ...message, answerId: id });
    const given = this.#request(`${Relay.answer}?id=${encodeURIComponent(id)}`);
    return given === null ? otherwise : Number(given);
  }

  stopped() {
    const now = performance.now();
    if (now - this.#stopAskedAt < kStopPollMs) return false;
    this.#stopAskedAt = now;
    return this.#request(`${Relay.stopped}?job=${encodeURIComponent(this.#job)}`) === '1';
  }
}

// One Sort: the chosen file and its windows read so far, the sorted file, the way to the page's
// answers. Invariant: at most two windows are held, the last used last.
class SortJob {
  constructor(request, output) {
    this.file = request.file || null;
    this.output = output;
    this.waiting = request.waiting === Waiting.shared ? new SharedWaiting(request.control) : new RelayWaiting(request.job);
    this.windows = [];
    this.reader = null;
    this.delivered = false;
  }

  read(offset, heap, buffer, size) {
    try {
      let done = 0;
      while (done < size && offset + done < this.file.size) {
        const at = offset + done;
        const window = this.windowAt(at);
        const from = at - window.start;
        const n = Math.min(size - done, window.bytes.length - from);
        if (n <= 0) break;
        heap.set(window.bytes.subarray(from, from + n), buffer + done);
        done += n;
      }
      return done;
    } catch (exception) {
      return readErrorOf(exception);
    }
  }

  windowAt(at) {
    const found = this.windows.findIndex((w) => at >= w.start && at < w.start + w.bytes.length);
    if (found >= 0) {
      const window = this.windows[found];
      this.windows.splice(found, 1);
      this.windows.push(window);
      return window;
    }
    if (this.reader === null) this.reader = new FileReaderSync();
    const start = Math.floor(at / kWindowBytes) * kWindowBytes;
    if (this.windows.length >= 2) letGo(this.windows.shift().bytes);
    const bytes = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(start, start + kWindowBytes)));
    const window = { start, bytes };
    this.windows.push(window);
    return window;
  }

  askBox(text, style) {
    return this.waiting.ask({ kind: Kind.messageBox, text, style }, Answer.cancel);
  }

  deliver(name) {
    const answer = this.waiting.ask({ kind: Kind.deliver, name, ...this.output.handOver() }, Delivery.notDelivered);
    if (answer !== Delivery.delivered) return -PageError.notDelivered;
    this.delivered = true;
    return 0;
  }

  progress(text, step) {
    postMessage({ kind: Kind.progress, text, step });
    return this.waiting.stopped() ? 0 : 1;
  }

  progressClose() {
    postMessage({ kind: Kind.progressClose });
  }

  endProgram() {
    postMessage({ kind: Kind.end });
  }

  // After the engine returned: a sorted file that was not handed over goes.
  async finish() {
    for (const window of this.windows.splice(0)) letGo(window.bytes);
    this.output.discard();
    // A delivered stored file stays, with its lock, while the download may read it: until the page goes.
    if (!this.delivered || this.output instanceof MemoryOutput) await this.output.remove();
  }
}

// A page just closed may let go of its stored file a little after its lock: the file is tried
// again a few times, for as long as such a page takes to go.
async function removeLeftover(root, name) {
  for (let tries = 0; tries < 20; ++tries) {
    try {
      await root.removeEntry(name);
      return;
    } catch (exception) {
      if (exception?.name !== 'NoModificationAllowedError') return;  // gone already, or no storage
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
}

// Stored files are what a page closed in the middle left behind, once no lock guards them. A
// page just reloaded may hold its lock a little longer than it takes this one to start, and a
// page in another tab holds it while it sorts or its download reads the file: each goes as soon
// as its lock is free, without holding up this page's start.
async function clearLeftovers() {
  try {
    const root = await storageRoot();
    if (root === null) return;
    const names = [];
    for await (const name of root.keys()) if (name.startsWith(kStoredPrefix)) names.push(name);
    for (const name of names) navigator.locks.request(name, () => removeLeftover(root, name)).catch(() => {});
  } catch {
    // No storage for the page: nothing can be left over.
  }
}

// Where the sorted file is made: in the page's storage where the browser gives it, else in memory.
async function outputFor(file) {
  const size = file ? file.size : 0;
  const stored = await StoredOutput.open(size);
  if (stored === null) return new MemoryOutput(size);
  // No room in the storage: memory, where it holds the file; else the storage's reason.
  if (stored === kNoRoom) return new MemoryOutput(size, -PageError.storageFull);
  return stored;
}

let engine = null;
let queue = Promise.resolve();

async function sort(request) {
  const output = request.shown === Shown.chosen ? await outputFor(request.file) : new MemoryOutput(0);
  const job = new SortJob(request, output);
  let outcome = 'Failed';
  engine.sortJob = job;
  try {
    const japanese = request.encoding === 'cp932' ? 1 : 0;
    outcome = engine.ccall('sortFile', 'string', ['string', 'number', 'number'], [request.typed, request.shown, japanese]);
  } finally {
    engine.sortJob = null;
    await job.finish();
  }
  // With the engine's memory, which the benchmark reports: it stays bounded whatever the file's size.
  postMessage({ kind: Kind.finished, outcome, memoryBytes: engine.HEAPU8.length });
}

// What fails in the worker itself reaches the page as the worker's error event.
function fail(exception) {
  setTimeout(() => {
    throw exception;
  });
}

onmessage = (event) => {
  if (event.data?.kind === Kind.sort) queue = queue.then(() => sort(event.data)).catch(fail);
};

queue = queue
  .then(() => createSortEngine())
  .then(async (module) => {
    engine = module;
    await clearLeftovers();
    postMessage({ kind: Kind.ready });
  })
  .catch(fail);
