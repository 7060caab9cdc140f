// The page's sort worker (build/web/sort-worker.js), talked to as the page's main thread talks to
// it: one Sort at a time, its message boxes answered from a script, through the shared control
// words where the browser gives shared memory, else through the page's service worker; the
// sorted file read from the origin-private file system or the Blob handed over when it is
// delivered, as the download reads it. A worker that fails or stops answering is replaced.
import { Answer, BoxStyle, Control, Delivery, Kind, Shown, Waiting } from '/protocol.js';

// The way of answering the page takes in this browser: shared memory, else (or where `relay` is
// asked for) the page's service worker, which this test page then installs and waits to be
// controlled by.
export async function answering(relay = false) {
  if (!relay && crossOriginIsolated && typeof SharedArrayBuffer === 'function') return Waiting.shared;
  const workers = navigator.serviceWorker;
  await workers.register('/offline.js');
  if (!workers.controller) {
    await new Promise((resolve) => workers.addEventListener('controllerchange', resolve, { once: true }));
  }
  return Waiting.relay;
}

let jobs = 0;

export class SortWorkerClient {
  constructor(url) {
    this.url = url;
    this.worker = null;
  }

  // A worker that has loaded the engine and said it is ready; rejects with the worker's error.
  async ready() {
    if (this.worker) return;
    const worker = new Worker(this.url, { type: 'module' });
    await new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        if (event.data && event.data.kind === 'ready') resolve();
      };
      worker.onerror = (event) => {
        event.preventDefault();
        reject(new Error(`the worker failed to start: ${event.message}`));
      };
    }).catch((error) => {
      worker.terminate();
      throw error;
    });
    this.worker = worker;
  }

  replace() {
    if (this.worker) this.worker.terminate();
    this.worker = null;
  }

  // Sorts `file` as Sort does when Text1 shows its name. `answers` answer the OK/Cancel questions
  // in order (1 OK, 2 Cancel; OK once they run out); an OK-only box is answered OK.
  // Resolves with what the user would have seen: {outcome, messages: [{style, text}],
  // delivered: {name, stored, bytes} or null, ended, progress: [{text, step}], progressClosed,
  // error: text or null}.
  async sort({ file, encoding, answers = [], timeoutMs = 30000, waiting = Waiting.shared }) {
    await this.ready();
    const shared = waiting === Waiting.shared ? new SharedArrayBuffer(Control.words * 4) : null;
    const control = shared && new Int32Array(shared);
    const job = `test-${Date.now()}-${++jobs}`;
    const seen = { outcome: null, messages: [], delivered: null, ended: false, progress: [], progressClosed: 0, error: null };
    let nextAnswer = 0;
    const answerTo = (message, value) => {
      if (control === null) {
        navigator.serviceWorker.controller.postMessage({ relay: 'answer', id: message.answerId, value });
        return;
      }
      Atomics.store(control, Control.answer, value);
      Atomics.store(control, Control.given, 1);
      Atomics.notify(control, Control.given);
    };
    const worker = this.worker;
    const done = new Promise((resolve) => {
      const timer = setTimeout(() => {
        seen.error = `no end within ${timeoutMs / 1000} seconds`;
        resolve();
      }, timeoutMs);
      const finish = () => {
        clearTimeout(timer);
        resolve();
      };
      worker.onerror = (event) => {
        event.preventDefault();
        seen.error = `the worker failed: ${event.message}`;
        finish();
      };
      worker.onmessage = async (event) => {
        const message = event.data;
        switch (message.kind) {
          case Kind.messageBox:
            seen.messages.push({ style: message.style, text: message.text });
            answerTo(message, message.style === BoxStyle.okCancelQuestion && nextAnswer < answers.length ? answers[nextAnswer++] : Answer.ok);
            break;
          case Kind.progress:
            seen.progress.push({ text: message.text, step: message.step });
            break;
          case Kind.progressClose:
            seen.progressClosed += 1;
            break;
          case Kind.deliver:
            try {
              let stored = message.blob;
              if (!stored) {
                const root = await navigator.storage.getDirectory();
                stored = await (await root.getFileHandle(message.stored)).getFile();
              }
              seen.delivered = { name: message.name, stored: message.stored, bytes: new Uint8Array(await stored.arrayBuffer()) };
              answerTo(message, Delivery.delivered);
            } catch (error) {
              seen.error = `the delivered file could not be read: ${error.name}: ${error.message}`;
              answerTo(message, Delivery.notDelivered);
            }
            break;
          case Kind.end:
            seen.ended = true;
            break;
          case Kind.finished:
            seen.outcome = message.outcome;
            finish();
            break;
          default:
            break;
        }
      };
    });
    worker.postMessage({ kind: Kind.sort, typed: file.name, shown: Shown.chosen, file, encoding, waiting, control: shared, job });
    await done;
    if (seen.error) this.replace();
    return seen;
  }
}

// The names in the page's storage, to tell what a Sort left there: none where it has none.
export async function storedNames() {
  if (typeof navigator.storage?.getDirectory !== 'function') return [];
  const root = await navigator.storage.getDirectory();
  const names = [];
  for await (const name of root.keys()) names.push(name);
  return names.sort();
}

export async function removeStored(name) {
  const root = await navigator.storage.getDirectory();
  await root.removeEntry(name);
}
