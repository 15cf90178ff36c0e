#pragma once
#include "cam/c.h"
