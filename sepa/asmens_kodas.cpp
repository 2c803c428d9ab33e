#include "sepa/asmens_kodas.h"
