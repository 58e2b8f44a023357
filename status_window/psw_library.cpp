// The deliverable K604ZZZ: the status window's code and its embedded resources; nothing else.
