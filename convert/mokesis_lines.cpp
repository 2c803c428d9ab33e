#include "convert/mokesis_lines.h"
