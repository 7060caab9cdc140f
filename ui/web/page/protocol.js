// What the page, its sort worker and the engine say to each other, in one place: the messages'
// kinds, the control words of shared memory, the engine's numbers for Text1, its box styles and
// answers and the reasons the browser gives it. The engine's side is page_protocol.h; a test
// checks that the numbers of the two agree.

// Messages between the page and the worker, by their `kind`.
export const Kind = Object.freeze({
  sort: 'sort',                  // page → worker: {typed, shown, file, encoding, waiting, control, job}
  ready: 'ready',                // worker → page: the engine is loaded
  messageBox: 'messageBox',      // worker → page: {text, style, answerId}; waits for the answer
  progress: 'progress',          // worker → page: {text, step}
  progressClose: 'progressClose',
  deliver: 'deliver',            // worker → page: {name, stored | blob, answerId}; waits for the answer
  end: 'end',                    // the program ends once the sort has returned
  finished: 'finished',          // worker → page: {outcome, memoryBytes}
});

// How the worker waits for the page's answers: on shared memory where the browser gives the page
// some, else by a synchronous request that the page's service worker holds until the answer.
export const Waiting = Object.freeze({ shared: 'shared', relay: 'relay' });

// The shared control words: [given] 1 once an answer is given, [answer] the answer, [stopAsked] 1
// once the user stopped the sort.
export const Control = Object.freeze({ given: 0, answer: 1, stopAsked: 2, words: 4 });

// The service worker's addresses for the relay, under the page's scope: the worker asks
// `answer?id=ID` (held until the answer) and `stopped?job=JOB` (answered at once); the page
// posts {relay: 'answer', id, value} and {relay: 'stop', job} to the service worker.
export const Relay = Object.freeze({ answer: 'relay/answer', stopped: 'relay/stopped' });

// How Text1 names the file to sort.
export const Shown = Object.freeze({ invitation: 0, typed: 1, chosen: 2 });

// Message box styles and answers, with the values of the Windows message box.
export const BoxStyle = Object.freeze({ okOnly: 0, okCancelQuestion: 33 });
export const Answer = Object.freeze({ ok: 1, cancel: 2 });
// The page's answer to a delivery.
export const Delivery = Object.freeze({ delivered: 1, notDelivered: 2 });

// What the browser refused the engine, as negative results of the page's calls.
export const PageError = Object.freeze({
  notChosen: 1,
  notReadable: 2,
  storageFull: 3,
  storageRefused: 4,
  notDelivered: 5,
  browserFailed: 6,
  notEnoughMemory: 7,
  tooLargeForMemory: 8,
});

// Where the browser has no storage for the page the sorted file is made in the worker's memory,
// handed over as it is complete: up to this size.
export const kMemoryOutputLimit = 1 << 30;
