#include "convert/mokesis2sepa.h"
