#pragma once
#include "cam/e.h"
