// The stream's sound converted to the mixer's rate for the ring, by the media layer's
// resampler.
#pragma once

#include "media/sound_rate.h"
#include "mpeg1_sound_ring.h"

class Mpeg1RingConverter final : public Mpeg1Converter {
  public:
    Mpeg1RingConverter(int from_rate, int to_rate) : resampler_(from_rate, to_rate) {}
    void process(std::span<const float> in, std::vector<float>& out) override {
        resampler_.process(in, out);
    }
    void flush(std::vector<float>& out) override { resampler_.flush(out); }
    void clear() override { resampler_.clear(); }
    bool holding() const override { return resampler_.holding(); }

  private:
    kaxo::media::Resampler resampler_;
};
