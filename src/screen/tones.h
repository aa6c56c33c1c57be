// The falling tones that go with a window telling of a failure.
#pragma once

namespace platform {
class Screen;
class Speaker;
} // namespace platform

// Tones of 50 ms each, from `start_hertz` down by `step_hertz` while the
// frequency stays above the step; then the speaker is switched off. The
// screen is shown as it stands while they sound.
void play_falling_tones(platform::Speaker& speaker, platform::Screen& screen,
                        int start_hertz, int step_hertz);
