// A module that carries a version block, as the medium's modules do.
extern "C" int version_module_value()
{
    return 5;
}
