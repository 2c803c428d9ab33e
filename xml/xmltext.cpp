#include "xml/xmltext.h"
