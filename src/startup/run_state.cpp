/*
 * Defines run_state, a namespace-scope RunState that lives until the program exits.
 */
#include "startup/run_state.h"

RunState run_state;
