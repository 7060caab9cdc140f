// The system's Firefox ESR, headless with a fresh profile, driven by Puppeteer over WebDriver BiDi.
//
// As a module: launchFirefox() for tests that drive a page themselves.
// As a program: `node firefox.mjs URL [--timeout SECONDS] [--language ja]` opens a test page,
// waits until its window.testOutcome says it has finished (browsers.py), and prints that outcome
// as JSON on the last line; the browser's console goes to the standard error.
//
// Puppeteer comes from the tests' own packages (package.json beside this file), installed by npm
// without a browser of its own: SORT_SOURCES_NODE_MODULES names their node_modules folder, else
// the one beside this file.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = process.env.SORT_SOURCES_NODE_MODULES || path.join(here, 'node_modules');
const require = createRequire(path.join(modules, 'package-lookup.js'));
const puppeteer = require('puppeteer-core');

// Debian's Firefox ESR, as PATH finds it.
export function firefoxExecutable() {
  return execFileSync('sh', ['-c', 'command -v firefox-esr'], { encoding: 'utf8' }).trim();
}

// `language` ("ja") sets navigator.language and the languages the browser asks for; `prefs` are
// more of the profile's preferences.
export async function launchFirefox({ language, prefs: more = {} } = {}) {
  const prefs = { ...more };
  if (language) {
    prefs['intl.locale.requested'] = language;
    prefs['intl.accept_languages'] = language;
  }
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxExecutable(),
    headless: true,
    extraPrefsFirefox: prefs,
  });
}

async function outcomeOf(url, timeoutSeconds, language) {
  const browser = await launchFirefox({ language });
  try {
    const page = await browser.newPage();
    page.on('console', (message) => process.stderr.write(`console: ${message.text()}\n`));
    page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`));
    await page.goto(url);
    const deadline = Date.now() + timeoutSeconds * 1000;
    for (;;) {
      const outcome = await page.evaluate(() => window.testOutcome || null);
      if (outcome && outcome.finished) return outcome;
      if (Date.now() > deadline) {
        const failures = (outcome && outcome.failures) || [];
        failures.push(`the test page did not finish within ${timeoutSeconds} seconds`);
        return { ...(outcome || {}), finished: false, failures };
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  } finally {
    await browser.close();
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, otherwise) => {
    const at = args.indexOf(name);
    return at >= 0 ? args.splice(at, 2)[1] : otherwise;
  };
  const timeout = Number(option('--timeout', '600'));
  const language = option('--language', undefined);
  const [url] = args;
  if (!url) {
    process.stderr.write('usage: node firefox.mjs URL [--timeout SECONDS] [--language ja]\n');
    process.exit(2);
  }
  try {
    process.stdout.write(`${JSON.stringify(await outcomeOf(url, timeout, language))}\n`);
  } catch (error) {
    process.stdout.write(`${JSON.stringify({ finished: false, failures: [`Firefox: ${error.message}`] })}\n`);
    process.exitCode = 1;
  }
}
