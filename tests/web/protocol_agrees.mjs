// Holds the page's protocol (ui/web/page/protocol.js) against the engine's numbers, as
// write_page_protocol wrote them: every name on either side, with the same number on both; and the
// service worker's addresses for the relay against the page's.
// Usage: node protocol_agrees.mjs ENGINE.json
import { readFileSync } from 'node:fs';
import * as page from '../../ui/web/page/protocol.js';

const engine = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const differences = [];
for (const [group, numbers] of Object.entries(engine)) {
  if (typeof numbers === 'number') {
    if (page[group] !== numbers) differences.push(`${group} is ${page[group]} in the page, ${numbers} in the engine`);
    continue;
  }
  const pages = page[group] ?? {};
  for (const name of new Set([...Object.keys(numbers), ...Object.keys(pages)])) {
    if (!(name in pages)) differences.push(`${group}.${name} is missing from the page`);
    else if (!(name in numbers)) differences.push(`${group}.${name} is missing from the engine`);
    else if (pages[name] !== numbers[name]) differences.push(`${group}.${name} is ${pages[name]} in the page, ${numbers[name]} in the engine`);
  }
}
// The service worker, a classic script, cannot import the protocol: it names the relay's
// addresses itself.
const serviceWorker = readFileSync(new URL('../../ui/web/page/offline.js', import.meta.url), 'utf8');
for (const [name, address] of Object.entries(page.Relay)) {
  if (!serviceWorker.includes(`'${address}'`)) differences.push(`the service worker does not answer Relay.${name}, ${address}`);
}
for (const difference of differences) console.log(`DIFFERS ${difference}`);
console.log(differences.length ? `${differences.length} differences` : 'the page and the engine agree');
process.exit(differences.length ? 1 : 0);
