#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// A pseudo-terminal pair for serial tests. The code under test opens slavePath() as its serial
// device; the test plays the far end of the line through the master. Both ends start raw, so
// nothing is echoed or translated. The pair keeps its own slave descriptor open, so the master
// stays usable while the code under test closes and opens the device again.
class PtyPair {
public:
    using Bytes = std::vector<unsigned char>;
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    PtyPair(); // throws std::system_error
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // Hangs the line up for whoever has the slave open.
    void closeMaster();

    // Writes every byte to the master, waiting for room; false if the deadline passed first.
    bool writeMaster(const void* data, std::size_t length,
                     std::chrono::milliseconds timeout = kDefaultTimeout);
    bool writeMaster(const Bytes& bytes, std::chrono::milliseconds timeout = kDefaultTimeout) {
        return writeMaster(bytes.data(), bytes.size(), timeout);
    }

    // Reads from the master until count bytes came or the deadline passed; returns what came.
    Bytes readMaster(std::size_t count, std::chrono::milliseconds timeout = kDefaultTimeout);
    // Whatever the master holds right now, without waiting.
    Bytes readMasterAvailable();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
