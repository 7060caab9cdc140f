// The page's calls the engine makes (page_calls.h), answered by the worker's state in
// `self.sortJob` (sort-worker.js): the chosen file, the stored output, and the line to the page.
mergeInto(LibraryManager.library, {
  page_input_name: function (buffer, size) {
    const name = self.sortJob.file ? self.sortJob.file.name : '';
    if (size > 0) stringToUTF8(name, buffer, size + 1);
    return lengthBytesUTF8(name);
  },
  page_input_size: function () {
    return self.sortJob.file.size;
  },
  page_input_modified: function () {
    return self.sortJob.file.lastModified;
  },
  page_input_read: function (offset, buffer, size) {
    return self.sortJob.read(offset, HEAPU8, buffer, size);
  },
  page_output_open: function () {
    return self.sortJob.outputOpen();
  },
  page_output_truncate: function (size) {
    return self.sortJob.outputCall(function (access) { access.truncate(size); });
  },
  page_output_write: function (offset, data, size) {
    return self.sortJob.outputCall(function (access) {
      // The heap may grow between calls: take its view now.
      let written = 0;
      while (written < size) {
        const n = access.write(HEAPU8.subarray(data + written, data + size), { at: offset + written });
        if (n <= 0) throw new DOMException('nothing written', 'QuotaExceededError');
        written += n;
      }
    });
  },
  page_output_flush_and_close: function () {
    return self.sortJob.outputClose();
  },
  page_output_deliver: function (name) {
    return self.sortJob.deliver(UTF8ToString(name));
  },
  page_output_discard: function () {
    self.sortJob.outputDiscard();
  },
  page_message_box: function (text, size, style) {
    // All of it, NUL bytes of the line included, where UTF8ToString would stop at the first.
    const shown = new TextDecoder().decode(HEAPU8.subarray(text, text + size));
    return self.sortJob.ask({ kind: 'messageBox', text: shown, style: style });
  },
  page_progress: function (text, step) {
    return self.sortJob.progress(UTF8ToString(text), step);
  },
  page_progress_close: function () {
    self.sortJob.tell({ kind: 'progressClose' });
  },
  page_end_program: function () {
    self.sortJob.tell({ kind: 'end' });
  },
});
