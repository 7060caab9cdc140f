#pragma once
// The Sort command's message boxes on the Qt desktop.

class QString;
class QWidget;

// Shows a modal box over `owner` and returns the answer as the Sort command counts it
// (Cancel is 2). Style 0: OK alone, no icon; style 33: OK and Cancel, question icon, OK the default.
int showMessageBox(QWidget* owner, const QString& text, int style);
