// Leaving the configuration editor for a nested command prompt.
#pragma once

// Runs the command interpreter with a PROMPT that tells the sysop how to get
// back, puts PROMPT back afterwards and returns on a cleared screen; the
// caller draws its own screen again.
void dos_shell();
