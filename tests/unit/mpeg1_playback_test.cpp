// The MPEG-1 player as a user meets it over time: the sound ring and the pictures against a
// voice that plays it in real time, the clock at the end, streams cut into packets of a few bytes,
// and a reserved picture rate.
#include "media/sound_rate.h"
#include "mpeg1_clips.h"
#include "mpeg1_ring_converter.h"
#include "mpeg1_sound_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace mpeg1_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

Player open(const Bytes& bytes) {
    return Player(mpeg1_player_open_memory(bytes.data(), bytes.size(), false));
}

void ignore_picture(mpeg1_player*, mpeg1_frame*, void*) {}

constexpr int mixer_rate = 44100;
constexpr int mixer_chunk = 1024;

// The ring sample and a mixer voice that loops over it, a chunk at a time, at a rate of its own
// that differs from the program's clock by `speed`; every point that it plays is kept, and
// the position it reports is the end of what it has taken.
struct Listener {
    std::vector<std::uint16_t> points = std::vector<std::uint16_t>(mpeg1_ring_points, 0x8000);
    std::unique_ptr<Mpeg1RingConverter> converter;
    std::optional<Mpeg1SoundRing> ring;
    double speed = 1;
    double due = 0; // points owed to the voice for the time that passed
    std::vector<std::uint16_t> heard;
    // For every picture shown: its time, and how many points the voice had taken then.
    std::vector<std::pair<double, std::size_t>> shown;

    Listener(int samplerate, double voice_speed) : speed(voice_speed) {
        if (samplerate != mixer_rate)
            converter = std::make_unique<Mpeg1RingConverter>(samplerate, mixer_rate);
        ring.emplace(points, samplerate, mixer_rate, converter.get(), mixer_chunk);
    }
    int position() const { return static_cast<int>(heard.size() % mpeg1_ring_points); }
    void play_for(double seconds) {
        due += seconds * mixer_rate * speed;
        for (; due >= mixer_chunk; due -= mixer_chunk)
            for (int i = 0; i < mixer_chunk; ++i)
                heard.push_back(points[heard.size() % mpeg1_ring_points]);
    }
};

void feed(mpeg1_player* player, mpeg1_samples* samples, void* user) {
    static_cast<Listener*>(user)->ring->write(*samples, mpeg1_player_time(player));
}

void note_picture(mpeg1_player*, mpeg1_frame* frame, void* user) {
    auto* listener = static_cast<Listener*>(user);
    listener->shown.emplace_back(frame->time, listener->heard.size());
}

// `Play` as the class runs it while the voice sounds.
void play_once(mpeg1_player* player, Listener& listener, double seconds) {
    listener.play_for(seconds);
    listener.ring->follow_voice(listener.position(), seconds);
    const double time = mpeg1_player_time(player);
    mpeg1_player_run(player, std::max(0.0, listener.ring->voice_time(time) - time));
    listener.ring->drain_near_end(mpeg1_ring_lead_points / 2);
}

std::string make_clip(const TempDir& dir, int samplerate) {
    const std::string out = dir.path("ring" + std::to_string(samplerate) + ".mpg");
    // A rising tone: no two frames alike.
    const std::string command =
        "ffmpeg -y -f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i "
        "\"aevalsrc=exprs='0.6*sin(2*PI*(200+300*t)*t)':s=" +
        std::to_string(samplerate) +
        "\" -t 4 -c:v mpeg1video -bf 2 -b:v 200k -c:a mp2 -ac 2 -b:a 192k -f mpeg " + out;
    return run(command) ? out : std::string();
}

// Where in `heard` the stream's points from `first` on are heard, to within one step, for
// `length` points; none when they are not.
std::optional<std::size_t> heard_at(const std::vector<std::uint16_t>& heard,
                                    const std::vector<std::uint16_t>& stream, std::size_t first,
                                    std::size_t length) {
    for (std::size_t at = 0; at + length <= heard.size(); ++at) {
        std::size_t n = 0;
        while (n < length && std::abs(heard[at + n] - stream[first + n]) <= 1)
            ++n;
        if (n == length) return at;
    }
    return std::nullopt;
}

