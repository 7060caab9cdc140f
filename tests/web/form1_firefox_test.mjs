// Form1 of the browser page in Firefox ESR, driven through Puppeteer over WebDriver BiDi: its
// layout, Browse through the browser's own file chooser, a question answered, the downloaded file
// of a sort, Cancel at a question, the names Firefox changes as it saves, and the page's headers. Run with `node --test form1_firefox_test.mjs`; the page's
// folder is SORT_SOURCES_WEB_PAGE, else build/web.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, beforeEach, afterEach, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchFirefox } from './firefox.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const pageFolder = process.env.SORT_SOURCES_WEB_PAGE || path.join(root, 'build', 'web');
const kTimeout = 30_000;

const kGlossary = 'a\tone\r\nabc\tthree\r\nno tab\r\nab\ttwo\r\n';
const kGlossarySorted = 'abc\tthree\r\nab\ttwo\r\na\tone\r\nno tab\r\n';
// Names and lines stand apart from the sentence around them, between U+2068 and U+2069.
const kQuestion = 'No tab is found in the line [\u2068no tab\u2069] which can not be descended. Continue or not?';

// Each control of the design in twips; at 100 %, a CSS pixel is 15 twips.
const kDesign = {
  Form1: [0, 0, 10710, 1635],
  Label1: [240, 120, 9735, 375],
  Text1: [120, 600, 9495, 420],
  Command1: [9720, 720, 855, 300],
  Command2: [7320, 1200, 855, 300],
  Command3: [8400, 1200, 855, 300],
};

// The page's own server, on a free port.
async function startServer() {
  const server = spawn('/usr/bin/python3', [path.join(root, 'scripts', 'serve_web.py'), pageFolder, '--port', '0', '--quiet'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = / at (http:\S+)/.exec(said);
      if (found) resolve(found[1]);
    });
    server.on('exit', (code) => reject(new Error(`the page's server ended with ${code}: ${said}`)));
  });
  return { server, address };
}

let served;
let browser;
before(async () => {
  served = await startServer();
  browser = await launchFirefox();
});
after(async () => {
  await browser?.close();
  served?.server.kill();
});

// Each case: a browser context of its own (so its own storage), a folder of files and one of downloads.
let files;
let downloads;
let context;
let page;
beforeEach(async () => {
  files = await mkdtemp(path.join(os.tmpdir(), 'form1-files-'));
  downloads = await mkdtemp(path.join(os.tmpdir(), 'form1-downloads-'));
  context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  page = await context.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(served.address);
  await page.waitForFunction(() => document.activeElement?.id === 'Text1', { timeout: kTimeout });
});
afterEach(async () => {
  await context?.close();
  await rm(files, { recursive: true, force: true });
  await rm(downloads, { recursive: true, force: true });
});

async function chooseWithBrowse(name, text) {
  const file = path.join(files, name);
  await writeFile(file, text);
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: kTimeout }), page.click('#Command1')]);
  await chooser.accept([file]);
  await page.waitForFunction((shown) => document.getElementById('Text1').value === shown, { timeout: kTimeout }, name);
}

// The open message box's text and buttons, once there is one.
async function messageBox() {
  await page.waitForSelector('dialog.message-box[open]', { timeout: kTimeout });
  return page.evaluate(() => {
    const box = document.querySelector('dialog.message-box[open]');
    return {
      caption: box.querySelector('.caption').textContent,
      text: box.querySelector('.message-text').textContent,
      buttons: [...box.querySelectorAll('button')].map((button) => button.textContent),
    };
  });
}

async function answer(button) {
  const buttons = await page.$$('dialog.message-box[open] button');
  for (const each of buttons) {
    if ((await each.evaluate((element) => element.textContent)) === button) {
      await each.click();
      await page.waitForFunction(() => document.querySelector('dialog.message-box[open]') === null, { timeout: kTimeout });
      return;
    }
  }
  assert.fail(`the message box has no button ${button}`);
}

async function sortHasReturned() {
  await page.waitForFunction(() => {
    const form = document.getElementById('Form1');
    return form !== null && !form.hasAttribute('aria-busy') && document.querySelector('dialog[open]') === null;
  }, { timeout: kTimeout });
}

async function storedNames() {
  return page.evaluate(async () => {
    const names = [];
    for await (const name of (await navigator.storage.getDirectory()).keys()) names.push(name);
    return names;
  });
}

