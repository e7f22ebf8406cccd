/*
 * Gives the firmware path for a panel height, where 32 rows picks the 128x32 image and anything
 * else the default, and encodes a payload as a line frame.
 */
#include "BoardMessages.h"

#include "DisplayProtocol.h"
#include "FrameEncoder.h"

std::string firmwarePath(int rows) {
    return std::string(TICKERLUM_FIRMWARE_DIR) +
           (rows == 32 ? "/tickerlum-display-128x32.elf" : "/tickerlum-display.elf");
}

std::vector<uint8_t> lineFrame(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(2 * payload.size() + 4);
    out.resize(encodeFrame(kDisplayFrameFormat, payload.data(),
                           static_cast<uint32_t>(payload.size()), out.data()));
    return out;
}
