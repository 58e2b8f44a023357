# The source of the tests' module of a right-to-left user interface: the resource module's own
# source with the user-interface language Hebrew and the layout tab's pictures laid out right to
# left, as a localised template has them, followed by the tests' dialogs.
# cmake -DMODULE_SOURCE=... -DTEST_SOURCE=... -DOUTPUT=... -P right_to_left_source.cmake
file(READ ${MODULE_SOURCE} module)
string(REPLACE "string 5146 \"1033\"" "string 5146 \"1037\"" module "${module}")
string(REGEX REPLACE "(control STATIC (1187|3852) [^\n]*)" "\\1 exstyle WS_EX_LAYOUTRTL" module "${module}")
file(READ ${TEST_SOURCE} tests)
file(WRITE ${OUTPUT} "${module}${tests}")