async function downloaded(name) {
  const deadline = Date.now() + kTimeout;
  for (;;) {
    const names = await readdir(downloads);
    if (names.includes(name) && !names.some((each) => each.endsWith('.part'))) {
      return readFile(path.join(downloads, name), 'latin1');
    }
    if (Date.now() > deadline) assert.fail(`${name} was not downloaded; the folder holds ${JSON.stringify(names)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('Form1 and its controls are placed as designed at 100 %', async () => {
  const boxes = await page.evaluate((ids) => {
    const area = document.getElementById('Form1').getBoundingClientRect();
    return Object.fromEntries(ids.map((id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      return [id, [box.left - area.left, box.top - area.top, box.width, box.height]];
    }));
  }, Object.keys(kDesign));
  for (const [id, twips] of Object.entries(kDesign)) {
    const designed = twips.map((each) => each / 15);
    for (const [at, seen] of boxes[id].entries()) {
      assert.ok(Math.abs(seen - designed[at]) <= 0.5, `${id} is at ${boxes[id]}, not ${designed}`);
    }
  }
  assert.deepEqual(await page.evaluate(() => ['Command1', 'Command2', 'Command3'].map((id) => document.getElementById(id).textContent)),
    ['Browse', 'Sort', 'Cancel']);
});

test('a file chosen with Browse is asked about, and OK downloads it sorted', async () => {
  await chooseWithBrowse('glossary.txt', kGlossary);
  await page.click('#Command2');
  assert.deepEqual(await messageBox(), { caption: 'Sort Sources', text: kQuestion, buttons: ['OK', 'Cancel'] });
  await answer('OK');
  assert.deepEqual(await messageBox(),
    { caption: 'Sort Sources', text: '\u2068glossary_sorted.txt\u2069 was successfully sorted and saved.', buttons: ['OK'] });
  await answer('OK');
  assert.equal(await downloaded('glossary_sorted.txt'), kGlossarySorted);
  await page.waitForFunction(() => document.getElementById('Form1Window') === null, { timeout: kTimeout });
  assert.equal(await page.evaluate(() => document.getElementById('ended').innerText),
    'Sort Sources has ended. Reload the page to start it again.');
});

test('Cancel at a question downloads and keeps nothing, and Sort works again at once', async () => {
  await chooseWithBrowse('glossary.txt', kGlossary);
  await page.click('#Command2');
  assert.equal((await messageBox()).text, kQuestion);
  await answer('Cancel');
  await sortHasReturned();
  await new Promise((resolve) => setTimeout(resolve, 1000));  // a download would have begun by then
  assert.deepEqual(await readdir(downloads), []);
  assert.deepEqual(await storedNames(), []);
  await page.click('#Command2');
  assert.equal((await messageBox()).text, kQuestion);
  await answer('Cancel');
  await sortHasReturned();
});

// Names a browser changes as it saves a download: the name it saves each sorted file under, which
// the closing message names too (the isolates around a name in a message are not seen).
const kNamesAsSaved = [
  ['ReservedCharacters', 'a<b>c.txt', 'a_b_c_sorted.txt'],
  ['MoreReservedCharacters', 'q"u:o|t?e*.txt', 'q_u_o_t_e__sorted.txt'],
  ['RightToLeftOverride', 'rtl\u202etxt.exe.txt', 'rtl_txt.exe_sorted.txt'],
  ['IsolatesAndMarks', 'he\u2067ll\u200fo.txt', 'he_ll_o_sorted.txt'],
];

for (const [name, chosen, saved] of kNamesAsSaved) {
  test(`the closing message names the file as Firefox saved it: ${name}`, async () => {
    await chooseWithBrowse(chosen, 'a\tone\r\nabc\tthree\r\n');
    await page.click('#Command2');
    const { text } = await messageBox();
    assert.equal(text.replaceAll('\u2068', '').replaceAll('\u2069', ''), `${saved} was successfully sorted and saved.`);
    await answer('OK');
    assert.equal(await downloaded(saved), 'abc\tthree\r\na\tone\r\n');
  });
}

const kPageHeaders = {
  'cross-origin-opener-policy': 'same-origin',
  'cross-origin-embedder-policy': 'require-corp',
  'content-security-policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; " +
    "base-uri 'none'; frame-ancestors 'none'; form-action 'none'",
  'referrer-policy': 'no-referrer',
  'x-content-type-options': 'nosniff',
};

test('the page and its service worker send the page\'s headers, and no script runs but the page\'s own', async () => {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: kTimeout });
  const seen = await page.evaluate(async (names) => {
    const response = await fetch('sort-worker.js');
    return Object.fromEntries(names.map((name) => [name, response.headers.get(name)]));
  }, Object.keys(kPageHeaders));
  assert.deepEqual(seen, kPageHeaders);
  const ran = await page.evaluate(async () => {
    window.inlineRan = false;
    const inline = document.createElement('script');
    inline.textContent = 'window.inlineRan = true;';
    document.head.append(inline);
    await new Promise((resolve) => setTimeout(resolve, 300));
    return window.inlineRan;
  });
  assert.equal(ran, false);
});
