// Takes pictures of Form1 in Firefox ESR for a person to look at (no test): at 100 %, at 200 %, in
// dark mode and in a phone's 390 x 844 view; each as the page opens, with a long question open
// (whose text scrolls, so its scrollbar shows) and with the progress window open.
// Usage: node form1_firefox_screenshots.mjs FOLDER [--page build/web]
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createWriteStream } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchFirefox } from './firefox.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const folder = process.argv[2];
const pageAt = process.argv.indexOf('--page');
const pageFolder = pageAt > 0 ? process.argv[pageAt + 1] : path.join(root, 'build', 'web');

const kLooks = {
  100: { viewport: { width: 1024, height: 768 } },
  'zoom-200': { viewport: { width: 512, height: 384 }, prefs: { 'layout.css.devPixelsPerPx': '2.0' } },
  dark: { viewport: { width: 1024, height: 768 }, prefs: { 'ui.systemUsesDarkTheme': 1, 'layout.css.prefers-color-scheme.content-override': 0 } },
  phone: { viewport: { width: 390, height: 844 } },
};

async function startServer() {
  const server = spawn('/usr/bin/python3', [path.join(root, 'scripts', 'serve_web.py'), pageFolder, '--port', '0', '--quiet'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = / at (http:\S+)/.exec(said);
      if (found) resolve(found[1]);
    });
  });
  return { server, address };
}

async function longGlossary(file) {
  const out = createWriteStream(file);
  let lines = '';
  for (let i = 0; i < 100_000; ++i) lines += `w${String(i).padStart(5, '0')}\tt\r\n`;
  for (let written = 0; written < 256 << 20; written += lines.length) {
    if (!out.write(lines)) await new Promise((resolve) => out.once('drain', resolve));
  }
  await new Promise((resolve) => out.end(resolve));
}

async function shoot(page, name) {
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.screenshot({ path: path.join(folder, `${name}.png`) });
  console.log(path.join(folder, `${name}.png`));
}

async function choose(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#Command1')]);
  await chooser.accept([file]);
}

await mkdir(folder, { recursive: true });
const files = await mkdtemp(path.join(os.tmpdir(), 'form1-shots-'));
const served = await startServer();
try {
  const question = path.join(files, 'glossary.txt');
  await writeFile(question, `${'a very long line without a tab, '.repeat(200)}\r\nab\tc\r\n`);
  const long = path.join(files, 'long.txt');
  await longGlossary(long);
  for (const [name, look] of Object.entries(kLooks)) {
    const browser = await launchFirefox({ prefs: look.prefs });
    try {
      const page = await browser.newPage();
      await page.setViewport(look.viewport);
      await page.goto(served.address);
      await page.waitForFunction(() => document.activeElement?.id === 'Text1');
      await shoot(page, `form1-firefox-${name}`);
      await choose(page, question);
      await page.click('#Command2');
      await page.waitForSelector('dialog.message-box[open]');
      await shoot(page, `question-firefox-${name}`);
      await page.click('dialog.message-box[open] button:last-child');
      await page.waitForFunction(() => !document.getElementById('Form1').hasAttribute('aria-busy'));
      await choose(page, long);
      await page.click('#Command2');
      await page.waitForFunction(() => document.getElementById('progressWindow').open, { timeout: 60_000 });
      await shoot(page, `progress-firefox-${name}`);
      await page.click('#progressCancel');
    } finally {
      await browser.close();
    }
  }
} finally {
  served.server.kill();
  await rm(files, { recursive: true, force: true });
}
