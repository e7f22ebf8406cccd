#pragma once

#include "DisplayBuffers.h"

#include <QByteArray>

// Copies the text message and a closing zero into the text buffer and sets the length to the
// number of message bytes (the zero not counted).
// - Empty message: length 0, and the buffer keeps what it held.
// - 60 bytes or more: cut to the first 59 bytes plus the zero; nothing goes past the buffer.
void copyTextMessage(const QByteArray& textMessage, TextMessage text);
