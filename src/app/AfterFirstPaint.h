#pragma once

#include <functional>

class QWidget;

// Runs work once, after window's first paint has reached the window system: for start-up work
// that nothing in the first picture shows, so that the picture need not wait for it. The work
// does not run if the window goes before it has painted.
void runAfterFirstPaint(QWidget* window, std::function<void()> work);
