// The modal windows over Form1: the message boxes the sort shows, and the progress window of a
// long sort. Each is a <dialog> shown with showModal(), so Form1 takes no input under it.

import { Answer, BoxStyle } from './protocol.js';

const kTitle = 'Sort Sources';

let boxesShown = 0;

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// A held Enter would otherwise press the OK of a box that opened while it was down.
function ignoreHeldEnter(event) {
  if (event.key === 'Enter' && event.repeat) event.preventDefault();
}

// Shows a message box captioned with the program's title and resolves to the answer. Esc answers
// Cancel, or OK where OK is the only button; so does the browser closing the box on its own.
export function showMessageBox(text, style) {
  const question = style === BoxStyle.okCancelQuestion;
  const { box, ok, cancel } = messageBoxOf(text, question);
  const answered = answerOf(box, ok, cancel, question ? Answer.cancel : Answer.ok);
  document.body.append(box);
  box.showModal();
  ok.focus();
  return answered;
}

// The box itself: its caption, the question icon of a question, the text, OK and a question's Cancel.
function messageBoxOf(text, question) {
  const id = `messageBox${++boxesShown}`;
  const box = element('dialog', 'message-box');
  box.setAttribute('role', 'alertdialog');
  box.setAttribute('aria-labelledby', `${id}Caption`);
  box.setAttribute('aria-describedby', `${id}Text`);
  const caption = element('div', 'caption', kTitle);
  caption.id = `${id}Caption`;
  const body = element('div', 'message-body');
  if (question) {
    const icon = element('span', 'question-icon', '?');
    icon.setAttribute('aria-hidden', 'true');
    body.append(icon);
  }
  const shown = element('p', 'message-text', String(text).replaceAll('\r\n', '\n'));
  shown.id = `${id}Text`;
  body.append(shown);
  const buttons = element('div', 'buttons');
  const ok = button('OK');
  buttons.append(ok);
  const cancel = question ? button('Cancel') : null;
  if (cancel) buttons.append(cancel);
  box.append(caption, body, buttons);
  box.addEventListener('keydown', ignoreHeldEnter);
  return { box, ok, cancel };
}

function button(text) {
  const made = element('button', '', text);
  made.type = 'button';
  return made;
}

// Resolves to the first answer the box gets, and takes the box away then; `escapeAnswer` is Esc's
// and the browser's own closing's.
function answerOf(box, ok, cancel, escapeAnswer) {
  return new Promise((resolve) => {
    let answered = false;
    const answer = (value) => {
      if (answered) return;
      answered = true;
      if (box.open) box.close();  // the focus goes back to where it was before the box
      box.remove();
      resolve(value);
    };
    ok.addEventListener('click', () => answer(Answer.ok));
    cancel?.addEventListener('click', () => answer(Answer.cancel));
    box.addEventListener('cancel', (event) => {
      event.preventDefault();
      answer(escapeAnswer);
    });
    box.addEventListener('close', () => answer(escapeAnswer));
  });
}

// The progress window: the file being sorted, a bar of kBarSteps steps and a Cancel button. Owns
// its <dialog>; `onCancel` is set from the window's opening to its closing by the sort.
export class ProgressWindow {
  static kBarSteps = 1000;

  #dialog;
  #text;
  #bar;
  #cancel;
  #onCancel = null;

  constructor(dialog) {
    this.#dialog = dialog;
    this.#text = dialog.querySelector('.progress-text');
    this.#bar = dialog.querySelector('progress');
    this.#cancel = dialog.querySelector('button');
    this.#bar.max = ProgressWindow.kBarSteps;
    this.#cancel.addEventListener('click', () => this.#onCancel?.());
    dialog.addEventListener('keydown', ignoreHeldEnter);
    // Esc, as the Cancel button, stops the sort; the window stays until the sort has stopped.
    dialog.addEventListener('cancel', (event) => {
      event.preventDefault();
      this.#onCancel?.();
    });
    // The browser may close it on its own at a second Esc: that too is Cancel, and the window
    // stays closed for the rest of this sort.
    dialog.addEventListener('close', () => this.#onCancel?.());
  }

  // Opens the window at the sort's first report, then shows `text` and `step` of kBarSteps.
  show(text, step, onCancel) {
    if (this.#text.textContent !== text) this.#text.textContent = text;
    this.#bar.value = Math.min(Math.max(Number(step) || 0, 0), ProgressWindow.kBarSteps);
    if (this.#onCancel !== null) return;
    this.#onCancel = onCancel;
    this.#dialog.showModal();
    this.#cancel.focus();
  }

  // The sort has no more to show.
  close() {
    this.#onCancel = null;
    if (this.#dialog.open) this.#dialog.close();
  }
}
