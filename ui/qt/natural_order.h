#pragma once
// Names in the order people expect of a file list: letters without regard to case, and runs of
// digits by their value ("file2" before "file10").

#include <QString>

bool naturallyBefore(const QString& left, const QString& right);
