// The page's sort worker (build/web/sort-worker.js), talked to as the page's main thread talks to
// it: one Sort at a time, its message boxes answered from a script through the shared control
// words, and the sorted file read from the origin-private file system when it is delivered, as
// the download reads it. A worker that fails or stops answering is replaced by a new one.

const kAnswerOk = 1;
const kDelivered = 1;

export class SortWorkerClient {
  constructor(url) {
    this.url = url;
    this.worker = null;
  }

  // A worker that has loaded the engine and said it is ready; rejects with the worker's error.
  async ready() {
    if (this.worker) return;
    const worker = new Worker(this.url);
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
  async sort({ file, encoding, answers = [], timeoutMs = 30000 }) {
    await this.ready();
    const control = new Int32Array(new SharedArrayBuffer(4 * 4));
    const seen = { outcome: null, messages: [], delivered: null, ended: false, progress: [], progressClosed: 0, error: null };
    let nextAnswer = 0;
    const answer = (value) => {
      Atomics.store(control, 1, value);
      Atomics.store(control, 0, 1);
      Atomics.notify(control, 0);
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
          case 'messageBox':
            seen.messages.push({ style: message.style, text: message.text });
            answer(message.style === 33 && nextAnswer < answers.length ? answers[nextAnswer++] : kAnswerOk);
            break;
          case 'progress':
            seen.progress.push({ text: message.text, step: message.step });
            break;
          case 'progressClose':
            seen.progressClosed += 1;
            break;
          case 'deliver':
            try {
              const root = await navigator.storage.getDirectory();
              const stored = await (await root.getFileHandle(message.stored)).getFile();
              seen.delivered = { name: message.name, stored: message.stored, bytes: new Uint8Array(await stored.arrayBuffer()) };
              answer(kDelivered);
            } catch (error) {
              seen.error = `the delivered file could not be read: ${error.name}: ${error.message}`;
              answer(2);
            }
            break;
          case 'end':
            seen.ended = true;
            break;
          case 'finished':
            seen.outcome = message.outcome;
            finish();
            break;
          default:
            break;
        }
      };
    });
    worker.postMessage({ kind: 'sort', typed: file.name, untouched: false, file, encoding, control: control.buffer });
    await done;
    if (seen.error) this.replace();
    return seen;
  }
}

// The names in the page's storage, to tell what a Sort left there.
export async function storedNames() {
  const root = await navigator.storage.getDirectory();
  const names = [];
  for await (const name of root.keys()) names.push(name);
  return names.sort();
}

export async function removeStored(name) {
  const root = await navigator.storage.getDirectory();
  await root.removeEntry(name);
}
