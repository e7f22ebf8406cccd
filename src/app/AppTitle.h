#pragma once

#include <QString>

// Shown on the taskbar, as the window's caption and as the title of every message box.
inline const QString kAppTitle = QStringLiteral("Tickerlum");
