// pasos.h -- the named steps of the launcher's set-up, where a test build stops to swap things under it
#pragma once

void paso(const char *nombre);  // nothing in the launchers; the test build stops itself here when
                                // KIRO_PASO names this step
