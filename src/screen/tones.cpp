/*
 * Plays a falling row of short tones, using the screen's delay to time them, and leaves the
 * speaker silent.
 */
#include "screen/tones.h"

#include "platform/console/console.h"

namespace {

constexpr int tone_ms = 50;

} // namespace

void play_falling_tones(platform::Speaker& speaker, platform::Screen& screen,
                        int start_hertz, int step_hertz)
{
        // The step must be above 0, or the loop would not end. A start no higher than the step
        // sounds nothing.
        for (int hertz = start_hertz; hertz > step_hertz; hertz -= step_hertz) {
                speaker.tone(hertz);
                screen.delay(tone_ms);
        }
        speaker.silence();
}
