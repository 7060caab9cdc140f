/*
 * Hands `status` back to main, except on Wayland platforms, where it ends the process itself.
 */
#include "program_end.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int endProcess(int status) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return status;
    // _Exit runs no exit handlers and need not flush stdio, so buffered output is written first.
    std::fflush(nullptr);
    std::_Exit(status);
}
