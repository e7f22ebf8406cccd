/*
 * Turns each completed frame from the FrameReader into screen work and an answer. receive() feeds
 * the reader and, only on a frame's tail, calls show() to classify the payload and draw it through
 * Screen, then answer(). Band and text payloads are told apart by length and leading bytes.
 */
#include "Device.h"

#include "FrameWriter.h"
#include "Protocol.h"
#include "Version.h"

namespace fw {

namespace {

// A payload shorter than the prefix is turned away before any byte past its length is read.
bool isText(const uint8_t* payload, uint8_t length) {
    if (length < kTextPrefixLength)
        return false;
    for (uint8_t i = 0; i < kTextPrefixLength; ++i) {
        if (payload[i] != static_cast<uint8_t>(kTextPrefix[i]))
            return false;
    }
    return true;
}

// Only an exact-length payload with a zero first byte and a known band number counts; the column
// bytes then start at payload + 2.
bool isBand(const uint8_t* payload, uint8_t length) {
    return length == kBandMessageLength && payload[0] == 0x00 &&
           (payload[1] == kUpperBand || payload[1] == kLowerBand);
}

} // namespace

void Device::showStartPicture() {
    screen_.showStartPicture();
}

void Device::sendBootPackage(uint8_t resetFlags) {
    const uint8_t boot[kBootPackageLength] = {kBootMark, kVersionMajor, kVersionMinor,
                                              kVersionPatch, resetFlags};
    writeFrame(line_, boot, kBootPackageLength);
}

Received Device::receive(uint8_t byte) {
    if (!reader_.push(byte))
        return Received::Nothing;
    // An empty package gets no answer; an oversized one is never empty, since its length stays at
    // kPayloadCapacity.
    if (reader_.length() == 0 && !reader_.oversized())
        return Received::Empty;
    const Received received = show();
    answer();
    return received;
}

Received Device::show() {
    const uint8_t* payload = reader_.data();
    const uint8_t length = reader_.length();
    // Tested first: an oversized package keeps only its first bytes, which must not be drawn as a
    // message.
    if (reader_.oversized())
        return Received::Oversized;
    if (isBand(payload, length)) {
        screen_.showBand(payload[1], payload + 2);
        return Received::Band;
    }
    if (isText(payload, length)) {
        screen_.showFigures(payload, length);
        return Received::Figures;
    }
    return Received::Unknown;
}

// The answer is a one-byte payload, framed and escaped like any other.
void Device::answer() {
    writeFrame(line_, &kAnswer, 1);
}

} // namespace fw
