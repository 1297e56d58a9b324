// Checks a recording of one steady square tone, as SDL's disk audio driver
// writes what the device was given (signed 16-bit little-endian stereo):
// from frame SKIP on, every period of the tone (between rising crossings of
// the left channel's mid level, placed by linear interpolation; the chip's
// output is all above zero, and the converter's ringing near the flat parts
// is kept out by re-arming only below a quarter of the swing) must be
// within 3 % of the expected length: a dropped chunk shifts the phase and a
// stretch of silence stretches a period, both break one. At most MAX_BROKEN
// periods may be broken (default 0). The pitch, the average length of the
// unbroken periods, must be within PITCH_PERCENT (default 0.3 %) of the
// expected one.
//
//   platform_tone_check FILE.raw RATE EXPECTED_HZ SKIP_FRAMES [MAX_BROKEN [PITCH_PERCENT]]
// Prints what it measured; exit status 0 when both hold, 1 otherwise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5 || argc > 7) {
        std::fprintf(stderr, "usage: %s FILE.raw RATE EXPECTED_HZ SKIP_FRAMES [MAX_BROKEN [PITCH_PERCENT]]\n",
                     argv[0]);
        return 2;
    }
    const double rate = std::atof(argv[2]), expected_hz = std::atof(argv[3]);
    const long skip = std::atol(argv[4]);
    const long max_broken = argc >= 6 ? std::atol(argv[5]) : 0;
    const double max_pitch_error = (argc == 7 ? std::atof(argv[6]) : 0.3) / 100.0;
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<double> left;
    uint8_t frame[4];
    long index = 0;
    while (std::fread(frame, 1, 4, f) == 4)
        if (index++ >= skip) left.push_back(double(int16_t(frame[0] | frame[1] << 8)));
    std::fclose(f);

    const double expected_period = rate / expected_hz;
    double low = 0.0, high = 0.0;
    for (double v : left) low = std::min(low, v), high = std::max(high, v);
    const double mid = (low + high) / 2.0, arm = low + (high - low) / 4.0;
    std::vector<double> crossings;
    bool armed = false;
    for (size_t i = 1; i < left.size(); ++i) {
        if (left[i] < arm) armed = true;
        if (armed && left[i - 1] < mid && left[i] >= mid) {
            crossings.push_back(double(i - 1) + (mid - left[i - 1]) / (left[i] - left[i - 1]));
            armed = false;
        }
    }
    if (crossings.size() < 100) {
        std::printf("only %zu periods in %zu frames after frame %ld\n", crossings.size(), left.size(), skip);
        return 1;
    }
    long broken = 0;
    double worst = 0.0, unbroken_length = 0.0;
    for (size_t i = 1; i < crossings.size(); ++i) {
        const double length = crossings[i] - crossings[i - 1];
        const double error = std::fabs(length / expected_period - 1.0);
        if (error > worst) worst = error;
        if (error <= 0.03) unbroken_length += length;
        if (error > 0.03) {
            if (broken < 5)
                std::printf("broken period at frame %.0f: %.2f frames\n", double(skip) + crossings[i - 1],
                            crossings[i] - crossings[i - 1]);
            ++broken;
        }
    }
    const long unbroken = long(crossings.size() - 1) - broken;
    const double measured_hz = unbroken > 0 ? rate * double(unbroken) / unbroken_length : 0.0;
    const double pitch_error = measured_hz / expected_hz - 1.0;
    std::printf("%.1f s checked: %zu periods, %ld broken (at most %ld; worst %.2f %%), pitch %.3f Hz "
                "(%+.3f %% of %.3f Hz)\n",
                double(left.size()) / rate, crossings.size() - 1, broken, max_broken, worst * 100.0, measured_hz,
                pitch_error * 100.0, expected_hz);
    return broken <= max_broken && std::fabs(pitch_error) <= max_pitch_error ? 0 : 1;
}
