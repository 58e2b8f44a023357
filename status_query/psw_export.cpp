// The deliverable dorvkxa5: its exports live in the status query library, taken whole.
#include "status_query/psw_api.h"
