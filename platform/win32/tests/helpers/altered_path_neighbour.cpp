// The neighbour the altered-search-path module loads by its bare name.
extern "C" __attribute__((visibility("default"))) int altered_path_neighbour_value() { return 42; }
