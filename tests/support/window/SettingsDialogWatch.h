#pragma once

#include <functional>

class CommSettingsDialog;

// Runs action on the serial settings dialog as soon as it is up: the dialog is modal, so the
// action runs from inside its own loop, as a user's clicks would.
void whenSettingsDialogOpens(std::function<void(CommSettingsDialog*)> action);
