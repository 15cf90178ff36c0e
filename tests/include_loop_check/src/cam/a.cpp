#include "cam/a.h"
