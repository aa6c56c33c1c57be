// The program's own --help and --version texts.
#pragma once

// Each prints to standard output and gives exit code 0; no file is touched.
int print_usage();
int print_version();
