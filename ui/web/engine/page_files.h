#pragma once
// The page's files behind the engine's seam: the input is the file the user chose or dropped
// (the page can open no other), the output a file in the browser's storage for the page or, where
// it has none, in the worker's memory, handed to the user as a download once complete.

#include "files.h"

#include <memory>

namespace page {

std::unique_ptr<sorting::InputFile> newChosenInputFile();
std::unique_ptr<sorting::OutputFile> newSortedOutputFile();

}  // namespace page
