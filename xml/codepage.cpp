#include "xml/codepage.h"
