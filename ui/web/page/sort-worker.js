// The page's worker: runs the engine's Sort command on the chosen file, away from the page's
// main thread, which shows the questions and the progress while the worker waits for its answer.
// The sorted file is written into the browser's storage for the page (the origin-private file
// system), under a name of its own that a Web Lock of the same name guards while the file is in
// use; whatever no lock guards is left over from a page closed in the middle, and goes at start.
'use strict';

importScripts('sort-engine.js');

const kStoredPrefix = 'sorting-';
// The chosen file is read in windows this large: the browser's synchronous reads are slow in
// small pieces, and two windows are all the engine's readings come back to.
const kWindowBytes = 32 << 20;

// The engine's errors for what the browser reports (page_error.h).
const kNotReadable = -2, kStorageFull = -3, kStorageRefused = -4, kNotDelivered = -5, kBrowserFailed = -6;
// Text1's text, as the engine takes it (sort_entry.cpp).
const kInvitation = 0, kTyped = 1, kChosen = 2;

// A window the engine is done with goes at once. The browser frees what it read only once the
// garbage collector has run, and in a worker busy with one long call it runs late: meanwhile the
// windows read would stay in memory, some 700 MiB of them while a 1 GiB file sorted. Bytes
// transferred into a message that nobody receives are freed as the message is dropped.
const nobody = (() => {
  const channel = new MessageChannel();
  channel.port2.close();
  return channel.port1;
})();

function letGo(window) {
  try {
    nobody.postMessage(null, [window.bytes.buffer]);
  } catch (exception) {
    // Not transferable here: the garbage collector frees them in its time.
  }
}

// What the page's storage refused, as the engine tells it: `otherwise` for any other failure.
function storageErrorOf(exception, otherwise) {
  switch (exception && exception.name) {
    case 'QuotaExceededError':
      return kStorageFull;
    case 'SecurityError':
      return kStorageRefused;
    default:
      return otherwise;
  }
}

// One Sort: the chosen file, its windows read so far, the stored output, the line to the page.
class SortJob {
  constructor(request) {
    this.file = request.file || null;
    this.control = new Int32Array(request.control);
    this.windows = [];  // at most two, the last used last
    this.reader = null;
    this.stored = null;     // the stored file's name
    this.access = null;     // its synchronous access handle while it is open
    this.outputError = kStorageRefused;
    this.delivered = false;
    this.releaseLock = null;
  }

  // Opens the stored output before the engine runs, as the browser opens it only asynchronously.
  async prepareOutput() {
    try {
      const root = await navigator.storage.getDirectory();
      const name = kStoredPrefix + crypto.randomUUID();
      await new Promise((locked, failed) => {
        navigator.locks.request(name, () => {
          locked();
          return new Promise((release) => { this.releaseLock = release; });
        }).catch(failed);
      });
      this.stored = name;
      const handle = await root.getFileHandle(name, { create: true });
      this.access = await handle.createSyncAccessHandle();
    } catch (exception) {
      this.outputError = storageErrorOf(exception, kStorageRefused);
    }
  }

  // After the engine returned: a stored file that was not handed over goes.
  async finish() {
    for (const window of this.windows.splice(0)) letGo(window);
    this.outputDiscard();
    if (this.stored !== null && !this.delivered) {
      try {
        const root = await navigator.storage.getDirectory();
        await root.removeEntry(this.stored);
      } catch (exception) {
        // Nothing to remove, or the storage went: the next start clears what is left.
      }
      if (this.releaseLock) this.releaseLock();
    }
    // A delivered file stays, with its lock, while the download may read it: until the page goes.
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
      return kNotReadable;  // whatever the browser says, the chosen file can no longer be read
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
    if (this.windows.length >= 2) letGo(this.windows.shift());
    const bytes = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(start, start + kWindowBytes)));
    const window = { start, bytes };
    this.windows.push(window);
    return window;
  }

  outputOpen() {
    return this.access ? 0 : this.outputError;
  }

  outputCall(call) {
    if (!this.access) return this.outputError;
    try {
      call(this.access);
      return 0;
    } catch (exception) {
      return storageErrorOf(exception, kBrowserFailed);
    }
  }

  outputClose() {
    const result = this.outputCall((access) => {
      access.flush();
      access.close();
    });
    this.access = null;
    return result;
  }

  outputDiscard() {
    if (!this.access) return;
    try {
      this.access.close();
    } catch (exception) {
      // closed already
    }
    this.access = null;
  }

  deliver(name) {
    const answer = this.ask({ kind: 'deliver', stored: this.stored, name });
    if (answer !== 1) return kNotDelivered;
    this.delivered = true;
    return 0;
  }

  // Waits for the page's answer: the page sets it, then wakes this thread.
  ask(message) {
    Atomics.store(this.control, 0, 0);
    postMessage(message);
    while (Atomics.load(this.control, 0) === 0) Atomics.wait(this.control, 0, 0);
    return Atomics.load(this.control, 1);
  }

  progress(text, step) {
    postMessage({ kind: 'progress', text, step });
    return Atomics.load(this.control, 2) === 1 ? 0 : 1;
  }

  tell(message) {
    postMessage(message);
  }
}

let engine = null;

// A page just closed may let go of its stored file a little after its lock: the file is tried
// again a few times, for as long as such a page takes to go.
async function removeLeftover(root, name) {
  for (let tries = 0; tries < 20; ++tries) {
    try {
      await root.removeEntry(name);
      return;
    } catch (exception) {
      if (!exception || exception.name !== 'NoModificationAllowedError') return;  // gone already, or no storage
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
    const root = await navigator.storage.getDirectory();
    const names = [];
    for await (const name of root.keys()) if (name.startsWith(kStoredPrefix)) names.push(name);
    for (const name of names) navigator.locks.request(name, () => removeLeftover(root, name)).catch(() => {});
  } catch (exception) {
    // No storage for the page: nothing can be left over.
  }
}

let queue = Promise.resolve();

async function sort(request) {
  const job = new SortJob(request);
  self.sortJob = job;
  await job.prepareOutput();
  let outcome = 'Failed';
  try {
    // The page sends the chosen file only while Text1 shows its name.
    const how = request.untouched ? kInvitation : job.file ? kChosen : kTyped;
    const japanese = request.encoding === 'cp932' ? 1 : 0;
    outcome = engine.ccall('sortFile', 'string', ['string', 'number', 'number'], [request.typed, how, japanese]);
  } finally {
    await job.finish();
    self.sortJob = null;
  }
  // With the engine's memory, which the benchmark reports: it stays bounded whatever the file's size.
  postMessage({ kind: 'finished', outcome, memoryBytes: engine.HEAPU8.length });
}

// What fails in the worker itself reaches the page as the worker's error event.
function fail(exception) {
  setTimeout(() => {
    throw exception;
  });
}

onmessage = (event) => {
  if (event.data && event.data.kind === 'sort') queue = queue.then(() => sort(event.data)).catch(fail);
};

queue = queue
  .then(() => createSortEngine())
  .then(async (module) => {
    engine = module;
    await clearLeftovers();
    postMessage({ kind: 'ready' });
  })
  .catch(fail);
