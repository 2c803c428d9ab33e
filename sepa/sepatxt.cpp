#include "sepa/sepatxt.h"
