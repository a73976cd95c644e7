// The progress recorder's meta-object is made from bus_client.h.
#include "tests/bridge/bus_client.h"
