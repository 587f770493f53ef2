#pragma once

// Built only into the benchmark's copy of the program (chenghe_probe): ends
// the process the moment the login dialog is shown. With
// CHENGHE_PROBE_SKIP_WAIT set, the login comes up as soon as the main
// window's show step is done instead of one second after the window was
// created, so that the whole start-up work is timed in a row.
void InstallStartupProbe();
