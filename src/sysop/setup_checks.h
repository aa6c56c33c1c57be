// rotakey --check: the whole set-up looked at before the first caller meets
// it, one line per check.
#pragma once

// Runs every check without writing anything and prints "ok" or "problem"
// with what is wrong and what to do. Gives exit code 0 when every check is
// ok, 2 otherwise.
int check_setup();
