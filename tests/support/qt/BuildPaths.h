#pragma once

#include <QString>

// A program of this build folder: build/tickerlum, build/tickerlum-devsim, ...
inline QString binaryPath(const QString& name) {
    return QStringLiteral(TICKERLUM_BINARY_DIR "/") + name;
}
