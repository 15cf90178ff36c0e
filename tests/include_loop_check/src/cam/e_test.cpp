#include "cam/d.h"
