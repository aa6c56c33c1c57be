// The falling tones that go with a window telling of a failure.
#pragma once

// Tones of 50 ms each, from `start_hertz` down by `step_hertz` while the
// frequency stays above the step; then the speaker is switched off.
void play_falling_tones(int start_hertz, int step_hertz);
