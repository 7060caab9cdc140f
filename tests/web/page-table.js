// Each case of the generated differential table (written by write_page_cases from the literal
// model) sorted by the page's real worker: the file's bytes chosen as glossary.txt, the scripted
// answers given in order, and the sorted file read from the page's storage when it is delivered.
// What the user would see is compared with the model's: the outcome, every message box's style
// and text, the bytes of the file handed over, whether the program ended, and that nothing stays
// in the page's storage but the file handed over.
//
// Query: ?cases=URL of the cases (/cases/page-cases.json), &worker=URL (/sort-worker.js),
// &only=seed:round to run one case, &failures=N to list that many failing cases (60), &relay=1 to
// answer through the page's service worker where the browser has shared memory too.
import { SortWorkerClient, answering, removeStored, storedNames } from './sort-worker-client.js';

const query = new URLSearchParams(location.search);
const casesUrl = query.get('cases') || '/cases/page-cases.json';
const workerUrl = query.get('worker') || '/sort-worker.js';
const only = query.get('only');
const kShownFailures = Number(query.get('failures') || 60);

window.testOutcome = { finished: false, passed: 0, failed: 0, failures: [], notes: [] };

function bytesOf(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

const utf8 = new TextDecoder('utf-8', { fatal: true });

function nameOf(c) {
  return `seed ${c.seed}, round ${c.round} (${c.system} system's file, ${c.mark}, read as ${c.encoding})`;
}

// Text with what cannot be seen spelled out: line breaks, TABs, NULs, other control characters.
function visible(text) {
  return text.replace(/[\u0000-\u001f\u007f-\u009f]/g, (c) => {
    switch (c) {
      case '\r': return '\\r';
      case '\n': return '\\n';
      case '\t': return '\\t';
      default: return `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`;
    }
  });
}

// Bytes as text where they are ASCII, each other byte as \xNN.
function visibleBytes(bytes) {
  let out = '';
  for (const b of bytes) {
    out += b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : b === 13 ? '\\r' : b === 10 ? '\\n' : b === 9 ? '\\t'
      : `\\x${b.toString(16).padStart(2, '0')}`;
  }
  return out;
}

function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  return i;
}

// Where two texts first differ, counted in characters, not in UTF-16 units that would split a pair.
function describeText(expectedText, gotText) {
  const expected = Array.from(expectedText);
  const got = Array.from(gotText);
  const at = firstDifference(expected, got);
  const from = Math.max(0, at - 20);
  return `first at character ${at}; from character ${from} on, expected "${visible(expected.slice(from, at + 40).join(''))}", got "${visible(got.slice(from, at + 40).join(''))}"`;
}

function describeBytes(expected, got) {
  const at = firstDifference(expected, got);
  const from = Math.max(0, at - 16);
  return `${expected.length} bytes expected, ${got.length} written, differing first at byte ${at}; from byte ${from} on, expected "${visibleBytes(expected.subarray(from, at + 32))}", got "${visibleBytes(got.subarray(from, at + 32))}"`;
}

function sameBytes(a, b) {
  return a.length === b.length && firstDifference(a, b) === a.length;
}

const kStyleNames = { 0: 'OK-only', 33: 'OK/Cancel question' };
const styleName = (style) => kStyleNames[style] || `style ${style}`;

