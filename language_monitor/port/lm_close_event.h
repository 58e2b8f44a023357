// The named event "Global\LMCLOSE:<printer>" that an outside program may wait on: set when
// the port's printer is no longer followed (a job that is not monitored, the port closing).
#pragma once

#include "language_monitor/port/lm_port_context.h"

// Sets the event of the port's printer when it exists (it is never created here); true when set.
bool LmSignalCloseEvent(const LmPortContext* port);
