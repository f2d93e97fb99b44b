#pragma once
#include <chrono>

namespace meridock {

// The dialer's only sense of time: fixed pauses between the bytes it sends.
class Pacer {
  public:
    virtual ~Pacer() = default;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

// Pauses by sleeping.
class SleepingPacer : public Pacer {
  public:
    void pause(std::chrono::milliseconds duration) override;
};

}  // namespace meridock
