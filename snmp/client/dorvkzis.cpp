// The SNMP plug-in: the client objects' entry points, nothing else (see dorvkzis.map).
#include "snmp/client/pmc_client_api.h"
