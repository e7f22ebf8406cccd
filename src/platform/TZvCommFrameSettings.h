#pragma once

class TCommPackage;

// The frame marks of the serial component, kept in its package channel: each getter reads the
// channel and each setter writes into it at once, with nothing stored here and nothing reset.
// A change applies to the next frame encoded and to the next byte decoded.
class TZvCommFrameSettings {
public:
    // The channel is not owned and must outlive this object.
    explicit TZvCommFrameSettings(TCommPackage* package) : _Package(package) {}
    TZvCommFrameSettings(const TZvCommFrameSettings&) = delete;
    TZvCommFrameSettings& operator=(const TZvCommFrameSettings&) = delete;

    unsigned char fGetFrameHead() const;
    void fSetFrameHead(unsigned char value);
    unsigned char fGetFrameTail() const;
    void fSetFrameTail(unsigned char value);
    unsigned char fGetFrameCtrl() const;
    void fSetFrameCtrl(unsigned char value);
    bool fGetDblFrMark() const;
    void fSetDblFrMark(bool value);

private:
    TCommPackage* _Package = nullptr;
};
