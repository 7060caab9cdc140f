// The page's calls the engine makes (page_calls.h), answered by the sort job the worker hands the
// engine's module for the length of one call of sortFile (sort-worker.js): the chosen file, the
// sorted file, and the line to the page.
mergeInto(LibraryManager.library, {
  page_input_name: function (buffer, size) {
    const file = Module['sortJob'].file;
    const name = file ? file.name : '';
    if (size > 0) stringToUTF8(name, buffer, size + 1);
    return lengthBytesUTF8(name);
  },
  page_input_size: function () {
    return Module['sortJob'].file.size;
  },
  page_input_modified: function () {
    return Module['sortJob'].file.lastModified;
  },
  page_input_read: function (offset, buffer, size) {
    return Module['sortJob'].read(offset, HEAPU8, buffer, size);
  },
  page_output_open: function () {
    return Module['sortJob'].output.opened;
  },
  page_output_truncate: function (size) {
    return Module['sortJob'].output.truncate(size);
  },
  page_output_write: function (offset, data, size) {
    // The heap may grow between calls: take its view now.
    return Module['sortJob'].output.write(offset, HEAPU8.subarray(data, data + size));
  },
  page_output_flush_and_close: function () {
    return Module['sortJob'].output.close();
  },
  page_output_deliver: function (name) {
    return Module['sortJob'].deliver(UTF8ToString(name));
  },
  page_output_discard: function () {
    Module['sortJob'].output.discard();
  },
  page_message_box: function (text, size, style) {
    // All of it, NUL bytes of the line included, where UTF8ToString would stop at the first.
    const shown = new TextDecoder().decode(HEAPU8.subarray(text, text + size));
    return Module['sortJob'].askBox(shown, style);
  },
  page_progress: function (text, step) {
    return Module['sortJob'].progress(UTF8ToString(text), step);
  },
  page_progress_close: function () {
    Module['sortJob'].progressClose();
  },
  page_end_program: function () {
    Module['sortJob'].endProgram();
  },
});
