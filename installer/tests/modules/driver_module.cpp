// A driver module of the copy tests; its version comes from the resource source it is built with.
extern "C" int driver_module_value()
{
    return 1;
}
