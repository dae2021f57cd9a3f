"""Tones found in what the program sent to ALSA's file device: for the sound tests."""
import array
import sys
import wave


def recording(path):
    """The rate and the left and right channels of a recording, as signed values."""
    w = wave.open(path)
    if w.getsampwidth() != 2 or w.getnchannels() != 2:
        sys.exit("FAIL: the device was opened as %d bytes, %d channels"
                 % (w.getsampwidth(), w.getnchannels()))
    # The media library writes unsigned 16-bit samples to this device; silence is 32768.
    data = [v - 32768 for v in array.array("H", w.readframes(w.getnframes()))]
    return w.getframerate(), data[0::2], data[1::2]


def stretches(x, threshold, rate, count):
    """The first and last points of each stretch of sound louder than `threshold`, with less
    than 10 ms of quiet inside it; there must be `count` of them."""
    found = []
    for i, v in enumerate(x):
        if abs(v) <= threshold:
            continue
        if found and i - found[-1][1] < rate // 100:
            found[-1][1] = i
        else:
            found.append([i, i])
    if len(found) != count:
        sys.exit("FAIL: %d tones were heard, %d were played" % (len(found), count))
    return found


def pitch(x, rate):
    """Cycles per second from the first to the last rising zero crossing."""
    rising = [k + x[k] / (x[k] - x[k + 1]) for k in range(len(x) - 1) if x[k] < 0 <= x[k + 1]]
    return (len(rising) - 1) * rate / (rising[-1] - rising[0])
