// The sort worker, and the conversation one Sort is with it: the worker runs the engine and asks;
// this side shows what it asks for and answers through the sort's shared control words, on which
// the worker waits. Owns the worker and the Sort in progress; there is at most one of each, and
// a Sort in progress always has its control words.

import { kOkOnly, showMessageBox } from './dialogs.js';

const kWorkerScript = 'sort-worker.js';

// The control words: [0] 1 once an answer is given, [1] the answer, [2] 1 once the user stopped the sort.
const kGiven = 0;
const kAnswer = 1;
const kStopAsked = 2;
const kDelivered = 1;
const kNotDelivered = 2;

const kNotIsolated =
  'Sorting needs this page to be isolated from other sites, and the browser has not isolated it.\r\n' +
  'Reload the page. Where that does not help, open it from a server that sends the headers ' +
  'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp.';

// Lines are counted in the encoding a file without a byte-order mark is taken to be in: on a
// Japanese system, Shift_JIS (code page 932).
function systemEncoding() {
  return (navigator.language || '').toLowerCase().startsWith('ja') ? 'cp932' : 'utf-8';
}

function answer(control, value) {
  Atomics.store(control, kAnswer, value);
  Atomics.store(control, kGiven, 1);
  Atomics.notify(control, kGiven);
}

// Hands the sorted file, complete in the origin-private file system, to the user as a download.
async function deliver(stored, name) {
  const folder = await navigator.storage.getDirectory();
  const file = await (await folder.getFileHandle(stored)).getFile();
  const address = URL.createObjectURL(file);
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken hold of the file by then; the address is only a way to it.
  setTimeout(() => URL.revokeObjectURL(address), 60_000);
}

export class SortSession {
  #progress;
  #onEnd;
  #worker = null;
  #ready = false;
  #sort = null;  // {control, message (until posted), finish}

  // `progress` is the ProgressWindow; `onEnd` is called when the sort ends the program.
  constructor(progress, onEnd) {
    this.#progress = progress;
    this.#onEnd = onEnd;
    this.#start();
  }

  // Runs Sort on what Form1 shows, and resolves to its outcome once the command has returned:
  // 'Sorted', 'NoFileChosen', 'InputMissing', 'Stopped' or 'Failed'.
  async sort({ typed, untouched, file }) {
    if (this.#sort !== null) return 'Failed';
    if (!globalThis.crossOriginIsolated || typeof SharedArrayBuffer !== 'function') {
      await showMessageBox(kNotIsolated, kOkOnly);
      return 'Failed';
    }
    const control = new SharedArrayBuffer(4 * Int32Array.BYTES_PER_ELEMENT);
    const message = { kind: 'sort', typed, untouched, file, encoding: systemEncoding(), control };
    return new Promise((finish) => {
      this.#sort = { control: new Int32Array(control), message, finish };
      if (this.#worker === null) this.#start();
      this.#postWhenReady();
    });
  }

  // The program has ended: no worker is needed any more.
  close() {
    this.#progress.close();
    this.#worker?.terminate();
    this.#worker = null;
  }

  #start() {
    const worker = new Worker(kWorkerScript);
    this.#worker = worker;
    this.#ready = false;
    worker.addEventListener('message', (event) => {
      if (worker === this.#worker) this.#receive(event.data);
    });
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      if (worker === this.#worker) this.#failed(event.message);
    });
    worker.addEventListener('messageerror', () => {
      if (worker === this.#worker) this.#failed('a message from the sort could not be read');
    });
  }

  #postWhenReady() {
    if (!this.#ready || this.#sort?.message === undefined) return;
    this.#worker.postMessage(this.#sort.message);
    delete this.#sort.message;
  }

  #receive(message) {
    if (message?.kind === 'ready') {
      this.#ready = true;
      this.#postWhenReady();
      return;
    }
    if (message?.kind === 'end') {
      this.#onEnd();
      return;
    }
    const sort = this.#sort;
    if (sort === null) return;  // nothing to answer: only a Sort asks
    switch (message?.kind) {
      case 'messageBox':
        showMessageBox(message.text, message.style).then((given) => answer(sort.control, given));
        break;
      case 'progress':
        this.#progress.show(message.text, message.step, () => {
          Atomics.store(sort.control, kStopAsked, 1);
          Atomics.notify(sort.control, kStopAsked);
        });
        break;
      case 'progressClose':
        this.#progress.close();
        break;
      case 'deliver':
        deliver(message.stored, message.name).then(
          () => answer(sort.control, kDelivered),
          () => answer(sort.control, kNotDelivered),
        );
        break;
      case 'finished':
        this.#progress.close();
        this.#sort = null;
        sort.finish(message.outcome);
        break;
    }
  }

  // The worker failed: says why, and starts a new one so that Sort works again at once. A worker
  // that failed before it was ready is started again only by the next Sort, so that one that can
  // never load asks the user once for each Sort, not endlessly.
  #failed(reason) {
    const wasReady = this.#ready;
    this.#worker.terminate();
    this.#worker = null;
    this.#ready = false;
    this.#progress.close();
    const sort = this.#sort;
    this.#sort = null;
    if (wasReady) this.#start();
    const what = wasReady ? 'The sort stopped on an error' : 'The sort engine could not be loaded';
    const text = reason ? `${what}:\r\n${reason}` : `${what}.`;
    showMessageBox(text, kOkOnly).then(() => sort?.finish('Failed'));
  }
}
