/*
 * Defines the single run_state object that the services read and update.
 */
#include "services/run_state.h"

RunState run_state;
