// The status manager module; its entry points come from the manager core.
