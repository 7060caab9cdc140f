// The sort worker, and the conversation one Sort is with it: the worker runs the engine and asks;
// this side shows what it asks for and answers, through the sort's shared control words where the
// browser gives the page shared memory, else through the page's service worker, which holds the
// worker's request for the answer until it has it. Owns the worker and the Sort in progress;
// there is at most one of each, and a Sort in progress has its way of answering from the moment
// its worker is asked to sort.

import { showMessageBox } from './dialogs.js';
import { BoxStyle, Control, Delivery, Kind, Waiting } from './protocol.js';

const kWorkerScript = 'sort-worker.js';
// How long Sort waits at most for the page's service worker to take the page over, as it does at
// the page's first visit, where the browser gives no shared memory.
const kRelayStartMs = 30_000;

const kNoWayToWait =
  'Sorting needs a way to wait for your answers to its questions, and this browser gives the page none: ' +
  'it has no shared memory (SharedArrayBuffer) for the page, and the page\'s service worker, which can wait ' +
  'in its place, is not running.\r\nReload the page. Where that does not help, open it over HTTPS, or in another browser.';

// Lines are counted in the encoding a file without a byte-order mark is taken to be in: on a
// Japanese system, Shift_JIS (code page 932).
function systemEncoding() {
  return (navigator.language || '').toLowerCase().startsWith('ja') ? 'cp932' : 'utf-8';
}

function sharedMemory() {
  return globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
}

// The service worker that controls the page, once it does; null once `served` (whether it will)
// says it cannot, or after kRelayStartMs.
async function relay(served) {
  const workers = navigator.serviceWorker;
  if (!workers) return null;
  if (workers.controller) return workers.controller;
  await Promise.race([served, new Promise((resolve) => setTimeout(resolve, kRelayStartMs))]);
  return workers.controller ?? null;
}

// The page's side of one Sort's answers: on shared control words, or posted to the service worker.
class SharedAnswers {
  waiting = Waiting.shared;

  constructor() {
    this.control = new SharedArrayBuffer(Control.words * Int32Array.BYTES_PER_ELEMENT);
    this.words = new Int32Array(this.control);
  }

  answer(message, value) {
    Atomics.store(this.words, Control.answer, value);
    Atomics.store(this.words, Control.given, 1);
    Atomics.notify(this.words, Control.given);
  }

  stop() {
    Atomics.store(this.words, Control.stopAsked, 1);
  }
}

let jobsStarted = 0;

class RelayedAnswers {
  waiting = Waiting.relay;
  control = null;

  constructor(serviceWorker) {
    this.serviceWorker = serviceWorker;
    this.job = `${Date.now()}-${++jobsStarted}`;
  }

  answer(message, value) {
    this.serviceWorker.postMessage({ relay: 'answer', id: message.answerId, value });
  }

  stop() {
    this.serviceWorker.postMessage({ relay: 'stop', job: this.job });
  }
}

// Hands the sorted file, complete in the origin-private file system or as the worker's Blob, to
// the user as a download.
async function deliver(message) {
  let file = message.blob;
  if (!file) {
    const folder = await navigator.storage.getDirectory();
    file = await (await folder.getFileHandle(message.stored)).getFile();
  }
  const address = URL.createObjectURL(file);
  const link = document.createElement('a');
  link.href = address;
  link.download = message.name;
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
  #served;
  #worker = null;
  #ready = false;
  #controlled = false;  // the worker was started under the page's service worker
  #sort = null;  // {answers, message (until posted), finish}

  // `progress` is the ProgressWindow; `onEnd` is called when the sort ends the program; `served`
  // resolves to whether the page's service worker serves the page.
  constructor(progress, onEnd, served) {
    this.#progress = progress;
    this.#onEnd = onEnd;
    this.#served = served;
    this.#start();
  }

  // Runs Sort on what Form1 shows (`shown`, a Shown), and resolves to its outcome once the
  // command has returned: 'Sorted', 'NoFileChosen', 'InputMissing', 'Stopped' or 'Failed'.
  async sort({ typed, shown, file }) {
    if (this.#sort !== null) return 'Failed';
    this.#sort = { finish: null };  // taken while the way of answering is found
    let answers = null;
    if (sharedMemory()) {
      answers = new SharedAnswers();
    } else {
      const serviceWorker = await relay(this.#served);
      if (serviceWorker !== null) answers = new RelayedAnswers(serviceWorker);
    }
    if (answers === null) {
      await showMessageBox(kNoWayToWait, BoxStyle.okOnly);
      this.#sort = null;
      return 'Failed';
    }
    // A worker started before the service worker took the page over would ask past it.
    if (answers.waiting === Waiting.relay && this.#worker !== null && !this.#controlled) {
      this.#worker.terminate();
      this.#worker = null;
    }
    const message = {
      kind: Kind.sort, typed, shown, file, encoding: systemEncoding(),
      waiting: answers.waiting, control: answers.control, job: answers.job,
    };
    return new Promise((finish) => {
      this.#sort = { answers, message, finish };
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
    const worker = new Worker(kWorkerScript, { type: 'module' });
    this.#worker = worker;
    this.#controlled = Boolean(navigator.serviceWorker?.controller);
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
    if (message?.kind === Kind.ready) {
      this.#ready = true;
      this.#postWhenReady();
      return;
    }
    if (message?.kind === Kind.end) {
      this.#onEnd();
      return;
    }
    const sort = this.#sort;
    if (sort?.answers === undefined) return;  // nothing to answer: only a Sort asks
    const { answers } = sort;
    switch (message?.kind) {
      case Kind.messageBox:
        showMessageBox(message.text, message.style).then((given) => answers.answer(message, given));
        break;
      case Kind.progress:
        this.#progress.show(message.text, message.step, () => answers.stop());
        break;
      case Kind.progressClose:
        this.#progress.close();
        break;
      case Kind.deliver:
        deliver(message).then(
          () => answers.answer(message, Delivery.delivered),
          () => answers.answer(message, Delivery.notDelivered),
        );
        break;
      case Kind.finished:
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
    showMessageBox(text, BoxStyle.okOnly).then(() => sort?.finish?.('Failed'));
  }
}
