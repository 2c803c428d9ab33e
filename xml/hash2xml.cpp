#include "xml/hash2xml.h"