// The player runs as `Play` runs it, called at uneven intervals (seeded), while a voice whose
// rate is up to 2 % off the program's clock plays the ring: the voice must hear the whole
// stream once, in order, and each picture must be shown while the voice plays the sound of its
// own time; after a rewind the same again.
TEST(Mpeg1Ring, PicturesKeepInStepWithTheVoice) {
    TempDir dir;
    for (const int samplerate : {32000, 44100, 48000}) {
        for (const double speed : {0.98, 1.0, 1.02}) {
            SCOPED_TRACE(std::to_string(samplerate) + " Hz, voice at " + std::to_string(speed));
            const std::string path = make_clip(dir, samplerate);
            ASSERT_FALSE(path.empty());
            // The stream's points at the mixer's rate, converted in one go.
            const Decoded whole = decode_with_player(path);
            std::vector<float> converted = whole.left;
            if (samplerate != mixer_rate) {
                converted.clear();
                kaxo::media::Resampler once(samplerate, mixer_rate);
                once.process(whole.left, converted);
                once.flush(converted);
            }
            std::vector<std::uint16_t> stream;
            for (const float v : converted)
                stream.push_back(mpeg1_sample_point(v));
            ASSERT_GT(stream.size(), 3u * mixer_rate);

            Player player(mpeg1_player_open_path(path.c_str()));
            ASSERT_TRUE(player);
            Listener listener(samplerate, speed);
            mpeg1_player_set_video_sink(player.get(), note_picture, &listener);
            mpeg1_player_set_audio_sink(player.get(), feed, &listener);
            mpeg1_player_set_audio_lead(player.get(), mpeg1_ring_lead(mixer_rate));

            std::mt19937 random(static_cast<unsigned>(samplerate));
            std::uniform_real_distribution<double> interval(0.005, 0.04);
            auto play = [&](double seconds) {
                for (double t = 0; t < seconds && !mpeg1_player_ended(player.get());) {
                    const double elapsed = interval(random);
                    play_once(player.get(), listener, elapsed);
                    t += elapsed;
                }
            };
            // Each picture is shown within a chunk of the mixer and a call of the sound of
            // its time, which the voice hears `offset` points after the stream's first point.
            auto in_step = [&](std::size_t from, std::size_t to, std::size_t offset) {
                double worst = 0;
                for (std::size_t i = from; i < to; ++i) {
                    const auto [time, heard] = listener.shown[i];
                    const double sound = (static_cast<double>(heard) - offset) / mixer_rate;
                    worst = std::max(worst, std::abs(sound - time));
                }
                EXPECT_LT(worst, (mixer_chunk + 0.04 * mixer_rate) / mixer_rate);
            };

            play(2.0);
            const std::size_t before_rewind = listener.heard.size();
            const std::size_t pictures_before = listener.shown.size();
            listener.ring->silence();
            listener.ring->restart();
            mpeg1_player_rewind(player.get());
            listener.play_for(0.03); // the first Play after a rewind only starts the clock
            play(100);
            for (int i = 0; i < 40; ++i) // the voice plays the last of the sound
                play_once(player.get(), listener, 0.02);

            // From the start: the stream's first 1.5 s at once, without a gap or a repeat.
            const std::size_t span = mixer_rate * 3 / 2;
            const auto first = heard_at(listener.heard, stream, 0, span);
            ASSERT_TRUE(first) << "the start is heard whole";
            EXPECT_LE(*first, std::size_t{3 * mixer_chunk}) << "and at once";
            EXPECT_LT(*first + span, before_rewind);
            in_step(0, pictures_before, *first);
            // After the rewind: the whole stream to its end, then silence. Its first frame
            // differs a little from the stream's, as the synthesis filter still holds the sound
            // from before the rewind, and the conversion carries that a little further.
            const std::size_t skip = 3 * mpeg1_samples_per_frame;
            std::vector<std::uint16_t> after(listener.heard.begin() + before_rewind,
                                             listener.heard.end());
            const auto again = heard_at(after, stream, skip, stream.size() - skip - 4);
            ASSERT_TRUE(again) << "after the rewind, the whole stream";
            in_step(pictures_before, listener.shown.size(), before_rewind + *again - skip);
            EXPECT_EQ(after.back(), Mpeg1SoundRing::silence_point);
        }
    }
}

// Once the stream has ended its clock stands still, also when the calls that follow are shorter
// than the one that found the end: whether the end is reached depends on how far a call looks.
TEST(Mpeg1Player, TheClockStopsAtTheEnd) {
    const Bytes clip = fixture("clip.mpg");
    const double steps[][2] = {{0.05, 0.001}, {0.1, 0.01}, {0.02, 0.0}, {0.25, 0.02}};
    for (const auto& step : steps) {
        SCOPED_TRACE("steps of " + std::to_string(step[0]) + " then " + std::to_string(step[1]));
        Player player = open(clip);
        ASSERT_TRUE(player);
        mpeg1_player_set_video_sink(player.get(), ignore_picture, nullptr);
        mpeg1_player_set_audio_sink(
            player.get(), [](mpeg1_player*, mpeg1_samples*, void*) {}, nullptr);
        mpeg1_player_set_audio_lead(player.get(), mpeg1_ring_lead(32000));
        for (int i = 0; i < 1000 && !mpeg1_player_ended(player.get()); ++i)
            mpeg1_player_run(player.get(), step[0]);
        ASSERT_TRUE(mpeg1_player_ended(player.get()));
        const double end = mpeg1_player_time(player.get());
        EXPECT_NEAR(end, 1.0, 0.26);
        for (int i = 0; i < 5; ++i)
            mpeg1_player_run(player.get(), step[1]);
        EXPECT_EQ(mpeg1_player_time(player.get()), end);
        EXPECT_TRUE(mpeg1_player_ended(player.get()));
    }
}

