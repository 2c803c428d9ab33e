#include "convert/field_reading.h"
