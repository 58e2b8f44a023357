// The language monitor module; its entry points come from the monitor's core.