// What differs between the model's expectations and what the worker showed, in words.
function differences(c, seen, leftovers) {
  const found = [];
  if (seen.error) found.push(seen.error);
  if (seen.outcome !== c.outcome) found.push(`the outcome is ${seen.outcome}, not ${c.outcome}`);
  const expectedMessages = c.messages.map((m) => ({ style: m.style, text: utf8.decode(bytesOf(m.text)) }));
  for (let i = 0; i < Math.max(expectedMessages.length, seen.messages.length); ++i) {
    const expected = expectedMessages[i];
    const got = seen.messages[i];
    if (!got) {
      found.push(`message ${i + 1} was not shown: ${styleName(expected.style)} "${visible(expected.text)}"`);
    } else if (!expected) {
      found.push(`message ${i + 1} was not expected: ${styleName(got.style)} "${visible(got.text)}"`);
    } else {
      if (got.style !== expected.style) found.push(`message ${i + 1} is an ${styleName(got.style)} box, not an ${styleName(expected.style)} one`);
      if (got.text !== expected.text) found.push(`the text of message ${i + 1} differs: ${describeText(expected.text, got.text)}`);
    }
  }
  if (c.output === null) {
    if (seen.delivered) found.push(`a file ${seen.delivered.name} was handed over, though nothing is to be saved`);
  } else if (!seen.delivered) {
    found.push('no sorted file was handed over');
  } else {
    if (seen.delivered.name !== 'glossary_sorted.txt') found.push(`the sorted file is named ${seen.delivered.name}, not glossary_sorted.txt`);
    const expected = bytesOf(c.output);
    if (!sameBytes(expected, seen.delivered.bytes)) found.push(`the sorted file differs: ${describeBytes(expected, seen.delivered.bytes)}`);
  }
  const shouldEnd = c.outcome === 'Sorted';
  if (seen.ended !== shouldEnd) found.push(shouldEnd ? 'the program did not end after the sorted file was saved' : 'the program ended');
  if (leftovers.length) found.push(`the page's storage keeps ${leftovers.join(', ')}`);
  return found;
}

async function runCase(client, c, waiting) {
  const before = new Set(await storedNames());
  const file = new File([bytesOf(c.input)], 'glossary.txt', { type: 'text/plain' });
  const seen = await client.sort({ file, encoding: c.encoding, answers: c.answers, waiting });
  const kept = (await storedNames()).filter((name) => !before.has(name));
  const leftovers = kept.filter((name) => !seen.delivered || name !== seen.delivered.stored);
  const found = differences(c, seen, leftovers);
  // The download has read the delivered file: it goes, as the page clears it at its next start.
  for (const name of kept) await removeStored(name).catch(() => {});
  return found;
}

async function main() {
  const outcome = window.testOutcome;
  const state = document.getElementById('state');
  const list = document.getElementById('failures');
  const waiting = await answering(query.get('relay') === '1');
  const response = await fetch(casesUrl);
  if (!response.ok) throw new Error(`no cases at ${casesUrl}: ${response.status}`);
  let { cases } = await response.json();
  if (only) cases = cases.filter((c) => `${c.seed}:${c.round}` === only);
  if (!cases.length) throw new Error('no cases to run');
  const client = new SortWorkerClient(workerUrl);
  const started = performance.now();
  for (const c of cases) {
    const found = await runCase(client, c, waiting);
    if (found.length) {
      outcome.failed += 1;
      const text = `${nameOf(c)}: ${found.join('; ')}`;
      if (outcome.failures.length < kShownFailures) {
        outcome.failures.push(text);
        const item = document.createElement('li');
        item.textContent = text;
        list.append(item);
      }
    } else {
      outcome.passed += 1;
    }
    state.textContent = `${outcome.passed + outcome.failed} of ${cases.length} cases: ${outcome.failed} failed`;
  }
  client.replace();
  const seconds = (performance.now() - started) / 1000;
  outcome.notes.push(`${cases.length} cases in ${seconds.toFixed(1)} s in ${navigator.userAgent}, answers waited for on ${waiting === 'shared' ? 'shared memory' : 'the service worker'}`);
  if (outcome.failed > outcome.failures.length) outcome.notes.push(`${outcome.failed - outcome.failures.length} more failures not listed`);
  state.textContent += ` (${seconds.toFixed(1)} s)`;
}

main()
  .catch((error) => {
    window.testOutcome.failed += 1;
    window.testOutcome.failures.push(`the table could not run: ${error.message}`);
  })
  .finally(() => {
    window.testOutcome.finished = true;
  });
