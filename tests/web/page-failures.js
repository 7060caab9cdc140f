// The page's real worker where the browser's calls fail (failing-worker.js): what the user reads,
// that nothing is handed over, and that nothing stays in the page's storage.
import { SortWorkerClient, answering, storedNames } from './sort-worker-client.js';

window.testOutcome = { finished: false, passed: 0, failed: 0, failures: [], notes: [] };

const kNothingSaved = 'Nothing was saved, and no file was changed.';
const kChanged = 'could not be read: the browser can no longer read it; it may have been changed, moved or deleted since it was chosen. Choose it again.';

// Each case: its name, what fails, and the one message the user then reads.
const kCases = [
  { name: 'FlushFailsAtTheEnd', fails: 'flush=InvalidStateError', storage: true,
    message: `glossary_sorted.txt\r\ncould not be written: the browser reported an error.\r\n${kNothingSaved}` },
  { name: 'FlushFindsTheStorageFull', fails: 'flush=QuotaExceededError', storage: true,
    message: `glossary_sorted.txt\r\ncould not be written: the browser's storage for this page is full; free some disk space or site data and sort it again.\r\n${kNothingSaved}` },
  { name: 'ReadFindsTheFileChanged', fails: 'read=NotReadableError', message: `glossary.txt\r\n${kChanged}\r\n${kNothingSaved}` },
  { name: 'ReadFindsTheFileGone', fails: 'read=NotFoundError', message: `glossary.txt\r\n${kChanged}\r\n${kNothingSaved}` },
  { name: 'ReadWindowCannotBeAllocated', fails: 'read=RangeError',
    message: `glossary.txt\r\ncould not be sorted: there is not enough memory.\r\n${kNothingSaved}` },
  { name: 'ReadFailsOtherwise', fails: 'read=EncodingError',
    message: `glossary.txt\r\ncould not be read: the browser reported an error.\r\n${kNothingSaved}` },
];

const kGlossary = 'a\tone\r\nabc\tthree\r\n';

function withoutIsolates(text) {
  return text.replaceAll('\u2068', '').replaceAll('\u2069', '');
}

async function runCase(c, waiting) {
  const client = new SortWorkerClient(`/tests/failing-worker.js?${c.fails}`);
  try {
    const file = new File([kGlossary], 'glossary.txt', { type: 'text/plain' });
    const seen = await client.sort({ file, encoding: 'utf-8', waiting });
    const found = [];
    if (seen.error) found.push(seen.error);
    if (seen.outcome !== 'Failed') found.push(`the outcome is ${seen.outcome}, not Failed`);
    const texts = seen.messages.map((m) => withoutIsolates(m.text));
    if (texts.length !== 1 || texts[0] !== c.message) found.push(`the user read ${JSON.stringify(texts)}, not ${JSON.stringify([c.message])}`);
    if (seen.delivered) found.push(`${seen.delivered.name} was handed over`);
    // The worker clears the stored file as the sort returns.
    const kept = await storedNames();
    if (kept.length) found.push(`the page's storage keeps ${kept.join(', ')}`);
    return found;
  } finally {
    client.replace();
  }
}

async function main() {
  const outcome = window.testOutcome;
  const waiting = await answering();
  const storage = typeof navigator.storage?.getDirectory === 'function';
  for (const c of kCases) {
    if (c.storage && !storage) {
      outcome.notes.push(`${c.name}: skipped, as this browser makes the sorted file in memory`);
      continue;
    }
    const found = await runCase(c, waiting);
    if (found.length) {
      outcome.failed += 1;
      outcome.failures.push(`${c.name}: ${found.join('; ')}`);
    } else {
      outcome.passed += 1;
    }
  }
  document.getElementById('state').textContent = `${outcome.passed} passed, ${outcome.failed} failed`;
}

main()
  .catch((error) => {
    window.testOutcome.failed += 1;
    window.testOutcome.failures.push(`the cases could not run: ${error.message}`);
  })
  .finally(() => {
    window.testOutcome.finished = true;
  });
