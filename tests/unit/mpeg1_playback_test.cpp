// The MPEG-1 player as a user meets it over time: the sound ring against a voice that plays it
// in real time, the clock at the end, streams cut into packets of a few bytes, and a reserved
// picture rate.
#include "mpeg1_clips.h"
#include "mpeg1_sound_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The ring sample and a voice that loops over it in real time from the moment it is started,
// as the media library's voice does; every point that it plays is kept.
struct Listener {
    std::vector<std::uint16_t> points = std::vector<std::uint16_t>(mpeg1_ring_points, 0x8000);
    Mpeg1SoundRing ring{points};
    int rate = 0;
    bool playing = false;
    double due = 0; // points owed to the voice for the time that passed, fractions carried on
    std::vector<std::uint16_t> heard;
    // A restart (rewind, seek) and its first frame: the voice's count when it was written,
    // how many points its time lay ahead of the clock, and where the voice will hear it.
    struct Restart {
        std::size_t heard_at = 0;
        double ahead = 0;
        std::size_t heard_from = 0;
    };
    bool restarted = false;
    Restart restart;

    int position() const {
        return playing ? static_cast<int>(heard.size() % mpeg1_ring_points) : -1;
    }
    void play_for(double seconds) {
        if (!playing) return;
        due += seconds * rate;
        for (; due >= 1; due -= 1)
            heard.push_back(points[heard.size() % mpeg1_ring_points]);
    }
};

// The audio sink of the class.
void feed(mpeg1_player* player, mpeg1_samples* samples, void* user) {
    auto* listener = static_cast<Listener*>(user);
    const double ahead = (samples->time - mpeg1_player_time(player)) * listener->rate;
    listener->ring.write(*samples, listener->position(), ahead);
    if (listener->restarted) {
        listener->restarted = false;
        const std::size_t now = listener->heard.size();
        const std::size_t slot_start =
            static_cast<std::size_t>((listener->ring.slot() + mpeg1_ring_slots - 1) %
                                     mpeg1_ring_slots) *
            mpeg1_samples_per_frame;
        const std::size_t wait =
            (slot_start + mpeg1_ring_points - now % mpeg1_ring_points) % mpeg1_ring_points;
        listener->restart = {now, ahead, now + wait};
    }
    listener->playing = true;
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

// How many points heard from `at` on are the stream's points from `first` on, to within
// `tolerance`.
std::size_t agreeing_from(const std::vector<std::uint16_t>& heard, std::size_t at,
                          const std::vector<std::uint16_t>& stream, std::size_t first,
                          int tolerance = 0) {
    std::size_t n = 0;
    while (at + n < heard.size() && first + n < stream.size() &&
           std::abs(heard[at + n] - stream[first + n]) <= tolerance)
        ++n;
    return n;
}

// The player feeds the ring as `Play` does, called at uneven intervals (seeded), and the voice
// plays it meanwhile: every point heard must be the stream's point for that moment, also after
// a rewind and after a seek, where the sound starts again within one frame.
TEST(Mpeg1Ring, VoiceHearsTheStreamInOrder) {
    TempDir dir;
    for (const int samplerate : {32000, 44100, 48000}) {
        SCOPED_TRACE(std::to_string(samplerate) + " Hz");
        const std::string path = make_clip(dir, samplerate);
        ASSERT_FALSE(path.empty());
        const Decoded whole = decode_with_player(path);
        std::vector<std::uint16_t> stream;
        for (const float s : whole.left)
            stream.push_back(mpeg1_sample_point(s));
        ASSERT_GT(stream.size(), 3u * static_cast<std::size_t>(samplerate));

        Player player(mpeg1_player_open_path(path.c_str()));
        ASSERT_TRUE(player);
        Listener listener;
        listener.rate = samplerate;
        mpeg1_player_set_video_sink(player.get(), ignore_picture, nullptr);
        mpeg1_player_set_audio_sink(player.get(), feed, &listener);
        mpeg1_player_set_audio_lead(player.get(), mpeg1_ring_lead(samplerate));

        std::mt19937 random(static_cast<unsigned>(samplerate));
        std::uniform_real_distribution<double> interval(0.005, 0.07);
        auto play = [&](double seconds) {
            for (double t = 0; t < seconds && !mpeg1_player_ended(player.get());) {
                // Now and then a call comes late, by more than a frame.
                const double elapsed = random() % 25 == 0 ? 0.15 : interval(random);
                listener.play_for(elapsed);
                mpeg1_player_run(player.get(), elapsed);
                t += elapsed;
            }
        };

        play(1.2);
        const std::size_t before_rewind = listener.heard.size();
        listener.ring.silence();
        listener.ring.restart();
        listener.restarted = true;
        mpeg1_player_rewind(player.get());
        listener.play_for(0.03); // the first Play after a rewind only starts the clock
        play(1.0);
        const std::size_t before_seek = listener.heard.size();
        const Listener::Restart rewound = listener.restart;
        listener.ring.restart();
        listener.restarted = true;
        ASSERT_TRUE(mpeg1_player_seek(player.get(), 2.0, true));
        play(100);
        listener.play_for(0.5); // the voice plays the last frames
        const Listener::Restart sought = listener.restart;

        EXPECT_GE(agreeing_from(listener.heard, 0, stream, 0), before_rewind) << "from the start";
        // After a restart the new sound begins as far ahead of the voice as its time lies ahead
        // of the clock, to within half a frame, and at the next slot at the earliest. Its first
        // frame differs a little from the stream's, as the synthesis filter still holds the
        // sound from before the restart; from the second frame on it is the stream's, but for
        // the last bit: the filter's ring now starts elsewhere, so its sums are added up in
        // another order.
        const std::size_t slot = mpeg1_samples_per_frame;
        for (const Listener::Restart& restart : {rewound, sought}) {
            const double wait = static_cast<double>(restart.heard_from - restart.heard_at);
            EXPECT_GT(wait, 0);
            EXPECT_LE(wait, std::max(restart.ahead + slot / 2.0, static_cast<double>(slot)));
            EXPECT_GE(wait, restart.ahead - slot / 2.0);
        }
        EXPECT_GE(agreeing_from(listener.heard, rewound.heard_from + slot, stream, slot, 1),
                  before_seek - rewound.heard_from - slot)
            << "after the rewind";
        // The audio restarts at the first audio packet after the picture that the seek shows.
        std::size_t next = 0; // the stream's frame that the voice hears second after the seek
        while (next * slot < stream.size() &&
               agreeing_from(listener.heard, sought.heard_from + slot, stream, next * slot, 1) <
                   slot)
            ++next;
        EXPECT_NEAR(static_cast<double>(next * slot) / samplerate, 2.0, 0.3);
        EXPECT_GE(agreeing_from(listener.heard, sought.heard_from + slot, stream, next * slot, 1),
                  stream.size() - next * slot)
            << "after the seek, to the end";
        std::printf("%d Hz: the seek's sound %.0f points ahead of its picture, heard %.0f later\n",
                    samplerate, sought.ahead,
                    static_cast<double>(sought.heard_from - sought.heard_at));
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
