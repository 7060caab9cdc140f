#pragma once
// What the page's worker provides the engine (page_calls.js): the chosen file, the stored sorted
// file, and the user, who answers on the page's main thread while the worker waits.
// Offsets and sizes are doubles, as JavaScript numbers are: exact up to 2^53 bytes.

extern "C" {

// The file chosen with Browse or dropped: its name, size and time.
int page_input_name(char* buffer, int size);  // the name's bytes (UTF-8), copied up to size; none: empty
double page_input_size();
double page_input_modified();
// Reads up to `size` bytes at `offset` into `buffer`: the count read, fewer only at the end; or
// a negative PageError.
int page_input_read(double offset, char* buffer, int size);

// The stored file the sorted lines go to, opened by the worker before the sort: 0 or a negative
// PageError each.
int page_output_open();
int page_output_truncate(double size);
int page_output_write(double offset, const char* data, int size);
int page_output_flush_and_close();
// Hands the complete stored file to the user under `name` (UTF-8).
int page_output_deliver(const char* name);
void page_output_discard();

// The user: a message box's answer; whether the sort may go on; the end of the program.
int page_message_box(const char* text, int size, int style);  // a line's text may hold NUL bytes
int page_progress(const char* text, int step);
void page_progress_close();
void page_end_program();
}