// A system stream of one video stream whose payload is cut into packets of the given sizes, in
// turn, without time stamps.
Bytes remux(const Bytes& video, const std::vector<std::size_t>& sizes) {
    Bytes out = {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x01,
                 // system header: one video stream, no audio
                 0x00, 0x00, 0x01, 0xBB, 0x00, 0x06, 0x80, 0x00, 0x01, 0x00, 0x21, 0xFF};
    std::size_t at = 0;
    for (std::size_t i = 0; at < video.size(); ++i) {
        const std::size_t n = std::min(sizes[i % sizes.size()], video.size() - at);
        const std::size_t length = n + 1;
        const Bytes header = {0x00,
                              0x00,
                              0x01,
                              0xE0,
                              static_cast<std::uint8_t>(length >> 8),
                              static_cast<std::uint8_t>(length & 0xFF),
                              0x0F};
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), video.begin() + static_cast<long>(at),
                   video.begin() + static_cast<long>(at + n));
        at += n;
    }
    const Bytes end = {0x00, 0x00, 0x01, 0xB9};
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

std::vector<std::vector<std::uint8_t>> every_picture(mpeg1_player* player) {
    std::vector<std::vector<std::uint8_t>> pictures;
    while (mpeg1_frame* frame = mpeg1_player_next_video(player))
        pictures.push_back(to_i420(*frame));
    return pictures;
}

// Packets of fewer bytes than a start code, one after another, hold the same pictures as the
// stream in large packets.
TEST(Mpeg1Player, PacketsOfAFewBytes) {
    const Bytes video = elementary(fixture("clip.mpg"), 0xE0);
    ASSERT_GT(video.size(), 1000u);
    const Bytes large = remux(video, {4096});
    Player whole = open(large);
    const auto expected = every_picture(whole.get());
    ASSERT_EQ(expected.size(), 25u);
    for (const std::vector<std::size_t>& sizes :
         std::vector<std::vector<std::size_t>>{{1}, {3, 1, 2, 700}, {2, 5, 1, 3, 64}}) {
        SCOPED_TRACE("packets of " + std::to_string(sizes[0]) + " bytes first");
        const Bytes cut = remux(video, sizes);
        Player player = open(cut);
        EXPECT_TRUE(every_picture(player.get()) == expected);
        EXPECT_TRUE(mpeg1_player_ended(player.get()));
    }
}

// A reserved picture rate code: the rate reads 0, the pictures are still timed one after
// another, and an exact seek finds its picture.
TEST(Mpeg1Player, ReservedPictureRate) {
    const Bytes clip = fixture("clip.mpg");
    Player normal = open(clip);
    const auto expected = every_picture(normal.get());
    for (const int code : {0, 9, 15}) {
        SCOPED_TRACE("picture rate code " + std::to_string(code));
        Bytes patched = clip;
        for (std::size_t i = 0; i + 8 < patched.size(); ++i)
            if (patched[i] == 0 && patched[i + 1] == 0 && patched[i + 2] == 1 &&
                patched[i + 3] == 0xB3)
                patched[i + 7] = static_cast<std::uint8_t>((patched[i + 7] & 0xF0) | code);
        Player player = open(patched);
        ASSERT_TRUE(mpeg1_player_has_headers(player.get()));
        EXPECT_EQ(mpeg1_player_framerate(player.get()), 0);
        std::vector<double> times;
        std::vector<std::vector<std::uint8_t>> pictures;
        while (mpeg1_frame* frame = mpeg1_player_next_video(player.get())) {
            times.push_back(frame->time);
            pictures.push_back(to_i420(*frame));
        }
        ASSERT_EQ(pictures.size(), expected.size());
        EXPECT_TRUE(pictures == expected);
        EXPECT_LT(times.front(), times.back());
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_GT(times[i], times[i - 1]) << "picture " << i;
        mpeg1_frame* frame = mpeg1_player_seek_frame(player.get(), 0.5, true);
        ASSERT_NE(frame, nullptr) << "an exact seek";
        EXPECT_GE(frame->time, 0.5);
        const auto shown = std::find(times.begin(), times.end(), frame->time);
        ASSERT_NE(shown, times.end()) << "the time of a picture that playing shows";
        EXPECT_TRUE(to_i420(*frame) == expected[static_cast<std::size_t>(shown - times.begin())]);
    }
}

} // namespace
