#include "sepa/bic.h"
