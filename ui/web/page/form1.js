// Form1, the program's one window: type a file's name or choose it with Browse or by dropping it,
// then Sort; Cancel (or Esc) ends the program. While a Sort runs, Form1 takes no input.

import { ProgressWindow } from './dialogs.js';
import { Shown } from './protocol.js';
import { SortSession } from './sort-session.js';

const kTextFiles = { description: 'テキストファイル (*.txt)', accept: { 'text/plain': ['.txt'] } };

const text1 = document.getElementById('Text1');
const browseButton = document.getElementById('Command1');
const sortButton = document.getElementById('Command2');
const cancelButton = document.getElementById('Command3');
const commonDialog = document.getElementById('CommonDialog1');
const form = document.getElementById('Form1');

const invitation = text1.defaultValue;
let edited = false;  // Text1 has been typed, pasted or dropped into, or a file was chosen
let chosen = null;  // {file, handle}: the file Browse or a drop chose last
let busy = false;  // a Sort is running
let ended = false;

const served = workOffline();
const session = new SortSession(new ProgressWindow(document.getElementById('progressWindow')), end, served);

function takesInput() {
  return !busy && !ended;
}

// A chosen file is shown by its name: of its path, a page may know no more.
function choose(file, handle = null) {
  chosen = { file, handle };
  text1.value = file.name;
  edited = true;
}

async function browse() {
  if (!takesInput()) return;
  if (typeof window.showOpenFilePicker === 'function') {
    const options = { types: [kTextFiles], excludeAcceptAllOption: false, multiple: false };
    if (chosen?.handle) options.startIn = chosen.handle;  // in the folder of the file chosen last
    let handles;
    try {
      handles = await window.showOpenFilePicker(options);
    } catch (failure) {
      if (failure?.name === 'AbortError') return;  // dismissed: nothing changes
      commonDialog.click();  // refused here (a frame, a policy): the plain chooser still works
      return;
    }
    try {
      choose(await handles[0].getFile(), handles[0]);
    } catch {
      // The file went away between choosing and reading: nothing is chosen.
    }
    return;
  }
  commonDialog.click();
}

commonDialog.addEventListener('change', () => {
  const [file] = commonDialog.files;
  commonDialog.value = '';  // so that choosing the same file again is heard too
  if (file && takesInput()) choose(file);
});

async function sort() {
  if (!takesInput()) return;
  busy = true;
  form.setAttribute('aria-busy', 'true');
  text1.readOnly = true;
  const typed = text1.value;
  // What Text1 shows is what Sort takes: a chosen file only while its name is still shown.
  const file = chosen !== null && typed === chosen.file.name ? chosen.file : null;
  const shown = file !== null ? Shown.chosen : !edited && typed === invitation ? Shown.invitation : Shown.typed;
  await session.sort({ typed, shown, file });
  if (ended) {
    session.close();
    return;
  }
  busy = false;
  form.removeAttribute('aria-busy');
  text1.readOnly = false;
  if (document.activeElement === document.body) sortButton.focus();
}

// The program ends: Form1 goes, and the page says so.
function end() {
  if (ended) return;
  ended = true;
  if (!busy) session.close();  // else once the Sort has returned
  document.getElementById('Form1Window').remove();
  const said = document.getElementById('ended');
  said.hidden = false;
  said.focus();
}

browseButton.addEventListener('click', browse);
sortButton.addEventListener('click', sort);
cancelButton.addEventListener('click', () => {
  if (takesInput()) end();
});
text1.addEventListener('input', () => {
  edited = true;
});

// Esc anywhere on Form1 is Cancel; in a window over it, that window's own. Esc that ends the
// composition of Japanese text belongs to the input method.
document.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape' || event.isComposing || event.keyCode === 229) return;
  if (!takesInput() || document.querySelector('dialog[open]') !== null) return;
  event.preventDefault();
  end();
});

// A file dropped anywhere on the page is chosen as Browse chooses it: the first file, not a folder.
// Nothing else is taken, and no drop ever opens in place of the page.
function hasFiles(data) {
  return data !== null && Array.from(data.types).includes('Files');
}

function droppedFile(data) {
  const item = Array.from(data.items ?? []).find((each) => each.kind === 'file');
  if (item === undefined) return data.files[0] ?? null;
  const entry = item.webkitGetAsEntry?.();
  if (entry && !entry.isFile) return null;
  return item.getAsFile();
}

document.addEventListener('dragover', (event) => {
  event.preventDefault();
  event.dataTransfer.dropEffect = takesInput() && hasFiles(event.dataTransfer) ? 'copy' : 'none';
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  if (!takesInput() || !hasFiles(event.dataTransfer)) return;
  const file = droppedFile(event.dataTransfer);
  if (file) choose(file);
});

// The browser's minimum font size enlarges any text smaller than it, but no box around the text:
// the whole window grows instead, as much as its smallest text (10 px) would be enlarged, as the
// desktop window grows with the desktop's font. Where the view is narrower than the window so
// grown (a high zoom, a small screen), its controls flow within the view's width instead, so
// none is out of sight.
function sizeToFonts() {
  const [small, large] = document.getElementById('fontProbe').children;
  const page = document.documentElement;
  const kWindowWidth = 714 + 2 * 16;  // the client area and the page's margins around the window
  const measure = () => {
    const wide = large.getBoundingClientRect().width;
    if (wide === 0) return;
    const enlarged = (small.getBoundingClientRect().width * 10) / wide;
    const growth = enlarged > 1.04 ? Math.round(enlarged * 100) / 100 : 1;  // not the rounding of small text
    page.style.setProperty('--growth', String(growth));
    page.classList.toggle('narrow', page.clientWidth < kWindowWidth * growth + 2);
  };
  measure();
  const watch = new ResizeObserver(measure);  // fonts that load late, a changed setting, zoom
  watch.observe(small);
  watch.observe(large);
  window.addEventListener('resize', measure);
}

// The page keeps working with no network once loaded, and offline.js makes it cross-origin
// isolated where the server cannot: a page that comes up without isolation (the first visit, or
// a load that went past the service worker) reloads once through it. Once only: a browser that
// does not isolate it even then gets the reason at Sort. Resolves to whether the service worker
// serves the page: once it does, or false once it cannot (no service workers, a failed install).
async function workOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return false;
  const kTried = 'sort-sources-reloaded-for-isolation';
  const reloadIsolated = () => {
    // Not over anything the user has done already: then Sort says that a reload is needed.
    if (window.crossOriginIsolated || !takesInput() || edited) return;
    try {
      if (sessionStorage.getItem(kTried) !== null) return;
      sessionStorage.setItem(kTried, '1');
    } catch {
      return;  // with no storage to remember the try, none is made
    }
    location.reload();
  };
  let registration;
  try {
    if (window.crossOriginIsolated) sessionStorage.removeItem(kTried);
    registration = await navigator.serviceWorker.register('offline.js');
  } catch {
    return false;  // the page still works while online
  }
  if (navigator.serviceWorker.controller) {
    reloadIsolated();
    return true;
  }
  navigator.serviceWorker.addEventListener('controllerchange', reloadIsolated);
  return new Promise((resolve) => {
    navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true), { once: true });
    const coming = registration.installing ?? registration.waiting;
    coming?.addEventListener('statechange', () => {
      if (coming.state === 'redundant' && !navigator.serviceWorker.controller) resolve(false);
    });
    if (!coming && !registration.active) resolve(false);
  });
}

sizeToFonts();
text1.focus();
text1.select();  // typing or pasting replaces the invitation, as Tab into it does
